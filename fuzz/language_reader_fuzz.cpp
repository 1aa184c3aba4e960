// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a lang.dat: the lines that come out hold no line break
// and no NUL, there are at most 71 of them, and writing them back as UTF-16
// with CR LF after each line reads back to the same lines.
#include <cstdint>
#include <cstdlib>

#include "language/language_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessellon;
  const LanguageList list = LanguageList::FromBytes(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (list.Count() > kLanguageSlotCount) std::abort();

  QByteArray again("\xFF\xFE");
  for (const QString& line : list.Lines()) {
    for (QChar c : line) {
      if (c == u'\r' || c == u'\n' || c == u'\0') std::abort();
      again.append(static_cast<char>(c.unicode() & 0xFF))
          .append(static_cast<char>(c.unicode() >> 8));
    }
    again.append("\r\0\n\0", 4);
  }
  if (LanguageList::FromBytes(again).Lines() != list.Lines()) std::abort();

  if (list.Has(kAllowedCharsSlot)) {
    const QString line = *list.Line(kAllowedCharsSlot);
    const QString expanded = ExpandLineBreakEscapes(line);
    if (expanded.size() != line.size() || expanded.contains(QStringLiteral("\\n"))) std::abort();
  }
  return 0;
}
