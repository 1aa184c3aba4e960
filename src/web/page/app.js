// The page: the editor window's commands over the document in tessellon.wasm.
"use strict";

const ROW_HEIGHT = 22;
const $ = (id) => document.getElementById(id);

const state = {
  doc: null,
  Document: null,
  fileName: "",
  handle: null,          // the file's handle where the browser can write in place
  anchor: -1,            // where a Shift selection starts
  texts: { en: [], ru: [] },
  language: "en",
};

// ---- Texts: the desktop's language files, one text a line, by number ----

function parseLanguageFile(text) {
  return text.replace(/^\uFEFF/, "").split(/\r?\n/).map((line) => line.replace(/\\n/g, "\n"));
}

function text(slot) {
  const own = state.texts[state.language][slot];
  if (own) return own;
  return state.texts.en[slot] || "";
}

function applyTexts() {
  document.documentElement.lang = state.language;
  for (const element of document.querySelectorAll("[data-slot]")) {
    const value = text(Number(element.dataset.slot)).trim();
    if (value) element.textContent = value;
  }
  document.title = text(23);
  $("language").value = state.language;
}

async function loadTexts() {
  const read = async (name) => {
    try {
      const response = await fetch(`texts/${name}.dat`);
      return response.ok ? parseLanguageFile(await response.text()) : [];
    } catch {
      return [];
    }
  };
  [state.texts.en, state.texts.ru] = await Promise.all([read("en"), read("ru")]);
  const chosen = localStorage.getItem("tessellon.language");
  state.language = chosen || (navigator.language.toLowerCase().startsWith("ru") ? "ru" : "en");
  applyTexts();
}

// ---- Messages ----

// Shows a message with buttons; resolves to the index of the button chosen
// (the last one when the dialog is closed otherwise).
function ask(title, body, buttons = ["OK"]) {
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

function showError(slot, reason) {
  return ask(text(slot + 1), reason ? `${text(slot)}\n${reason}` : text(slot));
}

// ---- The list ----

function refresh() {
  const doc = state.doc;
  const count = doc.count();
  $("list-space").style.height = `${count * ROW_HEIGHT}px`;
  renderRows();
  const current = doc.current();
  $("name").value = current >= 0 ? doc.name(current) : "";
  drawPanel();
  $("file-name").textContent = state.fileName;
  $("count").textContent = String(count);
  $("modified").textContent = doc.modified() ? (state.language === "ru" ? "Изменён" : "Modified") : "";
  const hasCurrent = current >= 0;
  const enable = {
    undo: doc.canUndo(), redo: doc.canRedo(), remove: hasCurrent, removeAll: count > 0,
    moveUp: hasCurrent, moveDown: hasCurrent, moveTop: hasCurrent, moveBottom: hasCurrent,
    sort: count > 1, apply: hasCurrent, loadPicture: hasCurrent, savePicture: hasCurrent,
  };
  for (const button of document.querySelectorAll("button[data-command]")) {
    const command = button.dataset.command;
    if (command in enable) button.disabled = !enable[command];
  }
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

function scrollToCurrent() {
  const current = state.doc.current();
  if (current < 0) return;
  const list = $("list");
  const top = current * ROW_HEIGHT;
  if (top < list.scrollTop) list.scrollTop = top;
  else if (top + ROW_HEIGHT > list.scrollTop + list.clientHeight)
    list.scrollTop = top + ROW_HEIGHT - list.clientHeight;
}

function selectRow(row, { shift = false, toggle = false } = {}) {
  const doc = state.doc;
  if (row < 0 || row >= doc.count()) return;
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
  scrollToCurrent();
  refresh();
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
  const rgba = state.doc.panelPicture();
  drawPicture($("picture1"), rgba);
  drawPicture($("picture2"), rgba);
}

function formatOf(name, type) {
  const extension = (name.match(/\.([^./]+)$/) || [])[1];
  if (extension) return extension.toLowerCase();
  return { "image/png": "png", "image/jpeg": "jpeg", "image/gif": "gif", "image/bmp": "bmp" }[type] || "";
}

// The browser decodes; the header was judged by our own reader first, so
// that a picture bomb is refused before any decoder sees it.
async function decodePicture(blob) {
  const bitmap = await createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d", { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  const data = context.getImageData(0, 0, bitmap.width, bitmap.height, { colorSpace: "srgb" });
  bitmap.close();
  return { rgba: new Uint8Array(data.data.buffer), width: data.width, height: data.height };
}

async function takeInPicture(blob, name) {
  const Document = state.Document;
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const header = Document.peekPicture(formatOf(name, blob.type), bytes);
  if (header.kind !== "ok") {
    await showError(15, header.reason);
    return;
  }
  let decoded;
  try {
    decoded = await decodePicture(blob);
  } catch {
    await showError(15, `not a valid ${formatOf(name, blob.type)} picture`);
    return;
  }
  const taken = state.doc.takeInPixels(decoded.rgba, decoded.width, decoded.height);
  if (taken.status === "pictureTooSmall") {
    await ask(text(10), text(9));
    return;
  }
  if (!taken.ok) {
    await showError(15, taken.reason);
    return;
  }
  drawPanel();
  if (taken.cut) await ask(text(12), text(11));
}

function choicesChanged() {
  const background = $("background").value;
  const red = parseInt(background.slice(1, 3), 16);
  const green = parseInt(background.slice(3, 5), 16);
  const blue = parseInt(background.slice(5, 7), 16);
  state.doc.setChoices(Number($("placement").value), red | (green << 8) | (blue << 16),
    Number($("reduction").value), $("dither").checked);
  localStorage.setItem("tessellon.choices", JSON.stringify({
    placement: $("placement").value, reduction: $("reduction").value,
    dither: $("dither").checked, background,
  }));
}

function restoreChoices() {
  try {
    const saved = JSON.parse(localStorage.getItem("tessellon.choices") || "{}");
    if (saved.placement) $("placement").value = saved.placement;
    if (saved.reduction) $("reduction").value = saved.reduction;
    if (typeof saved.dither === "boolean") $("dither").checked = saved.dither;
    if (/^#[0-9a-f]{6}$/i.test(saved.background || "")) $("background").value = saved.background;
  } catch { /* choices from another version: the defaults stand */ }
  choicesChanged();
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

// Asks about unsaved changes; true when the caller may go on.
async function settleChanges() {
  if (!state.doc.modified()) return true;
  const answer = await ask(text(8), text(7), yesNoCancel());
  if (answer === 2) return false;
  if (answer === 0) return save();
  return true;
}

async function openBlob(blob, name, handle) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const opened = state.doc.open(name, bytes);
  state.handle = opened.ok ? handle : null;
  state.fileName = opened.ok ? name : "";
  state.anchor = state.doc.current();
  $("list").scrollTop = 0;
  refresh();
  if (opened.status === "invalidFile") await showError(0, opened.reason);
  else if (!opened.ok) await showError(17, opened.reason);
}

const datTypes = [{ description: "MDB.DAT", accept: { "application/octet-stream": [".dat", ".DAT"] } }];

async function open() {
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

async function writeTo(handle, bytes) {
  const writable = await handle.createWritable();
  await writable.write(bytes);
  await writable.close();
}

// Saves into the open file where the browser allows it, else as a download.
async function save(asNew = false) {
  const name = state.fileName || "MDB.DAT";
  let handle = asNew ? null : state.handle;
  if (!handle && window.showSaveFilePicker && (asNew || !state.fileName)) {
    try {
      handle = await window.showSaveFilePicker({ suggestedName: name, types: datTypes });
    } catch {
      return false;
    }
  }
  // The file is written first; only then does the list count as saved.
  const bytes = state.doc.listBytes();
  try {
    if (handle) await writeTo(handle, bytes);
    else download(bytes, name);
  } catch (error) {
    refresh();
    await showError(19, String((error && error.message) || error));
    return false;
  }
  const saved = state.doc.save(handle ? handle.name : name);
  if (!saved.ok) {
    refresh();
    await showError(19, saved.reason);
    return false;
  }
  if (handle) {
    state.handle = handle;
    state.fileName = handle.name;
  }
  refresh();
  return true;
}

async function savePicture() {
  const png = state.doc.panelPng();
  if (!png) return;
  const name = `${state.doc.name(state.doc.current()) || "picture"}.png`;
  if (window.showSaveFilePicker) {
    let handle;
    try {
      handle = await window.showSaveFilePicker({ suggestedName: name,
        types: [{ description: "PNG", accept: { "image/png": [".png"] } }] });
    } catch {
      return;
    }
    await writeTo(handle, png);
    return;
  }
  download(png, name, "image/png");
}

// ---- Commands ----

const commands = {
  async new() {
    if (!(await settleChanges())) return;
    state.doc.newList();
    state.handle = null;
    state.fileName = "";
  },
  open,
  async save() { await save(false); },
  async saveAs() { await save(true); },
  undo() { state.doc.undo(); },
  redo() { state.doc.redo(); },
  add() { state.doc.add(); state.doc.select(state.doc.count() - 1); },
  insert() { state.doc.insert(); },
  async remove() {
    if (state.doc.current() < 0) return;
    if ((await ask(text(4), text(3), yesNo())) === 0) state.doc.remove();
  },
  async removeAll() {
    if (state.doc.count() === 0) return;
    if ((await ask(text(6), text(5), yesNo())) === 0) state.doc.removeAll();
  },
  moveUp() { state.doc.moveUp(); },
  moveDown() { state.doc.moveDown(); },
  moveTop() { state.doc.moveTop(); },
  moveBottom() { state.doc.moveBottom(); },
  sort() { state.doc.sort(); },
  apply() {
    state.doc.apply($("name").value);
  },
  loadPicture() { $("picture-file").click(); },
  savePicture,
  help() { window.open("guide.html", "_blank", "noopener"); },
};

async function run(command) {
  // Marked while a command waits on the browser (a file, a question).
  document.body.dataset.busy = "true";
  try {
    await commands[command]();
  } finally {
    delete document.body.dataset.busy;
  }
  state.anchor = state.doc.current();
  scrollToCurrent();
  refresh();
}

// The window's shortcuts.
const shortcuts = {
  "Ctrl+e": "new", "Ctrl+o": "open", "Ctrl+s": "save", "Ctrl+f": "saveAs",
  "Ctrl+z": "undo", "Ctrl+Shift+z": "redo", "Shift+Delete": "remove", "Ctrl+d": "removeAll",
  "Ctrl+l": "loadPicture", "Ctrl+p": "savePicture", "Ctrl+r": "apply", "Ctrl+g": "add",
  "Ctrl+Insert": "insert", "Ctrl+y": "sort", "Shift+ArrowUp": "moveUp",
  "Shift+ArrowDown": "moveDown", "Ctrl+Home": "moveTop", "Ctrl+End": "moveBottom", "F1": "help",
};

function keyName(event) {
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  return `${event.ctrlKey || event.metaKey ? "Ctrl+" : ""}${event.shiftKey ? "Shift+" : ""}${key}`;
}

function wire() {
  for (const button of document.querySelectorAll("button[data-command]")) {
    button.addEventListener("click", () => run(button.dataset.command));
  }
  const list = $("list");
  list.addEventListener("scroll", () => requestAnimationFrame(renderRows));
  new ResizeObserver(() => renderRows()).observe(list);
  list.addEventListener("mousedown", (event) => {
    const row = event.target.closest(".row");
    if (!row) return;
    selectRow(Number(row.dataset.row), { shift: event.shiftKey, toggle: event.ctrlKey || event.metaKey });
  });
  list.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.shiftKey || event.metaKey) return;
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
  document.addEventListener("keydown", (event) => {
    if ($("message").open) return;
    const command = shortcuts[keyName(event)];
    if (!command) return;
    event.preventDefault();
    run(command);
  });
  $("name").addEventListener("keydown", (event) => {
    if (event.key === "Enter") run("apply");
  });
  $("open-file").addEventListener("change", async () => {
    const file = $("open-file").files[0];
    $("open-file").value = "";
    if (file) await openBlob(file, file.name, null);
  });
  $("picture-file").addEventListener("change", async () => {
    const file = $("picture-file").files[0];
    $("picture-file").value = "";
    if (file) await takeInPicture(file, file.name);
  });
  for (const id of ["placement", "reduction", "dither", "background"])
    $(id).addEventListener("change", choicesChanged);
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
    await takeInPicture(item.getAsFile(), "");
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
    const handle = item.getAsFileSystemHandle ? await item.getAsFileSystemHandle() : null;
    const file = item.getAsFile() || (handle && handle.kind === "file" ? await handle.getFile() : null);
    if (!file) return;
    if (/\.dat$/i.test(file.name)) {
      if (await settleChanges()) await openBlob(file, file.name, handle && handle.kind === "file" ? handle : null);
    } else if (state.doc.current() >= 0) {
      await takeInPicture(file, file.name);
    }
  });
  window.addEventListener("beforeunload", (event) => {
    if (!state.doc.modified()) return;
    event.preventDefault();
    event.returnValue = "";
  });
}

async function start() {
  const module = await TessellonModule();
  state.Document = module.Document;
  state.doc = new module.Document();
  await loadTexts();
  restoreChoices();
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
      if (handle && (await settleChanges())) await openBlob(await handle.getFile(), handle.name, handle);
    });
  }
}

start();
