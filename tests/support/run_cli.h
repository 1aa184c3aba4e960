// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the tessellon-cli that the build made and captures its exit status
// and output.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tessellon::testing {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// `launcher` runs before the program (such as setpriv to run it as another user).
inline CliRun RunCli(const std::vector<std::string>& args,
                     const std::vector<std::string>& launcher = {}) {
  TempDir scratch;
  const std::string errPath = scratch.File("stderr");
  std::string command;
  for (const auto& word : launcher) command += ShellQuote(word) + " ";
  command += ShellQuote(TESSELLON_CLI_PATH);
  for (const auto& arg : args) {
    command += ' ';
    command += ShellQuote(arg);
  }
  command += " 2>" + ShellQuote(errPath) + " </dev/null";
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.out.append(buffer.data(), got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto err = ReadBytes(errPath);
  run.err.assign(err.begin(), err.end());
  return run;
}

}  // namespace tessellon::testing
