// The game panel: the document's pending edit drawn, pictures taken in from
// files, pastes and drops, and the picture and list choices kept by the browser.
import { ask, showError } from "./dialogs.js";
import { $, state } from "./state.js";
import { text } from "./texts.js";

// The panel shows the document's pending edit. The name box is written only
// when it holds another text, so that typing into it keeps its caret.
export function showPending() {
  const pending = state.doc.pending();
  const box = $("name");
  if (box.value !== pending.name) box.value = pending.name;
  if (!state.holdPanel) drawPanel();
}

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
export async function takeInPicture(blob, name) {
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

export function currentChoices() {
  const background = $("background").value;
  return {
    placement: Number($("placement").value), reduction: Number($("reduction").value),
    dither: $("dither").checked,
    background: parseInt(background.slice(1, 3), 16) | (parseInt(background.slice(3, 5), 16) << 8) |
      (parseInt(background.slice(5, 7), 16) << 16),
  };
}

// Other choices take the panel's loaded, pasted or dropped picture in again.
export async function choicesChanged() {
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
export function listChoicesChanged() {
  state.doc.setTransliterate($("transliterate").checked);
  localStorage.setItem("tessellon.listChoices", JSON.stringify(
    Object.fromEntries(["sort-natural", "sort-articles", "transliterate"].map((id) => [id, $(id).checked]))));
}

export function restoreListChoices() {
  try {
    const saved = JSON.parse(localStorage.getItem("tessellon.listChoices") || "{}");
    for (const id of ["sort-natural", "sort-articles", "transliterate"])
      if (typeof saved[id] === "boolean") $(id).checked = saved[id];
  } catch { /* choices from another version: the defaults stand */ }
  listChoicesChanged();
}

export function restoreChoices() {
  try {
    const saved = JSON.parse(localStorage.getItem("tessellon.choices") || "{}");
    if (saved.placement) $("placement").value = saved.placement;
    if (saved.reduction) $("reduction").value = saved.reduction;
    if (typeof saved.dither === "boolean") $("dither").checked = saved.dither;
    if (/^#[0-9a-f]{6}$/i.test(saved.background || "")) $("background").value = saved.background;
  } catch { /* choices from another version: the defaults stand */ }
  return choicesChanged();
}
