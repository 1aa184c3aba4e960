// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the texts: a language's texts from the file the page
// fetched (texts/ru.dat, texts/en.dat), and the titles and messages built
// over them by the same code as the window's. Kept apart from the document's
// binding: texts are no state of the list.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>

#include "language/reports.h"

namespace tessellon::web {

namespace {

// Over the built-in Russian texts, or the English ones for an English file,
// so that a slot the file lacks still reads in the file's language. The
// English page keeps the core's own sentences as reasons, as the reports in
// its worker do.
LanguageTexts TextsOfFile(const std::string& text, bool english) {
  LanguageTexts texts = LanguageTexts::FromFileText(
      text, english ? BuiltInLanguage::English : BuiltInLanguage::Russian);
  if (english) UseEnglishReasons(texts);
  return texts;
}

std::string TextOf(const LanguageTexts& texts, int slot) { return texts.Text(slot); }

std::string TitleOf(const LanguageTexts& texts, const std::string& filePath, bool modified) {
  return WindowTitle(texts, filePath, modified);
}

std::string PlaceholderWarningOf(const LanguageTexts& texts) { return PlaceholderNamesText(texts); }

// An outcome's reason in the page's language: its code (a ReasonCode
// number), the system's error number, the figures the sentence names and the
// core's English sentence.
std::string ReasonOf(const LanguageTexts& texts, int code, int systemError, double first,
                     double second, const std::string& english) {
  CodedReason coded;
  coded.code = static_cast<ReasonCode>(code);
  coded.systemError = systemError;
  coded.figures[0] = static_cast<std::uint64_t>(first);
  coded.figures[1] = static_cast<std::uint64_t>(second);
  return ReasonText(texts, coded, english);
}

// The reason of a result of the document ({reason, code, systemError,
// figures}) in the page's language.
std::string ReasonOfResult(const LanguageTexts& texts, const emscripten::val& result) {
  const std::string english =
      result["reason"].isString() ? result["reason"].as<std::string>() : std::string();
  if (!result["code"].isNumber()) return english;
  const emscripten::val figures = result["figures"];
  return ReasonOf(texts, result["code"].as<int>(), result["systemError"].as<int>(),
                  figures[0].as<double>(), figures[1].as<double>(), english);
}

std::string FileMessage(const std::string& text, const std::string& file,
                        const std::string& reason) {
  return NamingFile(text, file, reason);
}

}  // namespace

EMSCRIPTEN_BINDINGS(tessellon_texts) {
  emscripten::class_<LanguageTexts>("LanguageTexts")
      .class_function("fromFileText", &TextsOfFile)
      .function("text", &TextOf)
      .function("windowTitle", &TitleOf)
      .function("placeholderNames", &PlaceholderWarningOf)
      .function("reason", &ReasonOf)
      .function("reasonOf", &ReasonOfResult);
  emscripten::function("namingFile", &FileMessage);
}

}  // namespace tessellon::web
