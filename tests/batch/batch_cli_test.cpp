// SPDX-License-Identifier: GPL-3.0-or-later
// The batch commands of tessellon-cli, run as a user runs them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "batch_fixtures.h"
#include "container/mdb_file.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

namespace fs = std::filesystem;
using testing::PatternPicture;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;
using testing::WritePicture;

// Runs the import and export commands on a list in a temporary directory and checks exit status,
// both output streams and the files left behind. SetUp makes an empty list with `new` and an empty
// `in` folder; a test then fills the folder or the list, runs a command and compares. Where
// nothing may change, the list's bytes are read before the run and compared after it. Status 0
// stands for success, even with entries passed over, 1 for a failed run and 2 for bad usage.
class BatchCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunCli({"new", list_}).status, 0);
    fs::create_directory(dir_.Path() / "in");
  }
  std::string In(const std::string& name) const { return dir_.File("in/" + name); }

  TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in order of
  // declaration.
  const std::string list_ = dir_.File("MDB.DAT");
};

// Another program keeps writing into the list while an import runs: the
// import saves nothing and says so, with a failing status.
TEST_F(BatchCli, AnImportWhoseListChangedMeanwhileSavesNothingAndFails) {
  ASSERT_EQ(RunCli({"add", list_, "Alpha"}).status, 0);
  ASSERT_EQ(RunCli({"add", list_, "Beta"}).status, 0);
  // Enough files to keep the import busy while the loop below writes into the list many times.
  for (int i = 0; i < 300; ++i) {
    WritePicture(In("p" + std::to_string(i) + ".png"), PatternPicture(120, 112, i),
                 PictureFormat::Png);
  }
  const auto stored = ReadBytes(list_);
  // The other program swaps the two stored entries back and forth in place.
  const std::vector<unsigned char> first(stored.begin() + kHeaderSize,
                                         stored.begin() + kHeaderSize + kEntrySize);
  const std::vector<unsigned char> second(stored.begin() + kHeaderSize + kEntrySize,
                                          stored.begin() + kHeaderSize + 2 * kEntrySize);
  // Set by the import's thread and polled by this one, hence atomic. `run` needs no such care, as
  // it is read only after the join.
  std::atomic<bool> done = false;
  testing::CliRun run;
  std::thread import([&] {
    run = RunCli({"import-pictures", list_, dir_.File("in")});
    done = true;
  });
  const int fd = ::open(list_.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Only the first entry's place is written, in turn with Alpha's own bytes and with Beta's. The
  // first write therefore changes nothing; the second one does. The file keeps its length
  // throughout.
  for (bool flip = false; !done; flip = !flip) {
    ASSERT_EQ(::pwrite(fd, (flip ? second : first).data(), kEntrySize, kHeaderSize),
              static_cast<ssize_t>(kEntrySize));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  import.join();
  ::close(fd);

  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.out.find("added"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("nothing was saved"), std::string::npos) << run.err;
  // Only the size is compared, since the first entry's content depends on which write came last.
  // Two games are Alpha and Beta, without any of the 300 pictures.
  EXPECT_EQ(ReadBytes(list_).size(), MdbFileSize(2)) << "no game was added";
}

TEST_F(BatchCli, ImportPicturesSavesAndSummarises) {
  WritePicture(In("one.png"), PatternPicture(200, 200, 1), PictureFormat::Png);
  // 100 pixels wide is under the 120 needed, though the height of 200 would do; one.png passes on
  // both sides.
  WritePicture(In("two.bmp"), PatternPicture(100, 200, 2), PictureFormat::Bmp);

  const auto run = RunCli({"import-pictures", list_, dir_.File("in"), "--verbose"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "import-pictures: 1 game added, 1 entry passed over\n");
  EXPECT_EQ(run.err, "passed over two.bmp: picture too small (100 x 200, smaller than 120 x 112)\n")
      << "what was passed over, and no progress bar when standard error is not a terminal";
  EXPECT_EQ(RunCli({"list", list_}).out, "0\tone\n");

  // The same folder again: the picture is added a second time under the same name, so an import
  // neither replaces nor skips a game that is already there.
  const auto quiet = RunCli({"import-pictures", list_, dir_.File("in")});
  EXPECT_EQ(quiet.out, "import-pictures: 1 game added, 1 entry passed over\n");
  EXPECT_NE(quiet.err.find("passed over two.bmp"), std::string::npos)
      << "told without --verbose too";
  EXPECT_EQ(RunCli({"list", list_}).out, "0\tone\n1\tone\n");
}

// An upper-case extension is no failure: the file is named on standard error and counted, and the
// status stays 0.
TEST_F(BatchCli, UpperCaseExtensionsAreToldAsPassedOver) {
  WritePicture(In("one.png"), PatternPicture(120, 112, 1), PictureFormat::Png);
  WritePicture(In("UPPER.PNG"), PatternPicture(120, 112, 2), PictureFormat::Png);
  const auto run = RunCli({"import-pictures", list_, dir_.File("in")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "import-pictures: 1 game added, 1 entry passed over\n");
  EXPECT_EQ(run.err, "passed over UPPER.PNG: upper-case extension\n");
}

TEST_F(BatchCli, PassedOverNamesReachTheTerminalEscapedAndSaidOnce) {
  // A plain open of a FIFO for reading waits for a writer, and none ever comes here, so the import
  // has to recognise the pipe by its file type or it could hang.
  ASSERT_EQ(mkfifo(In("pipe.png").c_str(), 0600), 0);
  WriteBytes(In("\xE2\x80\xAEgnp.exe.png"), {'x'});  // U+202E would show it reversed
  WriteBytes(In("bad\xFF.png"), {'x'});
  const auto run = RunCli({"import-pictures", list_, dir_.File("in")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("passed over pipe.png: not a regular file (a FIFO)\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("passed over \\u202egnp.exe.png: cannot be loaded"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("passed over bad\\xff.png: cannot be loaded"), std::string::npos)
      << run.err;
  // The raw bytes must not appear anywhere in the output, not just be missing from the expected
  // lines.
  EXPECT_EQ(run.err.find("\xE2\x80\xAE"), std::string::npos);
  EXPECT_EQ(run.err.find("\xFF"), std::string::npos);
}

// Runs the CLI with a terminal as its standard streams and returns what the
// terminal showed.
std::string RunCliOnTerminal(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(TESSELLON_CLI_PATH)};
  // Only pointers are stored, so `args` must outlive the execv call. The null pushed after them
  // marks the end of the list for execv.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int terminal = -1;
  // The child gets the new terminal as its standard input, output and error; the parent reads what
  // is shown through `terminal`.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves at once, without running the exit handlers or
    // flushing the buffers the child copied from the test process.
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  // On Linux the read fails with EIO, rather than returning 0, once the child's side is closed;
  // the test for more than 0 ends the loop in both cases.
  for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
  close(terminal);
  int status = 0;
  // Reaps the child so that no zombie stays behind; its status is not passed on to the caller.
  waitpid(child, &status, 0);
  return shown;
}

TEST_F(BatchCli, ShowsAProgressBarOnlyOnATerminal) {
  WritePicture(In("a.png"), PatternPicture(120, 112, 1), PictureFormat::Png);
  WritePicture(In("b.png"), PatternPicture(120, 112, 2), PictureFormat::Png);
  // With two pictures the bar must pass through 1/2, which is 50%, before 2/2. The carriage return
  // before the bracket redraws it on the same line.
  const std::string shown = RunCliOnTerminal({"import-pictures", list_, dir_.File("in")});
  EXPECT_NE(shown.find("\r["), std::string::npos) << shown;
  EXPECT_NE(shown.find(" 50%  1/2"), std::string::npos) << shown;
  EXPECT_NE(shown.find("100%  2/2"), std::string::npos) << shown;
  EXPECT_NE(shown.find("import-pictures: 2 games added, 0 entries passed over"), std::string::npos)
      << shown;
}

TEST_F(BatchCli, ImportRomsWritesToOutAndLeavesFileAlone) {
  // The files are empty, so names alone decide here. notes.txt is neither reported nor counted,
  // which is why the summary says 2 passed over and not 3.
  for (const char* name : {"alpha.bin", "Beta.BIN", "notes.txt"}) WriteBytes(In(name), {});
  // One character over the limit of 55, not counting the extension.
  WriteBytes(In(std::string(56, 'z') + ".gen"), {});
  const auto before = ReadBytes(list_);

  const auto run =
      RunCli({"import-roms", list_, dir_.File("in"), "-o", dir_.File("OUT.DAT"), "--verbose"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "passed over " + std::string(56, 'z') +
                         ".gen: name too long (more than 55 characters)\n"
                         "passed over Beta.BIN: upper-case extension\n"
                         "import-roms: 1 game added, 2 entries passed over\n");
  EXPECT_EQ(RunCli({"list", dir_.File("OUT.DAT")}).out, "0\talpha\n");
  EXPECT_EQ(ReadBytes(list_), before);
}

TEST_F(BatchCli, ImportsFromFoldersThatCannotBeReadFailAndChangeNothing) {
  WriteBytes(dir_.File("plain"), {1});
  const auto before = ReadBytes(list_);
  for (const char* command : {"import-pictures", "import-roms"}) {
    // One path does not exist and the other is a file, not a folder; both must give the same
    // message and leave the list as it was.
    for (const std::string& folder : {dir_.File("missing"), dir_.File("plain")}) {
      const auto run = RunCli({command, list_, folder});
      EXPECT_EQ(run.status, 1) << command << " " << folder;
      EXPECT_NE(run.err.find("cannot read the folder"), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(ReadBytes(list_), before);
    }
  }
}

TEST_F(BatchCli, ExportHtmlWritesPageAndPictures) {
  ASSERT_EQ(RunCli({"add", list_, "Alpha", "Beta"}).status, 0);
  const auto run = RunCli({"export-html", list_, dir_.File("site/index.html")});
  EXPECT_EQ(run.status, 1) << "the page's folder does not exist";
  EXPECT_NE(run.err.find("export failed"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir_.Path() / "site"));

  // Only `site` is made here; the `images` folder inside it has to come from the export itself.
  fs::create_directory(dir_.Path() / "site");
  const auto ok = RunCli({"export-html", list_, dir_.File("site/index.html")});
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "export-html: 1 page and 2 pictures written, 0 games passed over\n");
  EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "site/images/Alpha.png"));
  EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "site/images/Beta.png"));
  EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "site/index.html"));
}

TEST_F(BatchCli, ExportTellsWhichGamesItPassedOverOnStandardError) {
  GameLibrary library;
  // The slash cannot be in a file name, and ESC [2J would clear a terminal if printed raw, so the
  // message must show it as the text \x1b.
  library.Games.push_back(testing::MakeGame("a/b\x1b[2J", 1));
  library.Games.push_back(testing::MakeGame("ok", 2));
  ASSERT_TRUE(WriteMdbFile(library, list_, {.keepOriginal = false}).Ok());
  const auto run = RunCli({"export-html", list_, dir_.File("index.html")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "export-html: 1 page and 1 picture written, 1 game passed over\n");
  EXPECT_EQ(run.err,
            "passed over game 0 (a/b\\x1b[2J): name holds a character that cannot be in a file "
            "name\n");
}

// An empty list counts as success, but not even a page without games is written.
TEST_F(BatchCli, ExportOfAnEmptyListWritesNothing) {
  const auto run = RunCli({"export-html", list_, dir_.File("index.html")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "export-html: the list has no games; nothing written\n");
  EXPECT_FALSE(fs::exists(dir_.File("index.html")));
}

TEST_F(BatchCli, BadUsageIsRefused) {
  // A missing folder, one argument too many and a missing page path, in that order.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import-pictures", list_},
        std::vector<std::string>{"import-roms", list_, "a", "b"},
        std::vector<std::string>{"export-html", list_}}) {
    EXPECT_EQ(RunCli(args).status, 2) << args[0];
  }
}

}  // namespace
}  // namespace tessellon
