// SPDX-License-Identifier: GPL-3.0-or-later
// A FAT image mounted through FUSE, as a card reader's file system that keeps
// no permission bits and whose times a write in place leaves as they were.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace tessellon::testing {

inline bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool HaveProgram(const std::string& name) {
  return Run("PATH=$PATH:/usr/sbin:/sbin command -v " + ShellQuote(name));
}

inline bool IsMounted(const std::string& folder) {
  std::ifstream mounts("/proc/mounts");
  std::string device, point, rest;
  while (mounts >> device >> point && std::getline(mounts, rest)) {
    if (point == folder) return true;
  }
  return false;
}

// A FAT image mounted through FUSE for the life of the object. The FUSE
// server runs in the foreground as our child, so that after the unmount we
// can wait until it has written everything back to the image.
class FatCard {
 public:
  FatCard(const TempDir& dir, bool readOnly) : mount_(dir.File("card")) {
    const std::string image = dir.File("card.img");
    std::filesystem::create_directory(mount_);
    if (!std::filesystem::exists(image) &&
        (!Run("truncate -s 8M " + ShellQuote(image)) ||
         !Run("PATH=$PATH:/usr/sbin:/sbin mkfs.vfat " + ShellQuote(image)))) {
      problem_ = "mkfs.vfat failed";
      return;
    }
    server_ = fork();
    if (server_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execlp("fusefat", "fusefat", "-f", "-o", readOnly ? "ro" : "rw+", image.c_str(),
             mount_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !IsMounted(mount_); ++i) usleep(50000);
    if (!IsMounted(mount_)) problem_ = "fusefat cannot mount the image here";
  }
  ~FatCard() {
    if (server_ <= 0) return;
    if (IsMounted(mount_)) Run("fusermount -u " + ShellQuote(mount_));
    int status = 0;
    waitpid(server_, &status, 0);
  }
  FatCard(const FatCard&) = delete;
  FatCard& operator=(const FatCard&) = delete;

  const std::string& Problem() const { return problem_; }
  // Unmounts the card now, as a user does before taking it out: false when
  // the system refuses (a file on it still open, say).
  bool Unmount() { return Run("fusermount -u " + ShellQuote(mount_)); }
  std::string File(const std::string& name) const { return mount_ + "/" + name; }

 private:
  std::string mount_;
  std::string problem_;
  pid_t server_ = -1;
};

// Why a FUSE file system cannot be mounted here, or "" when it can.
inline std::string FuseUnusable() {
  const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::string("/dev/fuse is not usable: ") + std::strerror(errno);
  close(fd);
  for (const char* program : {"fusefat", "mkfs.vfat", "fusermount"}) {
    if (!HaveProgram(program))
      return std::string(program) + " is not installed (scripts/install-deps.sh)";
  }
  return {};
}

}  // namespace tessellon::testing
