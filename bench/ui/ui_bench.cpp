// SPDX-License-Identifier: GPL-3.0-or-later
// The window against its baselines in the same run: opening a 10,000- or
// 65,535-game MDB.DAT until the list is filled and game 0 is shown, against
// ReadMdbFile alone and against reading the file through a small buffer
// (what `cat FILE > /dev/null` does); and start-up until the main window is
// shown, against a bare window; and the whole list scrolled with the
// games' pictures beside their names, against names alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "ui/dialog_service.h"
#include "ui/main_form.h"

namespace {

using namespace tessellon;

constexpr int kGames = 10000;
constexpr int kMostGames = 65535;

// Answers every open dialog with one path and nothing else.
class FixedPathDialogs : public ui::DialogService {
 public:
  explicit FixedPathDialogs(QString path) : path_(std::move(path)) {}
  ui::BoxAnswer Ask(QWidget*, ui::BoxKind, const QString&, const QString&) override {
    std::abort();  // no box is expected while opening a good file
  }
  QString OpenFile(QWidget*, const ui::FileDialogRequest&) override { return path_; }
  QString SaveFile(QWidget*, const ui::FileDialogRequest&, int*) override { return {}; }
  QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
  QColor ChooseColour(QWidget*, const QString&, const QColor&) override { return {}; }

 private:
  QString path_;
};

// A list of `games` games in a folder of its own, made once per run.
std::map<int, std::string>& SamplePaths() {
  static std::map<int, std::string> paths;
  return paths;
}

const std::string& SampleFile(int games = kGames) {
  std::string& path = SamplePaths()[games];
  if (!path.empty()) return path;
  std::string pattern = (std::filesystem::temp_directory_path() / "tessellon-ui-XXXXXX").string();
  path = std::string(mkdtemp(pattern.data())) + "/MDB.DAT";
  {
    GameLibrary library;
    for (int i = 0; i < games; ++i) {
      AddGame(library, "Game " + std::to_string(i));
      auto picture = library.Games.back().Picture();
      for (std::size_t b = 8; b < kPictureDataLength; ++b) {
        picture[b] = static_cast<std::uint8_t>(b * 31 + static_cast<std::size_t>(i));
      }
    }
    if (!WriteMdbFile(library, path).Ok()) std::abort();
  }
  // One read first, so every contender finds the file in the page cache.
  GameLibrary warm;
  if (!ReadMdbFile(path, warm).Ok()) std::abort();
  return path;
}

void RemoveSampleFiles() {
  for (const auto& [games, path] : SamplePaths()) {
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
  }
}

// The baseline: the whole file read through one reused 128 KiB buffer.
void BM_CatFile(benchmark::State& state) {
  const std::string& file = SampleFile(static_cast<int>(state.range(0)));
  std::vector<char> buffer(128 << 10);
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    std::size_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
      total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_CatFile)->Arg(kGames)->Arg(kMostGames)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: every read starts from a freed list, as the first open of a run
// (most of the time goes to faulting in fresh memory); arg 1: the records of
// the previous read are still there (opening again), and the reader reuses them.
void BM_ReadMdbFile(benchmark::State& state) {
  const bool reuse = state.range(0) == 1;
  GameLibrary library;
  const std::string& file = SampleFile();
  for (auto _ : state) {
    if (!reuse) {
      state.PauseTiming();
      ClearLibrary(library);
      state.ResumeTiming();
    }
    if (!ReadMdbFile(file, library).Ok()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(library.Games.data());
  }
}
BENCHMARK(BM_ReadMdbFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Args: reuse as above, and the number of games.
void BM_OpenInWindow(benchmark::State& state) {
  const bool reuse = state.range(0) == 1;
  const int games = static_cast<int>(state.range(1));
  FixedPathDialogs dialogs(QString::fromStdString(SampleFile(games)));
  editor::EditorDocument document;
  ui::MainForm form(dialogs, document);
  form.show();
  QCoreApplication::processEvents();
  QAction* open = form.action(ui::Command::Open);
  for (auto _ : state) {
    if (!reuse) {
      state.PauseTiming();
      document.New();  // frees the records, as at the first open of a run
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
    open->trigger();
    // The list paints its first lines and the panel its picture.
    QCoreApplication::processEvents();
    if (form.gameList()->model()->rowCount() != games || document.Current() != 0) {
      state.SkipWithError("the file was not shown");
    }
  }
}
BENCHMARK(BM_OpenInWindow)
    ->Args({0, kGames})
    ->Args({1, kGames})
    ->Args({0, kMostGames})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// A 65,535-game list scrolled from its top to its end a page at a time,
// each page painted: arg 1 with each game's picture beside its name (decoded
// as its line comes into view), arg 0 names alone as the baseline. The
// longest frame is the figure a user feels as a stall.
void BM_ScrollWholeList(benchmark::State& state) {
  const bool pictures = state.range(0) == 1;
  FixedPathDialogs dialogs(QString::fromStdString(SampleFile(kMostGames)));
  editor::EditorDocument document;
  ui::MainForm form(dialogs, document);
  form.show();
  form.action(ui::Command::Open)->trigger();
  form.listOption(ui::MainForm::ListOption::Pictures)->setChecked(pictures);
  QCoreApplication::processEvents();
  QListView* list = form.gameList();
  QScrollBar* bar = list->verticalScrollBar();
  double longest = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (int value = 0;; value += bar->pageStep()) {
      const auto start = std::chrono::steady_clock::now();
      bar->setValue(std::min(value, bar->maximum()));
      list->viewport()->repaint();
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      longest = std::max(longest, took.count());
      ++frames;
      if (value >= bar->maximum()) break;
    }
    bar->setValue(0);
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_ScrollWholeList)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_BareWindowShown(benchmark::State& state) {
  for (auto _ : state) {
    QWidget window;
    window.resize(683, 369);
    window.show();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_BareWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainWindowShown(benchmark::State& state) {
  FixedPathDialogs dialogs(QString{});
  for (auto _ : state) {
    editor::EditorDocument document;
    ui::MainForm form(dialogs, document);
    form.show();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_MainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveSampleFiles();
  return 0;
}
