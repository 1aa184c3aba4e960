// SPDX-License-Identifier: GPL-3.0-or-later
// A document opened from a small file of named, distinctly painted games.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"
#include "editor/editor_document.h"
#include "picture/codec.h"
#include "support/temp_dir.h"

namespace tessellon::testing {

using Names = std::vector<std::string>;

class DocumentTest : public ::testing::Test {
 protected:
  // Writes an MDB.DAT whose game i is named names[i] in a colour of its own.
  std::string WriteFile(const Names& names, const std::string& fileName = "MDB.DAT") {
    GameLibrary source;
    for (std::size_t i = 0; i < names.size(); ++i) {
      Bitmap picture(kPictureWidth, kPictureHeight,
                     MakeColor(static_cast<std::uint8_t>(20 * i), 90, 200));
      const PaletteTable palette = *ReducePalette(picture);
      AddGame(source, names[i]);
      EncodePicture(picture, palette, source.Games.back().Picture());
    }
    const std::string path = dir.File(fileName);
    EXPECT_TRUE(WriteMdbFile(source, path).Ok());
    return path;
  }

  void OpenNames(const Names& names) { ASSERT_TRUE(doc.Open(WriteFile(names)).Ok()); }

  Names NamesNow() const {
    Names names;
    for (const Game& game : doc.Library().Games) names.push_back(EntryNameBytes(game.Entry()));
    return names;
  }

  TempDir dir;
  editor::EditorDocument doc;
};

}  // namespace tessellon::testing
