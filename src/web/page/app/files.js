// The list's file: open, save in place or as a download, the questions
// before a change is lost or a file another program saved is replaced, and
// the other files the page writes (text exports, a picture).
import { ask, namingFile, showError, yesNo, yesNoCancel } from "./dialogs.js";
import { focusList } from "./list.js";
import { $, state } from "./state.js";
import { own, reasonOf, text } from "./texts.js";

export function download(bytes, name, type = "application/octet-stream") {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// What the browser said about a failed write, for a person to read.
export const browserReason = (error) => String((error && error.message) || error);

// Asks about unsaved changes; true when the caller may go on.
export async function settleChanges() {
  if (!state.doc.modified()) return true;
  const answer = await ask(text(8), text(7), yesNoCancel());
  if (answer === 2) return false;
  if (answer === 0) return save();
  return true;
}

function showOpened(opened) {
  state.anchor = state.doc.current();
  $("list").scrollTop = 0;
  if (opened.ok) focusList();
}

// What a save compares before it writes over the file: another program may
// have saved it meanwhile.
const stampOf = (file) => ({ size: file.size, lastModified: file.lastModified });

export async function openBlob(blob, name, handle) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const opened = state.doc.open(name, bytes);
  state.handle = opened.ok ? handle : null;
  state.stamp = opened.ok && handle ? stampOf(blob) : null;
  showOpened(opened);
  if (opened.status === "invalidFile") await offerWholeGames(bytes, name, reasonOf(opened));
  else if (!opened.ok) await showError(17, reasonOf(opened), name);
}

// A damaged list usually loses its end, not its beginning: the whole games
// at its start are offered, opened without a file name so that nothing is
// saved over the damaged file and Save asks where they go.
async function offerWholeGames(bytes, name, reason) {
  const salvage = state.Document.wholeGames(bytes);
  if (!salvage) {
    await showError(0, reason, name);
    return;
  }
  const question = `${namingFile(text(0), name, reason)}\n\n${
    text(126).replace("%1", String(salvage.whole)).replace("%2", String(salvage.listed))}`;
  if ((await ask(text(1), question, yesNo())) !== 0) return;
  showOpened(state.doc.openWholeGames(bytes));
}

const datTypes = [{ description: "MDB.DAT", accept: { "application/octet-stream": [".dat", ".DAT"] } }];

// Named so as not to hide window.open, which Help needs.
export async function openList() {
  if (!(await settleChanges())) return;
  if (window.showOpenFilePicker) {
    let handle;
    try {
      [handle] = await window.showOpenFilePicker({ types: datTypes });
    } catch {
      return;
    }
    await openBlob(await handle.getFile(), handle.name, handle);
    return;
  }
  $("open-file").click();
}

export async function writeTo(handle, bytes) {
  const writable = await handle.createWritable();
  await writable.write(bytes);
  await writable.close();
}

// True when the opened file is as this page last read or wrote it, or gone
// (then nothing is lost); otherwise the user says whether to replace it.
async function mayReplace(handle) {
  let now;
  try {
    now = stampOf(await handle.getFile());
  } catch {
    return true;
  }
  if (!state.stamp || (now.size === state.stamp.size && now.lastModified === state.stamp.lastModified))
    return true;
  return (await ask(text(8), text(113).replace("%1", handle.name), yesNo())) === 0;
}

// Saves into the open file where the browser allows it, else as a download.
// The list is checked before anything is written: one its file could not
// count is refused and no byte goes out. Only a write the page saw finish
// makes the list count as saved; a download's arrival cannot be seen, so
// the user confirms it.
export async function save(asNew = false) {
  const stored = state.doc.storedForm();
  if (!stored.ok) {
    await showError(19, reasonOf(stored));
    return false;
  }
  const name = state.doc.fileName() || "MDB.DAT";
  let handle = asNew ? null : state.handle;
  if (!handle && window.showSaveFilePicker && (asNew || !state.doc.fileName())) {
    try {
      handle = await window.showSaveFilePicker({ suggestedName: name, types: datTypes });
    } catch {
      return false;
    }
  }
  if (handle && handle === state.handle && !(await mayReplace(handle))) return false;
  try {
    if (handle) await writeTo(handle, stored.bytes);
    else download(stored.bytes, name);
  } catch (error) {
    await showError(19, browserReason(error));
    return false;
  }
  if (!handle) {
    const arrived = await ask(text(8), own("downloadAsk").replace("%1", name), [own("arrived"), own("notYet")]);
    if (arrived !== 0) return false;
    state.doc.savedAs(name);
    return true;
  }
  state.handle = handle;
  try {
    state.stamp = stampOf(await handle.getFile());
  } catch {
    state.stamp = null;
  }
  state.doc.savedAs(handle.name);
  return true;
}

// The browser may refuse the clipboard (no permission, the page not in front).
export async function copied(write) {
  try {
    await write();
  } catch (error) {
    await showError(19, browserReason(error));
  }
}

// The list as a text file named after the list, into a chosen file or as a download.
export async function saveText(content, extension, type) {
  const name = state.Document.exportFileName(state.doc.fileName(), extension);
  const bytes = new TextEncoder().encode(content);
  if (!window.showSaveFilePicker) {
    download(bytes, name, type);
    return;
  }
  let handle;
  try {
    handle = await window.showSaveFilePicker({ suggestedName: name,
      types: [{ description: extension.toUpperCase(), accept: { [type]: [`.${extension}`] } }] });
  } catch {
    return;
  }
  try {
    await writeTo(handle, bytes);
  } catch (error) {
    await showError(19, browserReason(error));
  }
}

export async function savePicture() {
  const png = await compressPng(state.doc.pendingPng());
  const name = `${state.doc.pending().name || "picture"}.png`;
  if (window.showSaveFilePicker) {
    let handle;
    try {
      handle = await window.showSaveFilePicker({ suggestedName: name,
        types: [{ description: "PNG", accept: { "image/png": [".png"] } }] });
    } catch {
      return;
    }
    try {
      await writeTo(handle, png);
    } catch (error) {
      await showError(19, browserReason(error));
    }
    return;
  }
  download(png, name, "image/png");
}
