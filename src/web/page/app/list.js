// The list as the page shows it: rows drawn as they scroll into view, the
// status bar and the title, redrawn when the document says it changed.
import { closeOutdatedFindings } from "./check.js";
import { canRun, editSettled, whileBusy } from "./commands.js";
import { showPending } from "./panel.js";
import { $, state } from "./state.js";
import { own, text } from "./texts.js";

export const ROW_HEIGHT = 22;

// What the document said changed since the page last drew it; drawn once,
// after the command that changed it has returned.
const heard = new Set();

export function listen(what) {
  if (heard.size === 0) queueMicrotask(() => refresh());
  heard.add(what);
}

const everything = ["rows", "selection", "modified", "history", "pending"];

export function refresh(kinds = everything) {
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

// The desktop window's title: the file's name, a star when the list is
// modified, then the program's caption; the caption alone for a new list.
function windowTitle() {
  const caption = text(23);
  const fileName = state.doc.fileName();
  if (!fileName && !state.doc.modified()) return caption;
  const name = `${fileName || text(125)}${state.doc.modified() ? "*" : ""}`;
  return caption ? `${name} - ${caption}` : name;
}

export function renderRows() {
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
export function focusList() {
  if (state.doc.count() > 0) $("list").focus();
}

export function scrollToCurrent() {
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
export function selectRow(row, { shift = false, toggle = false } = {}) {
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
