// Tests of the folder walk on every system: its order and the names it takes, a folder it cannot
// read. What only POSIX has (links, names that are not UTF-8, the descriptors it keeps) is in
// walk_posix_test.cpp.
#include "walk.h"
#include "scan_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace orvanta::scan {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// The folder walk.

TEST_F(ScanCliTest, WalkVisitsAcceptedNamesInByteOrderDepthFirst) {
  // é and 不 sort by their UTF-8 bytes.
  for (const char* name : {"b.ai", "a.EPS", "Z.ai", "c.txt", "sub/y.ai", "sub/x.eps", "sub/deeper/w.ai", "sub.ai.bak",
                           "\xc3\xa9.ai", "\xe4\xb8\x8d.eps"}) {
    Write(name, "x");
  }
  fs::create_directory(dir_ / "dir.ai");  // a folder is walked, never inspected itself
  Write("dir.ai/in.eps", "x");

  std::vector<std::string> visited;
  std::vector<std::string> failures;
  WalkFolder(
      ToolPath(dir_), [&](const FileToInspect& file) { visited.push_back(file.path); },
      [&](const std::string& folder, const std::string&) { failures.push_back(folder); });

  const std::string d = ToolPath(dir_) + Separator(), s = Separator();
  const std::vector<std::string> expected = {
      d + "Z.ai", d + "a.EPS", d + "b.ai", d + "dir.ai" + s + "in.eps", d + "sub" + s + "deeper" + s + "w.ai",
      d + "sub" + s + "x.eps", d + "sub" + s + "y.ai", d + "\xc3\xa9.ai", d + "\xe4\xb8\x8d.eps"};
  EXPECT_EQ(visited, expected);
  EXPECT_TRUE(failures.empty());
}

TEST_F(ScanCliTest, WalkReportsAFolderItCannotRead) {
  std::vector<std::pair<std::string, std::string>> failures;
  WalkFolder(
      PathOf("missing"), [](const FileToInspect&) { ADD_FAILURE() << "visited"; },
      [&](const std::string& folder, const std::string& reason) {
        failures.emplace_back(folder, reason);
      });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, PathOf("missing"));
  EXPECT_EQ(failures[0].second, ToolReasons().missingFile);
}

}  // namespace
}  // namespace orvanta::scan
