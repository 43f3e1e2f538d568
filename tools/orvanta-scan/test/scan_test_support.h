// What the tests of orvanta-scan's parts share: the suites' sample header and two cut short, a
// fresh folder, outputs kept in memory and a run on a command line. What each system does its own
// way is in scan_test_system.h.
#pragma once

#include "arguments.h"
#include "output.h"
#include "progress_line.h"
#include "run.h"
#include "scan_test_system.h"

#include <orvanta/test/sample_header.h>
#include <orvanta/test/temporary_folder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::scan::test_support {

using orvanta::test::kHeader;

// Line 0 only: the marker's own line runs to the end of the block.
inline const std::string kNoLineOne = "%!PS-Adobe-3.0 EPSF-3.0 and nothing more on this line";
// Lines 0 and 1 only.
inline const std::string kNoLineTwo = "%!PS-Adobe-3.0\n%%Creator: Tool 1.0\n";

// Runs each test in a fresh folder with the programs' source texts.
class ScanCliTest : public testing::Test {
 protected:
  void SetUp() override { UseSourceTexts(); }
  void TearDown() override { RestoreTexts(); }

  // Writes a file (its name's folders separated by /) and returns its path as the tool takes it.
  std::string Write(const std::string& name, const std::string& content) {
    const std::filesystem::path path = dir_ / NativeName(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return ToolPath(path);
  }

  // Returns the path of a name in the folder (its folders separated by /) as the tool takes it.
  std::string PathOf(const std::string& name) const { return ToolPath(dir_ / NativeName(name)); }

  orvanta::test::TemporaryFolder folder_{"orvanta-scan"};
  const std::filesystem::path dir_ = folder_.Path();
};

// Keeps what is written; one that is broken takes nothing and fails to flush.
class StringOutput final : public Output {
 public:
  void Write(std::string_view written) override {
    if (!broken) text += written;
  }
  bool Flush() override { return !broken; }
  bool Lost() const override { return broken; }

  std::string text;
  bool broken = false;
};

// A terminal of a chosen width that writes its line as standard error's does, and keeps whether
// one is shown.
class FakeTerminal final : public ProgressTerminal {
 public:
  FakeTerminal(Output& err, int width) : columns(width), err_(err) {}
  bool SharesOutput() override { return sharesOutput; }
  int Columns() override { return columns; }
  void Show(std::string_view line) override {
    err_.Write("\r" + std::string(line) + "\x1b[K");
    shown = true;
  }
  void Erase() override {
    err_.Write("\r\x1b[K");
    shown = false;
  }

  int columns;
  bool sharesOutput = true;
  bool shown = false;

 private:
  Output& err_;
};

struct RunOutcome {
  int status;
  std::string out, err;
};

// Runs the program's core on a command line that must parse.
inline RunOutcome RunWith(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ParseArguments(arguments);
  EXPECT_FALSE(parsed.usageError);
  StringOutput out, err;
  const int status = Run(parsed.options, out, err);
  return {status, out.text, err.text};
}

}  // namespace orvanta::scan::test_support
