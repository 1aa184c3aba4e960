// The page: the editor window's commands over the document in tessellon.wasm.
"use strict";

const ROW_HEIGHT = 22;
const $ = (id) => document.getElementById(id);

// What the page keeps beside the document: the browser's side of the file
// and of the keyboard. The list, the selection and the panel are the
// document's; the page shows them when the document says they changed.
const state = {
  doc: null,
  Document: null,
  handle: null,          // the file's handle where the browser can write in place
  stamp: null,           // the handle's file as last opened or saved here: { size, lastModified }
  listFile: null,        // the File the list's pictures are read from
  anchor: -1,            // where a Shift selection starts
  texts: { en: [], ru: [] },
  files: { en: "", ru: "" },  // the language files as fetched, for the reports the core words
  language: "en",
  busy: false,           // a command is running (it may be waiting on the browser)
  holdPanel: false,      // a picture is not drawn before its warning has been answered
  findingsNames: "",     // the list the ROM check's findings were made for
};

// ---- Texts: the desktop's language files, one text a line, by number ----

function parseLanguageFile(text) {
  return text.replace(/^\uFEFF/, "").split(/\r?\n/).map((line) => line.replace(/\\n/g, "\n"));
}

// The page's language as the core's reports take it.
const reportLanguage = () => ({ text: state.files[state.language] || "", english: state.language === "en" });

function text(slot) {
  const own = state.texts[state.language][slot];
  if (own) return own;
  return state.texts.en[slot] || "";
}

// The page's own texts, which the desktop's language files do not have.
const ownTexts = {
  en: { cancel: "Cancel", close: "Close", picturesFolder: "Pictures for the games",
    picturesAsk: "Choose a folder of pictures for the games? Without one every game gets a blank picture.",
    choose: "Choose a folder", without: "Without pictures",
    apply: "Apply", discard: "Discard",
    downloadAsk: "The list was handed to the browser as the download %1. The page cannot see whether it " +
      "arrived, so the list stays marked as changed until you confirm that the file is where you want it.",
    arrived: "The file is there", notYet: "Not yet",
    modified: "Modified" },
  ru: { cancel: "Отмена", close: "Закрыть", picturesFolder: "Картинки для игр",
    picturesAsk: "Выбрать папку с картинками для игр? Без неё каждая игра получит пустую картинку.",
    choose: "Выбрать папку", without: "Без картинок",
    apply: "Применить", discard: "Не применять",
    downloadAsk: "Список передан браузеру как загрузка %1. Страница не видит, дошла ли она, поэтому список " +
      "считается изменённым, пока вы не подтвердите, что файл на месте.",
    arrived: "Файл на месте", notYet: "Ещё нет",
    modified: "Изменён" },
};

function own(key) {
  return (ownTexts[state.language] || ownTexts.en)[key];
}

function applyTexts() {
  document.documentElement.lang = state.language;
  for (const element of document.querySelectorAll("[data-slot]")) {
    const value = text(Number(element.dataset.slot)).trim();
    if (value) element.textContent = value;
  }
  for (const element of document.querySelectorAll("[data-own]")) element.textContent = own(element.dataset.own);
  $("language").value = state.language;
}

async function loadTexts() {
  const read = async (name) => {
    try {
      const response = await TessellonSite.fetch(`texts/${name}.dat`);
      return response.ok ? await response.text() : "";
    } catch {
      return "";
    }
  };
  [state.files.en, state.files.ru] = await Promise.all([read("en"), read("ru")]);
  state.texts.en = parseLanguageFile(state.files.en);
  state.texts.ru = parseLanguageFile(state.files.ru);
  const chosen = localStorage.getItem("tessellon.language");
  state.language = chosen || (navigator.language.toLowerCase().startsWith("ru") ? "ru" : "en");
  applyTexts();
}

// ---- Messages ----

// Shows a message with buttons; resolves to the index of the button chosen
// (the last one when the dialog is closed otherwise). Messages come one
// after another: one asked while another is open waits for it.
let asked = Promise.resolve();
function ask(title, body, buttons = ["OK"]) {
  const shown = asked.then(() => showMessage(title, body, buttons));
  asked = shown.catch(() => {});
  return shown;
}

function showMessage(title, body, buttons) {
  const dialog = $("message");
  $("message-title").textContent = title;
  $("message-text").textContent = body;
  const menu = $("message-buttons");
  menu.replaceChildren();
  buttons.forEach((label, index) => {
    const button = document.createElement("button");
    button.value = String(index);
    button.textContent = label;
    menu.append(button);
  });
  return new Promise((resolve) => {
    dialog.onclose = () => {
      const chosen = Number(dialog.returnValue);
      resolve(Number.isInteger(chosen) && dialog.returnValue !== "" ? chosen : buttons.length - 1);
    };
    dialog.returnValue = "";
    dialog.showModal();
    menu.firstChild.focus();
  });
}

const yesNoCancel = () => state.language === "ru" ? ["Да", "Нет", "Отмена"] : ["Yes", "No", "Cancel"];
const yesNo = () => state.language === "ru" ? ["Да", "Нет"] : ["Yes", "No"];

// A failure's text, then the file it concerns and why, as the desktop words it.
function namingFile(message, file, reason) {
  const lines = [message];
  if (file) lines.push(reason ? `${file}: ${reason}` : file);
  else if (reason) lines.push(reason);
  return lines.filter((line) => line).join("\n");
}

function showError(slot, reason, file = "") {
  return ask(text(slot + 1), namingFile(text(slot), file, reason));
}

// ---- The view of the document ----

// What the document said changed since the page last drew it; drawn once,
// after the command that changed it has returned.
const heard = new Set();

function listen(what) {
  if (heard.size === 0) queueMicrotask(() => refresh());
  heard.add(what);
}

const everything = ["rows", "selection", "modified", "history", "pending"];

function refresh(kinds = everything) {
  const rowsChanged = heard.has("rows");
  const changed = new Set([...heard, ...kinds]);
  heard.clear();
  const doc = state.doc;
  const count = doc.count();
  $("list-space").style.height = `${count * ROW_HEIGHT}px`;
  renderRows();
  if (changed.has("pending")) showPending();
  $("file-name").textContent = doc.fileName();
  $("count").textContent = `${text(54).trim()} ${count}`;
  $("modified").textContent = doc.modified() ? own("modified") : "";
  document.title = windowTitle();
  for (const button of document.querySelectorAll("button[data-command]")) {
    button.disabled = !canRun(button.dataset.command);
  }
  // The findings name games by their place in the list: once the list
  // changes under them they would mislead, so they close, saying why.
  if (rowsChanged) closeOutdatedFindings();
}

// The page's buttons by the names of the editor's command table, which says
// when each may run, whether it asks about an unapplied edit, and its key.
const tableNames = {
  new: "New", open: "Open", save: "Save", saveAs: "SaveAs", importPictures: "ImportImages",
  importRoms: "ImportList", importGames: "ImportGames", checkRoms: "CheckRoms", catalogue: "ExportHtml",
  undo: "Undo", redo: "Redo", remove: "DeleteGame", removeAll: "DeleteGames", loadPicture: "LoadImage",
  savePicture: "SaveImage", apply: "Apply", add: "AddGame", insert: "InsertGame", sort: "Sort",
  moveUp: "MoveUp", moveDown: "MoveDown", moveTop: "MoveTop", moveBottom: "MoveBottom", help: "HelpIndex",
  about: "About", copyName: "CopyName", copyPicture: "CopyBitmap", exportCsv: "ExportCsv", exportText: "ExportText",
};
const pageCommandOf = Object.fromEntries(Object.entries(tableNames).map(([page, table]) => [table, page]));

const canRun = (command) => state.doc.canRun(tableNames[command]);

// The panel shows the document's pending edit. The name box is written only
// when it holds another text, so that typing into it keeps its caret.
function showPending() {
  const pending = state.doc.pending();
  const box = $("name");
  if (box.value !== pending.name) box.value = pending.name;
  if (!state.holdPanel) drawPanel();
}

// The desktop window's title: the file's name, a star when the list is
// modified, then the program's caption; the caption alone for a new list.
function windowTitle() {
  const caption = text(23);
  const fileName = state.doc.fileName();
  if (!fileName && !state.doc.modified()) return caption;
  const name = `${fileName || text(125)}${state.doc.modified() ? "*" : ""}`;
  return caption ? `${name} - ${caption}` : name;
}

function renderRows() {
  const list = $("list");
  const doc = state.doc;
  const count = doc.count();
  const first = Math.max(0, Math.floor(list.scrollTop / ROW_HEIGHT) - 5);
  const last = Math.min(count, Math.ceil((list.scrollTop + list.clientHeight) / ROW_HEIGHT) + 5);
  const selected = new Set(doc.selectedRows());
  const current = doc.current();
  const rows = [];
  for (let row = first; row < last; ++row) {
    const element = document.createElement("div");
    element.className = "row";
    if (selected.has(row)) element.classList.add("selected");
    if (row === current) element.classList.add("current");
    element.style.top = `${row * ROW_HEIGHT}px`;
    element.dataset.row = String(row);
    element.setAttribute("role", "option");
    const index = document.createElement("span");
    index.className = "index";
    index.textContent = String(row + 1);
    element.append(index, doc.name(row));
    rows.push(element);
  }
  $("list-space").replaceChildren(...rows);
}

// Once a file or an import has filled the list, the keys move through it.
function focusList() {
  if (state.doc.count() > 0) $("list").focus();
}

function scrollToCurrent() {
  const current = state.doc.current();
  if (current < 0) return;
  const list = $("list");
  const top = current * ROW_HEIGHT;
  if (top < list.scrollTop) list.scrollTop = top;
  else if (top + ROW_HEIGHT > list.scrollTop + list.clientHeight)
    list.scrollTop = top + ROW_HEIGHT - list.clientHeight;
}

// A click or a key on a row. Another game would take the panel, so an
// unapplied edit is asked about first; Cancel leaves the list as it was.
function selectRow(row, { shift = false, toggle = false } = {}) {
  return whileBusy(async () => {
    const doc = state.doc;
    if (row < 0 || row >= doc.count()) return;
    if (doc.asksBeforeSelecting(row) && !(await editSettled("Open"))) return;
    if (shift && state.anchor >= 0) {
      const rows = [];
      for (let r = Math.min(state.anchor, row); r <= Math.max(state.anchor, row); ++r) rows.push(r);
      doc.selectRows(row, rows);
    } else if (toggle) {
      const rows = new Set(doc.selectedRows());
      if (rows.has(row)) rows.delete(row); else rows.add(row);
      doc.selectRows(row, [...rows]);
      state.anchor = row;
    } else {
      doc.select(row);
      state.anchor = row;
    }
  });
}

// ---- Pictures ----

function drawPicture(canvas, rgba) {
  const context = canvas.getContext("2d");
  if (!rgba) {
    context.clearRect(0, 0, canvas.width, canvas.height);
    return;
  }
  const image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), 120, 112);
  if (canvas.width === 120) {
    context.putImageData(image, 0, 0);
  } else {
    const small = $("picture1");
    context.imageSmoothingEnabled = false;
    context.drawImage(small, 0, 0, canvas.width, canvas.height);
  }
}

function drawPanel() {
  const rgba = state.doc.pendingPicture();
  drawPicture($("picture1"), rgba);
  drawPicture($("picture2"), rgba);
}

function formatOf(name, type) {
  // A name with an extension is judged by it, as the module judges files;
  // a paste or a name without one by its type.
  const format = state.Document.pictureFormatOf(name);
  if (format || name.includes(".")) return format;
  return { "image/png": "png", "image/jpeg": "jpeg", "image/gif": "gif", "image/bmp": "bmp" }[type] || "";
}

// Why a picture was refused, in the page's language. The C++ words its
// reasons in English; another language gets its line for a picture that
// cannot be read, as its import reports say it.
function pictureReason(reason) {
  return state.language === "en" && reason ? reason : text(103);
}

// A picture file, a paste or a drop into the panel: our header check first,
// then the browser's decoder, then the document takes the pixels in.
async function takeInPicture(blob, name) {
  const Document = state.Document;
  const format = formatOf(name, blob.type);
  const refuse = (reason) => showError(15, pictureReason(reason), name);
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const header = Document.peekPicture(format, bytes);
  if (header.kind !== "ok") {
    await refuse(header.reason);
    return;
  }
  let decoded;
  try {
    decoded = await decodePicture(blob);
  } catch {
    await refuse(`not a valid ${format.toUpperCase()} picture`);
    return;
  }
  // A picture that gets cut is shown only once the user has been told.
  state.holdPanel = true;
  try {
    const taken = state.doc.takeInPixels(decoded.rgba, decoded.width, decoded.height);
    await pictureTaken(taken, name);
  } finally {
    state.holdPanel = false;
    drawPanel();
  }
}

// Says what came of taking a picture in: too small, unreadable, or cut.
async function pictureTaken(taken, name) {
  if (taken.status === "pictureTooSmall") await ask(text(10), text(9));
  else if (taken.status !== "notRun" && !taken.ok) await showError(15, pictureReason(taken.reason), name);
  else if (taken.cut) await ask(text(12), text(11));
}

// Other choices take the panel's loaded, pasted or dropped picture in again.
async function choicesChanged() {
  // Only the best reduction dithers; with the classic one the box has no say.
  $("dither").disabled = $("reduction").value !== "1";
  const choices = currentChoices();
  localStorage.setItem("tessellon.choices", JSON.stringify({
    placement: $("placement").value, reduction: $("reduction").value,
    dither: $("dither").checked, background: $("background").value,
  }));
  state.holdPanel = true;
  try {
    const taken = state.doc.setChoices(choices.placement, choices.background, choices.reduction, choices.dither);
    await pictureTaken(taken, "");
  } finally {
    state.holdPanel = false;
    drawPanel();
  }
}

// Sort order and transliteration: the list's choices, kept by the browser.
function listChoicesChanged() {
  state.doc.setTransliterate($("transliterate").checked);
  localStorage.setItem("tessellon.listChoices", JSON.stringify(
    Object.fromEntries(["sort-natural", "sort-articles", "transliterate"].map((id) => [id, $(id).checked]))));
}

function restoreListChoices() {
  try {
    const saved = JSON.parse(localStorage.getItem("tessellon.listChoices") || "{}");
    for (const id of ["sort-natural", "sort-articles", "transliterate"])
      if (typeof saved[id] === "boolean") $(id).checked = saved[id];
  } catch { /* choices from another version: the defaults stand */ }
  listChoicesChanged();
}

function restoreChoices() {
  try {
    const saved = JSON.parse(localStorage.getItem("tessellon.choices") || "{}");
    if (saved.placement) $("placement").value = saved.placement;
    if (saved.reduction) $("reduction").value = saved.reduction;
    if (typeof saved.dither === "boolean") $("dither").checked = saved.dither;
    if (/^#[0-9a-f]{6}$/i.test(saved.background || "")) $("background").value = saved.background;
  } catch { /* choices from another version: the defaults stand */ }
  return choicesChanged();
}

// ---- Files ----

function download(bytes, name, type = "application/octet-stream") {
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
const reasonOf = (error) => String((error && error.message) || error);

// Asks about unsaved changes; true when the caller may go on.
async function settleChanges() {
  if (!state.doc.modified()) return true;
  const answer = await ask(text(8), text(7), yesNoCancel());
  if (answer === 2) return false;
  if (answer === 0) return save();
  return true;
}

const applyDiscardCancel = () => [own("apply"), own("discard"), own("cancel")];

// Asks about the panel's unapplied name or picture before a command (by its
// name in the command table) that would lose it; true when the command may
// go on, as the table says after the answer.
async function editSettled(tableName) {
  if (!state.doc.asksAboutEdit(tableName)) return true;
  const answer = await ask(text(8), text(130), applyDiscardCancel());
  const settled = state.doc.answerEdit(tableName, answer);
  if (settled.applied.status !== "notRun" && !settled.applied.ok) await showError(19, settled.applied.reason);
  return settled.goesOn;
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

async function openBlob(blob, name, handle) {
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
  if (opened.status === "invalidFile") await offerWholeGames(new Uint8Array(await blob.arrayBuffer()), name, opened.reason);
  else if (!opened.ok && opened.status !== "notRun") await showError(17, opened.reason, name);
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
async function openList() {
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
function storedBlob() {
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
async function writeTo(handle, data) {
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
async function save(asNew = false) {
  const stored = storedBlob();
  if (!stored.ok) {
    await showError(19, stored.reason);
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
      await showError(19, kept.reason);
      return false;
    }
  }
  try {
    if (handle && !(await writeTo(handle, stored.blob))) return false;
    if (!handle) download(stored.blob, name);
  } catch (error) {
    await showError(19, reasonOf(error));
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
async function copied(write) {
  try {
    await write();
  } catch (error) {
    await showError(19, reasonOf(error));
  }
}

// The list as a text file named after the list, into a chosen file or as a download.
async function saveText(content, extension, type) {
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
    await showError(19, reasonOf(error));
  }
}

async function savePicture() {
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
      await showError(19, reasonOf(error));
    }
    return;
  }
  download(png, name, "image/png");
}

// ---- Folders ----

// A folder's entries as the browser gives them: [{ name, file }], file null
// for a subfolder (the imports list subfolders and pass them over).
async function chooseFolder() {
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
function withNamesFolder(folder, command) {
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
function runInWorker(message) {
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

function currentChoices() {
  const background = $("background").value;
  return {
    placement: Number($("placement").value), reduction: Number($("reduction").value),
    dither: $("dither").checked,
    background: parseInt(background.slice(1, 3), 16) | (parseInt(background.slice(3, 5), 16) << 8) |
      (parseInt(background.slice(5, 7), 16) << 16),
  };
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

async function importPictures() {
  const folder = await chooseFolder();
  if (!folder) return;
  // A folder without a single picture file leaves the list alone.
  if (!folder.entries.some((entry) => entry.file && state.Document.importsPicture(entry.name))) return;
  const result = await runFolderImport("importPictures", { folder: folder.entries });
  if (result && result.report) await ask(text(23), result.report);
}

async function importRoms() {
  const folder = await chooseFolder();
  if (!folder) return;
  const result = withNamesFolder(folder, (path) => state.doc.importRoms(path, reportLanguage()));
  if (result.status === "folderUnreadable") return;
  showImported();
  if (result.status === "importStopped") await showError(17, result.reason);
  if (result.report) await ask(text(23), result.report);
}

async function importGames() {
  const roms = await chooseFolder();
  if (!roms) return;
  let pictures = null;
  if ((await ask(own("picturesFolder"), own("picturesAsk"), [own("choose"), own("without")])) === 0)
    pictures = await chooseFolder();
  const result = await runFolderImport("importGames", { roms: roms.entries,
    pictures: pictures && pictures.entries });
  if (result) await ask(text(83).replace("...", ""), result.report);
}


const checkTitle = () => text(84).replace("...", "");

// The list's names, one a line.
function listNames() {
  const names = [];
  for (let row = 0; row < state.doc.count(); ++row) names.push(state.doc.name(row));
  return names.join("\n");
}

// The findings name games by their place in the list, so they close once the
// list changes under them, and the user is told why.
async function closeOutdatedFindings() {
  const findings = $("findings");
  if (!findings.open || listNames() === state.findingsNames) return;
  findings.close();
  await ask(checkTitle(), text(128));
}

// The findings stay open beside the list (not modal), each game one click away.
async function checkRoms() {
  const folder = await chooseFolder();
  if (!folder) return;
  const result = withNamesFolder(folder, (path) => state.doc.checkRoms(path));
  const title = checkTitle();
  if (!result.folderRead) {
    await showError(17, result.error);
    return;
  }
  if (result.findings.length === 0) {
    await ask(title, text(99));
    return;
  }
  const list = $("findings-list");
  list.replaceChildren();
  const headings = [95, 96, 97, 98];
  let kind = -1;
  let group = null;
  for (const finding of result.findings) {
    if (finding.kind !== kind) {
      kind = finding.kind;
      const heading = document.createElement("h4");
      heading.textContent = text(headings[kind]);
      group = document.createElement("ul");
      list.append(heading, group);
    }
    const item = document.createElement("li");
    item.textContent = finding.kind === 2 ? `${finding.name} (${finding.nameItWouldGet})` : finding.name;
    for (const game of finding.games) {
      const button = document.createElement("button");
      button.textContent = `${text(89)} ${game + 1}`;
      button.dataset.game = String(game);
      button.addEventListener("click", () => selectRow(game));
      item.append(" ", button);
    }
    group.append(item);
  }
  $("findings-title").textContent = title;
  state.findingsNames = listNames();
  $("findings").show();
}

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
async function catalogue() {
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
    await showError(19, stored.reason);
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
    await showError(19, reasonOf(error));
    return;
  }
  if (result.report) await ask(text(23), result.report);
}

// ---- Commands ----

const commands = {
  async new() {
    if (!(await settleChanges())) return;
    state.doc.newList();
    state.handle = null;
    state.stamp = null;
  },
  open: openList,
  async save() { await save(false); },
  async saveAs() { await save(true); },
  undo() { state.doc.undo(); },
  redo() { state.doc.redo(); },
  add() { state.doc.add(); },
  insert() { state.doc.insert(); },
  async remove() {
    if ((await ask(text(4), text(3), yesNo())) === 0) state.doc.remove();
  },
  async removeAll() {
    if ((await ask(text(6), text(5), yesNo())) === 0) state.doc.removeAll();
  },
  moveUp() { state.doc.moveUp(); },
  moveDown() { state.doc.moveDown(); },
  moveTop() { state.doc.moveTop(); },
  moveBottom() { state.doc.moveBottom(); },
  sort() { state.doc.sort($("sort-natural").checked, $("sort-articles").checked); },
  async apply() {
    const applied = state.doc.applyPending();
    if (!applied.ok && applied.status !== "notRun") await showError(19, applied.reason);
  },
  loadPicture() { $("picture-file").click(); },
  savePicture,
  help() { TessellonSite.openGuide(state.language); },
  about() { $("about").showModal(); },
  // The name as the panel shows it, and the panel's picture.
  async copyName() { await copied(() => navigator.clipboard.writeText(state.doc.pending().name)); },
  async copyPicture() {
    const png = new Blob([state.doc.pendingPng()], { type: "image/png" });
    await copied(() => navigator.clipboard.write([new ClipboardItem({ "image/png": png })]));
  },
  exportCsv() { return saveText(state.doc.listAsCsv(), "csv", "text/csv"); },
  exportText() { return saveText(state.doc.listAsText(), "txt", "text/plain"); },
  importPictures, importRoms, importGames, checkRoms, catalogue,
};

// Runs one thing at a time: a command that waits on the browser (a file, a
// question) holds off every other until it has finished.
async function whileBusy(work) {
  if (state.busy) return;
  state.busy = true;
  document.body.dataset.busy = "true";
  try {
    await work();
  } finally {
    state.busy = false;
    delete document.body.dataset.busy;
  }
  scrollToCurrent();
}

// A command of the page, once the table lets it run and any unapplied edit
// it would lose has been asked about.
function run(command) {
  if (!canRun(command)) return Promise.resolve();
  return whileBusy(async () => {
    if (!(await editSettled(tableNames[command]))) return;
    await commands[command]();
    state.anchor = state.doc.current();
  });
}

// A key as the command table writes keys: Ctrl, Alt, Shift, then the key
// by Qt's portable name. Letters and digits by their place on the keyboard,
// so that the shortcuts work with any layout.
const keyNames = { ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right", Insert: "Ins",
  Delete: "Del", PageUp: "PgUp", PageDown: "PgDown", Escape: "Esc", Enter: "Return", " ": "Space" };

function keyName(event) {
  const place = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code || "");
  const key = place ? place[1] || place[2]
    : keyNames[event.key] || (event.key.length === 1 ? event.key.toUpperCase() : event.key);
  const modifiers = `${event.ctrlKey || event.metaKey ? "Ctrl+" : ""}${event.altKey ? "Alt+" : ""}`;
  return `${modifiers}${event.shiftKey ? "Shift+" : ""}${key}`;
}

function wire() {
  for (const button of document.querySelectorAll("button[data-command]")) {
    button.addEventListener("click", () => run(button.dataset.command));
  }
  const list = $("list");
  list.addEventListener("scroll", () => requestAnimationFrame(renderRows));
  new ResizeObserver(() => renderRows()).observe(list);
  const toolbar = $("toolbar");
  new ResizeObserver(() => document.documentElement.style.setProperty("--toolbar-bottom",
    `${toolbar.getBoundingClientRect().bottom}px`)).observe(toolbar);
  list.addEventListener("mousedown", (event) => {
    const row = event.target.closest(".row");
    if (!row) return;
    selectRow(Number(row.dataset.row), { shift: event.shiftKey, toggle: event.ctrlKey || event.metaKey });
  });
  list.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.shiftKey || event.metaKey) return;
    // In the list the Delete key alone deletes as Shift+Delete does; in the
    // name box it stays the text's.
    if (event.key === "Delete") {
      event.preventDefault();
      run("remove");
      return;
    }
    const current = state.doc.current();
    const page = Math.max(1, Math.floor(list.clientHeight / ROW_HEIGHT) - 1);
    const moves = { ArrowUp: -1, ArrowDown: 1, PageUp: -page, PageDown: page };
    let row;
    if (event.key in moves) row = Math.min(state.doc.count() - 1, Math.max(0, current + moves[event.key]));
    else if (event.key === "Home") row = 0;
    else if (event.key === "End") row = state.doc.count() - 1;
    else return;
    event.preventDefault();
    selectRow(row);
  });
  // In a text box its own editing keys act on the text, and so does a
  // shortcut whose command cannot run. Elsewhere a shortcut's key is the
  // command's alone: the browser's own Ctrl+Z would undo typing in the name
  // box long after the user left it.
  document.addEventListener("keydown", (event) => {
    if ($("message").open || $("progress").open || $("about").open) return;
    const key = keyName(event);
    const command = pageCommandOf[state.Document.commandForKey(key)];
    if (!command) return;
    const inTextBox = event.target instanceof HTMLInputElement && event.target.type === "text";
    if (inTextBox && (state.Document.isTextEditingKey(key) || !canRun(command))) return;
    event.preventDefault();
    run(command);
  });
  const box = $("name");
  box.addEventListener("keydown", (event) => {
    if (event.key === "Enter") run("apply");
  });
  // The box shows the name as it would be stored, its caret after what was
  // typed before it; the document holds it as the pending edit.
  box.addEventListener("input", () => {
    const stored = state.doc.typedName(box.value);
    if (stored !== box.value) {
      const caret = state.doc.typedName(box.value.slice(0, box.selectionStart)).length;
      box.value = stored;
      box.setSelectionRange(caret, caret);
    }
    state.doc.editName(box.value);
  });
  $("open-file").addEventListener("change", async () => {
    const file = $("open-file").files[0];
    $("open-file").value = "";
    if (file) await whileBusy(() => openBlob(file, file.name, null));
  });
  $("picture-file").addEventListener("change", async () => {
    const file = $("picture-file").files[0];
    $("picture-file").value = "";
    if (file) await whileBusy(() => takeInPicture(file, file.name));
  });
  for (const id of ["placement", "reduction", "dither", "background"])
    $(id).addEventListener("change", () => whileBusy(choicesChanged));
  for (const id of ["sort-natural", "sort-articles", "transliterate"])
    $(id).addEventListener("change", listChoicesChanged);
  $("language").addEventListener("change", () => {
    state.language = $("language").value;
    localStorage.setItem("tessellon.language", state.language);
    applyTexts();
    refresh();
  });
  document.addEventListener("paste", async (event) => {
    if (event.target === $("name")) return;
    const item = [...event.clipboardData.items].find((entry) => entry.type.startsWith("image/"));
    if (!item || state.doc.current() < 0) return;
    event.preventDefault();
    await whileBusy(() => takeInPicture(item.getAsFile(), ""));
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    $("drop-hint").hidden = false;
  });
  document.addEventListener("dragleave", () => { $("drop-hint").hidden = true; });
  document.addEventListener("drop", async (event) => {
    event.preventDefault();
    $("drop-hint").hidden = true;
    const item = [...event.dataTransfer.items].find((entry) => entry.kind === "file");
    if (!item) return;
    // Both are taken while the drop lasts; the browser empties the transfer after it.
    const handlePromise = item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : Promise.resolve(null);
    const dropped = item.getAsFile();
    await whileBusy(async () => {
      const handle = await handlePromise;
      const file = dropped || (handle && handle.kind === "file" ? await handle.getFile() : null);
      if (!file) return;
      if (state.Document.isListFile(file.name)) {
        if ((await editSettled("Open")) && (await settleChanges()))
          await openBlob(file, file.name, handle && handle.kind === "file" ? handle : null);
      } else if (state.doc.current() >= 0) {
        await takeInPicture(file, file.name);
      }
    });
  });
  // Leaving loses unsaved changes and an unapplied edit alike.
  window.addEventListener("beforeunload", (event) => {
    if (!state.doc.modified() && !state.doc.pending().unapplied) return;
    event.preventDefault();
    event.returnValue = "";
  });
}

async function start() {
  const module = await TessellonModule(TessellonSite.moduleOptions());
  state.module = module;
  state.Document = module.Document;
  state.doc = new module.Document();
  state.doc.listen(listen);
  await loadTexts();
  await restoreChoices();
  restoreListChoices();
  wire();
  refresh();
  document.body.dataset.ready = "true";
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
  // Opened from the system as a web app's file handler.
  if ("launchQueue" in window) {
    window.launchQueue.setConsumer(async (params) => {
      const [handle] = params.files || [];
      if (!handle) return;
      await whileBusy(async () => {
        if ((await editSettled("Open")) && (await settleChanges()))
          await openBlob(await handle.getFile(), handle.name, handle);
      });
    });
  }
}

TessellonSite.start(start);
