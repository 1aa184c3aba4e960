// The page's messages and questions, one at a time, and a failure worded
// with its file and reason as the desktop words it.
import { $, state } from "./state.js";
import { own, text } from "./texts.js";

// Shows a message with buttons; resolves to the index of the button chosen
// (the last one when the dialog is closed otherwise). Messages come one
// after another: one asked while another is open waits for it.
let asked = Promise.resolve();

export function ask(title, body, buttons = ["OK"]) {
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

export const yesNoCancel = () => state.language === "ru" ? ["Да", "Нет", "Отмена"] : ["Yes", "No", "Cancel"];

export const yesNo = () => state.language === "ru" ? ["Да", "Нет"] : ["Yes", "No"];

export const applyDiscardCancel = () => [own("apply"), own("discard"), own("cancel")];

// A failure's text, then the file it concerns and why, as the desktop words it.
export function namingFile(message, file, reason) {
  const lines = [message];
  if (file) lines.push(reason ? `${file}: ${reason}` : file);
  else if (reason) lines.push(reason);
  return lines.filter((line) => line).join("\n");
}

export function showError(slot, reason, file = "") {
  return ask(text(slot + 1), namingFile(text(slot), file, reason));
}
