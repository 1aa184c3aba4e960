// SPDX-License-Identifier: GPL-3.0-or-later
// The editing panel's unapplied edit as the document holds it: which game
// it belongs to, when it is taken afresh from what is stored, what Apply
// stores, and how new picture choices take its picture in again.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document_fixture.h"

namespace tessellon::testing {
namespace {

using editor::Status;

const TColor kWhite = MakeColor(255, 255, 255);

// Four quadrants of their own colours: Crop keeps the top-left one only.
Bitmap Quadrants() {
  Bitmap picture(2 * kPictureWidth, 2 * kPictureHeight);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const bool right = x >= kPictureWidth;
      const bool bottom = y >= kPictureHeight;
      picture.SetPixel(x, y, MakeColor(right ? 220 : 20, bottom ? 200 : 30, 60));
    }
  }
  return picture;
}

// A host's reader that gives the quadrants for "four.png", refuses every
// other name, and keeps the placements it was asked for.
class QuadrantReader final : public PictureReader {
 public:
  PictureRead Read(const std::string& path, Placement placement) const override {
    asked.push_back(placement);
    PictureRead read;
    if (path != "four.png") {
      read.reason = "no such picture";
      return read;
    }
    read.kind = PictureRead::Ok;
    read.bitmap = Quadrants();
    return read;
  }
  mutable std::vector<Placement> asked;
};

class PendingEditTest : public DocumentTest {
 protected:
  const editor::PendingEdit& Pending() const { return doc.Pending(); }
  void Place(Placement placement) {
    PictureChoices choices = doc.Choices();
    choices.placement = placement;
    doc.SetChoices(choices);
  }
  // Crop leaves the top-left quadrant everywhere; Fit shows all four.
  bool ShowsTheWholePicture() const {
    return Pending().picture.Pixel(kPictureWidth - 1, kPictureHeight - 1) !=
           Pending().picture.Pixel(0, 0);
  }
};

TEST_F(PendingEditTest, FollowsTheCurrentGameAndMovesWithIt) {
  OpenNames({"A", "B", "C"});
  EXPECT_EQ(Pending().row, 0);
  EXPECT_EQ(Pending().name, "A");
  EXPECT_EQ(Pending().picture, doc.TakePicture(0));
  EXPECT_FALSE(Pending().unapplied);

  doc.EditName("Typed");
  EXPECT_TRUE(Pending().unapplied);
  doc.MoveBottom();
  EXPECT_EQ(Pending().row, 2) << "a move carries the edit along";
  EXPECT_EQ(Pending().name, "Typed");

  struct Case {
    const char* command;
    void (*run)(editor::EditorDocument&);
    int row;
    std::string name;
  };
  const Case cases[] = {
      {"Select", [](auto& d) { d.Select(1); }, 1, "C"},
      {"Add", [](auto& d) { d.Add("New"); }, 3, "New"},
      {"Undo", [](auto& d) { d.Undo(); }, 1, "C"},
      {"Discard", [](auto& d) { d.DiscardPendingEdit(); }, 1, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    doc.EditName("Typed again");
    c.run(doc);
    EXPECT_EQ(Pending().row, c.row);
    EXPECT_EQ(Pending().name, c.name);
    EXPECT_EQ(Pending().picture, doc.TakePicture(c.row));
    EXPECT_FALSE(Pending().unapplied);
  }

  // Without a current game the edit belongs to none; an empty list shows nothing.
  doc.Select(-1);
  EXPECT_EQ(Pending().row, -1);
  doc.DeleteAll();
  EXPECT_EQ(Pending().row, -1);
  EXPECT_TRUE(Pending().name.empty());
  EXPECT_EQ(Pending().picture, Bitmap(kPictureWidth, kPictureHeight, kWhite));
}

TEST_F(PendingEditTest, ApplyStoresThePendingEditAsFilteredAndShowsItStored) {
  OpenNames({"Alpha", "Beta"});
  doc.Select(1);
  doc.EditName("Sonic.2 Спец");
  doc.EditPicture(Bitmap(kPictureWidth, kPictureHeight, MakeColor(250, 0, 0)));
  ASSERT_TRUE(doc.ApplyPending().Ok());
  EXPECT_EQ(NamesNow(), (Names{"Alpha", "Sonic2 "}));
  EXPECT_EQ(Pending().name, "Sonic2 ") << "the panel shows what was stored";
  EXPECT_EQ(doc.TakePicture(1).Pixel(60, 56), MakeColor(250, 0, 0));
  EXPECT_FALSE(Pending().unapplied);

  // Nothing current: the edit is kept and nothing is stored.
  doc.Select(-1);
  doc.EditName("Other");
  EXPECT_EQ(doc.ApplyPending().status, Status::NotRun);
  EXPECT_EQ(NamesNow(), (Names{"Alpha", "Sonic2 "}));
  EXPECT_EQ(Pending().name, "Other");
}

TEST_F(PendingEditTest, NewChoicesTakeTheLoadedOrPastedPictureInAgain) {
  const auto reader = std::make_shared<QuadrantReader>();
  doc.UsePictureReader(reader);
  OpenNames({"Alpha", "Beta"});

  // A stored picture has nothing to take in again.
  EXPECT_EQ(doc.SetChoices(doc.Choices()).outcome.status, Status::NotRun);

  ASSERT_TRUE(doc.LoadPendingPicture("four.png").outcome.Ok());
  EXPECT_FALSE(ShowsTheWholePicture());
  EXPECT_TRUE(Pending().unapplied);
  Place(Placement::Fit);
  EXPECT_TRUE(ShowsTheWholePicture()) << "the file read again for the new placement";
  EXPECT_EQ(reader->asked, (std::vector<Placement>{Placement::Crop, Placement::Fit}));

  // A picture that cannot be read again leaves the panel as it was.
  ASSERT_EQ(doc.LoadPendingPicture("gone.png").outcome.status, Status::PictureUnreadable);
  EXPECT_EQ(std::get<std::string>(Pending().source), "four.png") << "a failed load changes nothing";

  doc.Select(1);
  ASSERT_TRUE(doc.PastePendingPicture(Quadrants()).outcome.Ok());
  EXPECT_TRUE(ShowsTheWholePicture());
  Place(Placement::Crop);
  EXPECT_FALSE(ShowsTheWholePicture()) << "the pasted pixels taken in again";
  ASSERT_TRUE(doc.ApplyPending().Ok());
  EXPECT_EQ(doc.TakePicture(1), Pending().picture);
  Place(Placement::Fit);
  EXPECT_EQ(doc.TakePicture(1), Pending().picture) << "after Apply the stored picture stays";
}

TEST_F(PendingEditTest, LoadAndPasteNeedACurrentGame) {
  doc.UsePictureReader(std::make_shared<QuadrantReader>());
  OpenNames({"Alpha"});
  doc.Select(-1);
  const Bitmap before = Pending().picture;
  EXPECT_EQ(doc.LoadPendingPicture("four.png").outcome.status, Status::NotRun);
  EXPECT_EQ(doc.PastePendingPicture(Quadrants()).outcome.status, Status::NotRun);
  EXPECT_EQ(Pending().picture, before);
}

// Hears only the pending edit's announcements.
class PendingListener final : public editor::DocumentListener {
 public:
  void RowsChanged(const std::vector<editor::ListChange>&) override {}
  void SelectionChanged() override {}
  void ModifiedChanged() override {}
  void HistoryChanged() override {}
  void PendingEditChanged() override { ++heard; }
  int heard = 0;
};

TEST_F(PendingEditTest, EachChangeOfTheEditIsAnnouncedOnce) {
  OpenNames({"A", "B"});
  PendingListener listener;
  doc.SetListener(&listener);
  struct Case {
    const char* command;
    void (*run)(editor::EditorDocument&);
    int heard;
  };
  const Case cases[] = {
      {"typing", [](auto& d) { d.EditName("AB"); }, 1},
      {"the same text again", [](auto& d) { d.EditName("AB"); }, 0},
      {"another game", [](auto& d) { d.Select(1); }, 1},
      {"the same game again", [](auto& d) { d.Select(1); }, 0},
      {"Delete", [](auto& d) { d.Delete(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    listener.heard = 0;
    c.run(doc);
    EXPECT_EQ(listener.heard, c.heard);
  }
  doc.SetListener(nullptr);
}

TEST_F(PendingEditTest, SortingASortedListKeepsTheCurrentGame) {
  OpenNames({"Alpha", "Beta"});
  doc.Select(1);
  EXPECT_EQ(doc.SortBy({}).status, Status::NotRun);
  EXPECT_EQ(doc.Current(), 1);
}

}  // namespace
}  // namespace tessellon::testing
