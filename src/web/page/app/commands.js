// The page's commands by the editor's command table: when each may run, the
// question about an unapplied edit, and one command at a time.
import { catalogue } from "./catalogue.js";
import { checkRoms } from "./check.js";
import { applyDiscardCancel, ask, showError, yesNo } from "./dialogs.js";
import { copied, openList, save, savePicture, saveText, settleChanges } from "./files.js";
import { importGames, importPictures, importRoms } from "./folders.js";
import { scrollToCurrent } from "./list.js";
import { $, state } from "./state.js";
import { text } from "./texts.js";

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

export const pageCommandOf = Object.fromEntries(Object.entries(tableNames).map(([page, table]) => [table, page]));

export const canRun = (command) => state.doc.canRun(tableNames[command]);

// Asks about the panel's unapplied name or picture before a command (by its
// name in the command table) that would lose it; true when the command may
// go on, as the table says after the answer.
export async function editSettled(tableName) {
  if (!state.doc.asksAboutEdit(tableName)) return true;
  const answer = await ask(text(8), text(130), applyDiscardCancel());
  const settled = state.doc.answerEdit(tableName, answer);
  if (settled.applied.status !== "notRun" && !settled.applied.ok) await showError(19, settled.applied.reason);
  return settled.goesOn;
}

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
export async function whileBusy(work) {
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
export function run(command) {
  if (!canRun(command)) return Promise.resolve();
  return whileBusy(async () => {
    if (!(await editSettled(tableNames[command]))) return;
    await commands[command]();
    state.anchor = state.doc.current();
  });
}
