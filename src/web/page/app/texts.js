// The page's texts: the desktop's language files by line number, read by the
// core's own reader (LanguageTexts), the few texts of the page's own, and the
// language chosen.
import { keyOfCommand } from "./commands.js";
import { $, state } from "./state.js";

// The page's language as the core's reports take it.
export const reportLanguage = () => ({ text: state.files[state.language] || "", english: state.language === "en" });

export function text(slot) {
  const own = state.texts[state.language].text(slot);
  if (own) return own;
  return state.texts.en.text(slot);
}

// The page's language as the core's texts: its titles and reasons.
export const languageTexts = () => state.texts[state.language];

// Why a command of the document failed, in the page's language: the result's
// reason code in the language's words, else the core's English sentence.
export const reasonOf = (result) => languageTexts().reasonOf(result);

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

export function own(key) {
  return (ownTexts[state.language] || ownTexts.en)[key];
}

export function applyTexts() {
  document.documentElement.lang = state.language;
  for (const element of document.querySelectorAll("[data-slot]")) {
    const value = text(Number(element.dataset.slot)).trim();
    if (value) element.textContent = value;
  }
  for (const element of document.querySelectorAll("[data-own]")) element.textContent = own(element.dataset.own);
  // The menus' captions and keys, and a tip on each toolbar button that
  // shows only its glyph: its name and its key.
  TessellonMenus.showTexts((slot) => text(slot).trim(), keyOfCommand);
  for (const button of document.querySelectorAll("#toolbar button[data-command]")) {
    const key = keyOfCommand(button.dataset.command);
    button.title = `${button.textContent.trim()}${key ? ` (${key})` : ""}`;
  }
  // The naming rules, as the desktop's name box shows them when the pointer rests on it.
  $("name").title = text(2);
  $("language").value = state.language;
}

export async function loadTexts() {
  const read = async (name) => {
    try {
      const response = await TessellonSite.fetch(`texts/${name}.dat`);
      return response.ok ? await response.text() : "";
    } catch {
      return "";
    }
  };
  [state.files.en, state.files.ru] = await Promise.all([read("en"), read("ru")]);
  const { LanguageTexts } = state.module;
  state.texts.en = LanguageTexts.fromFileText(state.files.en, true);
  state.texts.ru = LanguageTexts.fromFileText(state.files.ru, false);
  const chosen = localStorage.getItem("tessellon.language");
  state.language = chosen || (navigator.language.toLowerCase().startsWith("ru") ? "ru" : "en");
  applyTexts();
}
