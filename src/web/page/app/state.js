// The one state the page's parts share, and how they find an element.

export const $ = (id) => document.getElementById(id);

// What the page keeps beside the document: the browser's side of the file
// and of the keyboard. The list, the selection and the panel are the
// document's; the page shows them when the document says they changed.
export const state = {
  module: null,
  doc: null,
  Document: null,
  handle: null,          // the file's handle where the browser can write in place
  stamp: null,           // the handle's file as last opened or saved here: { size, lastModified }
  listFile: null,        // the File the list's pictures are read from
  anchor: -1,            // where a Shift selection starts
  texts: { en: null, ru: null },  // the core's texts of each language (LanguageTexts)
  files: { en: "", ru: "" },  // the language files as fetched, for the reports the core words
  language: "en",
  busy: false,           // a command is running (it may be waiting on the browser)
  holdPanel: false,      // a picture is not drawn before its warning has been answered
  findingsNames: "",     // the list the ROM check's findings were made for
};
