// The page's texts: the desktop's language files by line number, the few
// texts of the page's own, and the language chosen.
import { $, state } from "./state.js";

function parseLanguageFile(text) {
  return text.replace(/^\uFEFF/, "").split(/\r?\n/).map((line) => line.replace(/\\n/g, "\n"));
}

// The page's language as the core's reports take it.
export const reportLanguage = () => ({ text: state.files[state.language] || "", english: state.language === "en" });

export function text(slot) {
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
  state.texts.en = parseLanguageFile(state.files.en);
  state.texts.ru = parseLanguageFile(state.files.ru);
  const chosen = localStorage.getItem("tessellon.language");
  state.language = chosen || (navigator.language.toLowerCase().startsWith("ru") ? "ru" : "en");
  applyTexts();
}
