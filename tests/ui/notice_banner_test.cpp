// SPDX-License-Identifier: GPL-3.0-or-later
// The window's banner for notices that need no answer: it leaves the window
// usable, stays until closed or replaced, scrolls a long notice, and takes
// its colours from the desktop's.
#include "ui/notice_banner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "window_fixture.h"

namespace tessellon::testing {
namespace {

class NoticeBannerTest : public WindowTest {
 protected:
  // Paste of a picture larger than the console's: taken, cut, and said so.
  void PasteLargePicture() {
    QGuiApplication::clipboard()->setImage(ToQImage(Gradient(200, 150)));
    dialogs.answers.push_back(ui::BoxAnswer::Yes);
    Trigger("NPastePic");
  }
};

TEST_F(NoticeBannerTest, ANoticeStaysUntilClosedOrReplacedByTheNextCommands) {
  OpenGames({"Alpha", "Beta"});
  ClickLine(0);
  EXPECT_EQ(NoticeText(*form), QString()) << "hidden while there is nothing to say";
  PasteLargePicture();
  EXPECT_EQ(dialogs.boxes.size(), 1u) << "only the question before the paste";
  EXPECT_EQ(NoticeText(*form), form->messages().Text(ui::MsgPictureTooLarge));
  EXPECT_EQ(form->noticeBanner()->Kind(), ui::NoticeKind::Warning);

  // The window goes on with the banner shown: the next commands run.
  Trigger("NApply");
  ClickLine(1);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Beta"));
  EXPECT_EQ(NoticeText(*form), form->messages().Text(ui::MsgPictureTooLarge));

  // Another command's notice takes its place rather than piling up.
  PasteLargePicture();
  EXPECT_EQ(NoticeText(*form), form->messages().Text(ui::MsgPictureTooLarge));

  form->noticeBanner()->closeButton()->click();
  EXPECT_EQ(NoticeText(*form), QString());
}

TEST_F(NoticeBannerTest, ALongNoticeScrollsWithinAFewLinesAndTheListStaysInSight) {
  OpenGames({"Alpha"});
  form->resize(800, 600);
  QStringList lines;
  for (int i = 0; i < 60; ++i) lines << QStringLiteral("passed-over-%1.png: unreadable").arg(i);
  form->ShowNotice(ui::NoticeKind::Warning, lines.join(u'\n'));
  QCoreApplication::processEvents();
  const ui::NoticeBanner* banner = form->noticeBanner();
  EXPECT_EQ(banner->Text(), lines.join(u'\n')) << "nothing of it cut away";
  const int line = banner->fontMetrics().lineSpacing();
  EXPECT_LE(banner->height(), 8 * line);
  EXPECT_GT(banner->scrollArea()->verticalScrollBar()->maximum(), 0) << "the rest is scrolled to";
  EXPECT_GT(form->gameList()->height(), 4 * line);

  // A short notice takes no more room than its line.
  form->ShowNotice(ui::NoticeKind::Information, QStringLiteral("One line"));
  QCoreApplication::processEvents();
  EXPECT_LE(banner->scrollArea()->height(), 2 * line);
}

TEST_F(NoticeBannerTest, ItsColoursFollowALightOrADarkDesktop) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QPalette desktop = form->palette();
    desktop.setColor(QPalette::Window, dark ? QColor(40, 40, 44) : QColor(239, 239, 239));
    desktop.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
    form->setPalette(desktop);
    for (const ui::NoticeKind kind : {ui::NoticeKind::Information, ui::NoticeKind::Warning}) {
      form->ShowNotice(kind, QStringLiteral("Notice"));
      const auto* panel = form->noticeBanner()->findChild<QWidget*>("NoticePanel");
      ASSERT_NE(panel, nullptr);
      const QColor back = panel->palette().color(QPalette::Window);
      const QColor text = panel->palette().color(QPalette::WindowText);
      EXPECT_EQ(back.lightness() < 128, dark) << back.name().toStdString();
      EXPECT_GT(std::abs(back.lightness() - text.lightness()), 120) << "the text stands out";
      EXPECT_NE(back, desktop.color(QPalette::Window)) << "tinted, so the banner is seen";
      form->noticeBanner()->hide();
    }
  }
}

}  // namespace
}  // namespace tessellon::testing
