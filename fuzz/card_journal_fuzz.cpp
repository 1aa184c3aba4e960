// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a card journal: whatever reads must write back to text
// that reads to the same journal, and no operation it holds may name a file
// outside its folder.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "batch/card_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessellon;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CardJournalRead read = ParseCardJournal(text);
  if (read.kind != CardJournalRead::Read) {
    // A refusal always says why.
    if (read.reason.empty()) std::abort();
    return 0;
  }
  for (const CardJournalOp& op : read.journal.ops) {
    if (op.kind == CardJournalOp::MoveFile &&
        (op.from.find('/') != std::string::npos || op.to.find('/') != std::string::npos ||
         op.from == ".." || op.to == "..")) {
      std::abort();
    }
  }
  const CardJournalRead again = ParseCardJournal(SerializeCardJournal(read.journal));
  if (again.kind != CardJournalRead::Read || !(again.journal == read.journal)) std::abort();
  return 0;
}
