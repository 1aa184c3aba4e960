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

// ---- The list's File ----
// A list stays in the File the browser gave: the module takes its header and
// entries and reads a picture block from the File when one is shown,
// exported or saved. Workers check every picture block meanwhile, as an open
// must, and the list is refused when one is no picture.

const blockSize = 16384;
let lastListFile = 0;

// Gives the module `file` to read pictures from, under a new id; the files
// of lists before are let go of.
function listFileId(file) {
  const module = state.module;
  const id = ++lastListFile;
  module.listFiles = { [id]: file };
  module.listFileAhead = {};
  state.listFile = file;
  return id;
}

// The progress box, opened only for work that lasts: a short check or save
// shows nothing. Returns { set(percent), close() }.
function progressBox(onCancel, after = 300) {
  const dialog = $("progress");
  const bar = $("progress-bar");
  let shown = false;
  let percent = 0;
  const timer = setTimeout(() => {
    bar.value = percent;
    bar.removeAttribute("data-stage");
    const cancel = (event) => {
      event.preventDefault();
      onCancel();
    };
    $("progress-cancel").onclick = cancel;
    dialog.oncancel = cancel;
    dialog.showModal();
    shown = true;
  }, after);
  return {
    set(value) {
      percent = value;
      if (shown) bar.value = value;
    },
    close() {
      clearTimeout(timer);
      if (shown) dialog.close();
      shown = false;
    },
  };
}

// Checks the picture blocks of a list just opened ({first, count}) on a
// pool of workers, each a share of the File. With `hold` the blocks read go
// to the module too. Resolves to { facts, bad }, { failed }, or null when
// the user cancelled.
function checkPictureBlocks(file, check, hold) {
  const workers = [];
  const facts = new Uint32Array(check.count * 2);
  let checked = 0;
  let bad = 0;
  let running = 0;
  return new Promise((resolve) => {
    let ended = false;
    const box = progressBox(() => finish(null));
    function finish(result) {
      if (ended) return;
      ended = true;
      for (const worker of workers) worker.terminate();
      box.close();
      resolve(result);
    }
    const pool = Math.max(1, Math.min(navigator.hardwareConcurrency || 4, 8, Math.ceil(check.count / 2048)));
    const share = Math.ceil(check.count / pool);
    for (let from = 0; from < check.count; from += share) {
      const count = Math.min(share, check.count - from);
      const worker = new Worker(TessellonSite.workerUrl());
      workers.push(worker);
      ++running;
      worker.onmessage = (event) => {
        const { done, failed } = event.data;
        if (event.data.checked) {
          if (event.data.piece) state.doc.keepBlocks(from + event.data.at, new Uint8Array(event.data.piece));
          checked += event.data.checked;
          box.set(Math.floor((checked * 100) / check.count));
        } else if (done) {
          facts.set(done.facts, from * 2);
          bad += done.bad;
          if (--running === 0) finish({ facts, bad });
        } else {
          finish({ failed: String(failed) });
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        finish({ failed: String(event.message) });
      };
      worker.postMessage({ command: "checkBlocks", file, first: check.first + from * blockSize, count, hold });
    }
  });
}

// Lists up to this size are read whole and checked at once, as they come in
// well within a frame; larger ones stay in their File.
const wholeListBytes = 32 << 20;

export async function openBlob(blob, name, handle) {
  let opened;
  if (blob.size <= wholeListBytes) {
    opened = state.doc.open(name, new Uint8Array(await blob.arrayBuffer()));
    state.listFile = null;
  } else {
    const start = new Uint8Array(await blob.slice(0, state.Document.listStartBytes()).arrayBuffer());
    opened = state.doc.openFromFile(name, start, blob.size, listFileId(blob));
  }
  state.handle = opened.ok ? handle : null;
  state.stamp = opened.ok && handle ? stampOf(blob) : null;
  showOpened(opened);
  if (opened.check) {
    // The rows are there already; the list is the user's once its pictures passed.
    const checked = await checkPictureBlocks(blob, opened.check, state.doc.holdsPictures(blob.size));
    if (!checked) {
      state.doc.newList();
      opened = { ok: false, status: "notRun" };
    } else if (checked.failed !== undefined) {
      opened = state.doc.failOpen(checked.failed);
    } else {
      opened = state.doc.finishOpen(checked.facts, checked.bad);
    }
    if (!opened.ok) {
      state.handle = null;
      state.stamp = null;
      showOpened(opened);
    }
  }
  if (opened.status === "invalidFile") await offerWholeGames(new Uint8Array(await blob.arrayBuffer()), name, reasonOf(opened));
  else if (!opened.ok && opened.status !== "notRun") await showError(17, reasonOf(opened), name);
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

// The list's stored form as a Blob: what the module made, and slices of
// the opened File for the pictures that lie there unchanged, which the
// browser copies without the page reading them.
export function storedBlob() {
  const stored = state.doc.storedParts();
  if (stored.ok) {
    const file = state.listFile;
    stored.blob = new Blob(stored.parts.map((part) =>
      part instanceof Uint8Array ? part : file.slice(part[0], part[0] + part[1])));
    stored.parts = null;
  }
  return stored;
}

// Written in pieces, so that a large list shows its progress and can be
// cancelled; the file is replaced only when the last piece is in. False
// when the user cancelled.
const writePiece = 32 << 20;
export async function writeTo(handle, data) {
  const writable = await handle.createWritable();
  if (!(data instanceof Blob)) {
    await writable.write(data);
    await writable.close();
    return true;
  }
  const blob = data;
  let cancelled = false;
  const box = progressBox(() => { cancelled = true; });
  try {
    for (let at = 0; at < blob.size; at += writePiece) {
      if (cancelled) break;
      await writable.write(blob.slice(at, at + writePiece));
      box.set(Math.floor((Math.min(blob.size, at + writePiece) * 100) / blob.size));
    }
    if (cancelled) await writable.abort();
    else await writable.close();
  } catch (error) {
    await writable.abort().catch(() => {});
    throw error;
  } finally {
    box.close();
  }
  return !cancelled;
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
  const stored = storedBlob();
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
  if (handle) {
    // The file written over can be read no more: what the history keeps of it comes in first.
    const kept = state.doc.keepPicturesOutsideList();
    if (!kept.ok) {
      await showError(19, reasonOf(kept));
      return false;
    }
  }
  try {
    if (handle && !(await writeTo(handle, stored.blob))) return false;
    if (!handle) download(stored.blob, name);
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
  let written = null;
  try {
    written = await handle.getFile();
  } catch {
    written = null;
  }
  state.stamp = written ? stampOf(written) : null;
  // The pictures are read from the file just written from now on.
  if (written) state.doc.savedInto(handle.name, listFileId(written));
  else state.doc.savedAs(handle.name);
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
