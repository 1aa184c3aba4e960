// Export to HTML: the catalogue written into a chosen folder (asking before
// it replaces a file there) or downloaded as one .zip.
import { ask, showError, yesNo } from "./dialogs.js";
import { browserReason, download, storedBlob, writeTo } from "./files.js";
import { runInWorker } from "./folders.js";
import { state } from "./state.js";
import { reasonOf, reportLanguage, text } from "./texts.js";

async function writeFolder(directory, files) {
  const folders = new Map([["", directory]]);
  for (const file of files) {
    const at = file.path.lastIndexOf("/");
    const folder = await folderAt(directory, folders, file.path.slice(0, Math.max(0, at)));
    await writeTo(await folder.getFileHandle(file.path.slice(at + 1), { create: true }), file.bytes);
  }
}

// The folder at `path` under `directory` ("" for itself), made when missing,
// each looked up once.
async function folderAt(directory, folders, path) {
  if (!folders.has(path)) {
    const at = path.lastIndexOf("/");
    const parent = await folderAt(directory, folders, path.slice(0, Math.max(0, at)));
    folders.set(path, await parent.getDirectoryHandle(path.slice(at + 1), { create: true }));
  }
  return folders.get(path);
}

// The first of the files that the chosen folder already holds, or "".
async function firstExisting(directory, files) {
  const held = new Map();
  const namesIn = async (path) => {
    if (!held.has(path)) {
      const names = new Set();
      try {
        let folder = directory;
        for (const part of path ? path.split("/") : []) folder = await folder.getDirectoryHandle(part);
        for await (const name of folder.keys()) names.add(name);
      } catch { /* no such folder: nothing in it to replace */ }
      held.set(path, names);
    }
    return held.get(path);
  };
  for (const file of files) {
    const at = file.path.lastIndexOf("/");
    if ((await namesIn(file.path.slice(0, Math.max(0, at)))).has(file.path.slice(at + 1))) return file.path;
  }
  return "";
}

// The catalogue goes into a folder the user chooses where the browser
// allows it, else into one .zip download.
export async function catalogue() {
  if (state.doc.count() === 0) return;
  let directory = null;
  if (window.showDirectoryPicker) {
    try {
      directory = await window.showDirectoryPicker({ mode: "readwrite" });
    } catch {
      return;
    }
  }
  const stored = storedBlob();
  if (!stored.ok) {
    await showError(19, reasonOf(stored));
    return;
  }
  const result = await runInWorker({ command: "catalogue", list: stored.blob,
    pageName: state.Document.exportFileName(state.doc.fileName(), "html"),
    language: reportLanguage() });
  if (!result) return;
  if (!result.pageWritten) {
    await showError(19, result.error);
    return;
  }
  // Files of an earlier catalogue (or anything else) are replaced only when
  // the user says so.
  const existing = directory ? await firstExisting(directory, result.files) : "";
  if (existing && (await ask(text(8), text(124).replace("%1", existing), yesNo())) !== 0) return;
  try {
    const files = await compressFiles(result.files);
    if (directory) await writeFolder(directory, files);
    else download(await makeZip(files), state.Document.exportFileName(state.doc.fileName(), "zip"), "application/zip");
  } catch (error) {
    await showError(19, browserReason(error));
    return;
  }
  if (result.report) await ask(text(23), result.report);
}
