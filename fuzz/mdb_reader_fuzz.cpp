// Arbitrary bytes as an MDB.DAT: whatever reads must write back and read
// again to the same games.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "container/mdb_file.h"

namespace {

std::string ScratchPath(const char* name) {
  static const std::string folder = [] {
    std::string pattern = "/tmp/tessellon-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessellon;
  const std::string input = ScratchPath("input.dat");
  FILE* file = std::fopen(input.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  GameLibrary library;
  library.FilePath = input;
  if (ReadMdbFile(library) != MdbReadOk) {
    if (library.Count() != 0) std::abort();
    return 0;
  }
  const std::string output = ScratchPath("output.dat");
  if (!WriteMdbFile(library, output).Ok()) std::abort();
  GameLibrary again;
  again.FilePath = output;
  if (ReadMdbFile(again) != MdbReadOk || again.Count() != library.Count()) std::abort();
  for (std::size_t i = 0; i < library.Games.size(); ++i) {
    // Bytes 0-3 of each block hold the key left by unscrambling; the rest must survive.
    const auto& a = library.Games[i].bytes;
    const auto& b = again.Games[i].bytes;
    if (!std::equal(a.begin() + 4, a.begin() + kEntrySize, b.begin() + 4) ||
        !std::equal(a.begin() + kEntrySize + 4, a.end(), b.begin() + kEntrySize + 4)) {
      std::abort();
    }
  }
  return 0;
}
