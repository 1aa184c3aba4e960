// What the user does (buttons, keys, the mouse, pastes, drops, leaving) wired
// to the commands.
import { canRun, editSettled, pageCommandOf, run, whileBusy } from "./commands.js";
import { openBlob, settleChanges } from "./files.js";
import { refresh, renderRows, ROW_HEIGHT, selectRow } from "./list.js";
import { choicesChanged, listChoicesChanged, takeInPicture } from "./panel.js";
import { $, state } from "./state.js";
import { applyTexts } from "./texts.js";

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

export function wire() {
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
