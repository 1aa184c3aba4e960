// SPDX-License-Identifier: GPL-3.0-or-later
// What another program does to an opened list file behind the editor's back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "container/mdb_file.h"

namespace tessellon::testing {

// Writes game `from`'s stored picture block over game `to`'s, in place, in a
// list file of `count` games, and gives the file back its old modification
// time, as a careless tool might.
inline void CopyBlockInPlace(const std::string& path, std::size_t count, std::size_t from,
                             std::size_t to) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const auto offset = [count](std::size_t game) {
    return static_cast<off_t>(MdbFileSize(count) - kPictureBlockSize * (count - game));
  };
  std::vector<std::uint8_t> block(kPictureBlockSize);
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pread(fd, block.data(), block.size(), offset(from)), ssize_t(block.size()));
  ASSERT_EQ(::pwrite(fd, block.data(), block.size(), offset(to)), ssize_t(block.size()));
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

}  // namespace tessellon::testing
