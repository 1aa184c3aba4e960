// Folders chosen by the user and the imports from them: the heavy ones run
// in a worker behind the progress bar, the document takes what they made.
import { ask, showError } from "./dialogs.js";
import { focusList } from "./list.js";
import { currentChoices } from "./panel.js";
import { $, state } from "./state.js";
import { own, reportLanguage, text } from "./texts.js";

// A folder's entries as the browser gives them: [{ name, file }], file null
// for a subfolder (the imports list subfolders and pass them over).
export async function chooseFolder() {
  if (window.showDirectoryPicker) {
    let handle;
    try {
      handle = await window.showDirectoryPicker();
    } catch {
      return null;
    }
    const entries = [];
    for await (const [name, entry] of handle.entries())
      entries.push({ name, file: entry.kind === "file" ? await entry.getFile() : null });
    return { name: handle.name, entries };
  }
  const input = $("folder-input");
  const files = await new Promise((resolve) => {
    input.onchange = () => resolve([...input.files]);
    input.oncancel = () => resolve(null);
    input.click();
  });
  input.value = "";
  if (!files || files.length === 0) return null;
  // Paths are "folder/name" for the folder's own files, longer inside subfolders.
  const entries = new Map();
  let name = "";
  for (const file of files) {
    const parts = file.webkitRelativePath.split("/");
    name = parts[0];
    if (parts.length === 2) entries.set(parts[1], { name: parts[1], file });
    else if (!entries.has(parts[1])) entries.set(parts[1], { name: parts[1], file: null });
  }
  return { name, entries: [...entries.values()] };
}

// ROM commands look at names only: the folder's entries become empty files
// in the module's memory file system for as long as the command runs.
export function withNamesFolder(folder, command) {
  const FS = state.module.FS;
  const path = `/folders/names-${Date.now()}`;
  FS.mkdirTree(path);
  try {
    for (const entry of folder.entries) {
      if (entry.file) FS.writeFile(`${path}/${entry.name}`, new Uint8Array(0));
      else FS.mkdir(`${path}/${entry.name}`);
    }
    return command(path);
  } finally {
    for (const entry of folder.entries) {
      const at = `${path}/${entry.name}`;
      if (entry.file) FS.unlink(at); else FS.rmdir(at);
    }
    FS.rmdir(path);
  }
}

// Runs a folder command in a worker of its own behind the progress bar; the
// page goes on answering meanwhile. Cancel ends the worker, and with it the
// command: nothing reaches the list. Resolves to the result, or null.
export function runInWorker(message) {
  const dialog = $("progress");
  const bar = $("progress-bar");
  bar.value = 0;
  bar.removeAttribute("data-stage");
  const worker = new Worker(TessellonSite.workerUrl());
  return new Promise((resolve) => {
    const finish = (result) => {
      worker.terminate();
      dialog.close();
      resolve(result);
    };
    $("progress-cancel").onclick = (event) => {
      event.preventDefault();
      finish(null);
    };
    dialog.oncancel = (event) => {
      event.preventDefault();
      finish(null);
    };
    worker.onmessage = async (event) => {
      const { progress, done, failed } = event.data;
      if (progress) {
        bar.value = progress.percent;
        bar.dataset.stage = progress.stage;
      } else if (done) {
        finish(done);
      } else {
        finish(null);
        await showError(17, failed);
      }
    };
    worker.onerror = async (event) => {
      event.preventDefault();
      finish(null);
      await showError(17, event.message);
    };
    dialog.showModal();
    // The games' records (1 GB for a full list) are handed over, not copied.
    worker.postMessage(message, message.records ? [message.records.buffer] : []);
  });
}

function showImported() {
  state.anchor = state.doc.current();
  $("list").scrollTop = 0;
  focusList();
}

// Runs an import in the worker with the picture choices and the room the
// list has left, and appends the games it made as one step. Resolves to the
// import's report, or null when it was cancelled or its folder could not be
// read (which the user is told).
async function runFolderImport(command, folders) {
  const result = await runInWorker({ command, ...folders, choices: currentChoices(), room: state.doc.room(),
    language: reportLanguage() });
  if (!result) return null;
  if (!result.folderRead) {
    await showError(17, result.error);
    return null;
  }
  state.doc.appendGames(result.games);
  showImported();
  // An error that stopped the import part-way: the games made before it were added.
  if (result.stopped) await showError(17, result.stopReason);
  return result;
}

export async function importPictures() {
  const folder = await chooseFolder();
  if (!folder) return;
  // A folder without a single picture file leaves the list alone.
  if (!folder.entries.some((entry) => entry.file && state.Document.importsPicture(entry.name))) return;
  const result = await runFolderImport("importPictures", { folder: folder.entries });
  if (result && result.report) await ask(text(23), result.report);
}

export async function importRoms() {
  const folder = await chooseFolder();
  if (!folder) return;
  const result = withNamesFolder(folder, (path) => state.doc.importRoms(path, reportLanguage()));
  if (result.status === "folderUnreadable") return;
  showImported();
  if (result.status === "importStopped") await showError(17, result.reason);
  if (result.report) await ask(text(23), result.report);
}

export async function importGames() {
  const roms = await chooseFolder();
  if (!roms) return;
  let pictures = null;
  if ((await ask(own("picturesFolder"), own("picturesAsk"), [own("choose"), own("without")])) === 0)
    pictures = await chooseFolder();
  const result = await runFolderImport("importGames", { roms: roms.entries,
    pictures: pictures && pictures.entries });
  if (result) await ask(text(83).replace("...", ""), result.report);
}
