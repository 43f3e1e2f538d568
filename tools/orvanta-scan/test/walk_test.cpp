// Tests of the folder walk: its order, the links it leaves alone, a folder it cannot read.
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
  for (const char* name : {"b.ai", "a.EPS", "Z.ai", "c.txt", "sub/y.ai", "sub/x.eps",
                           "sub/deeper/w.ai", "sub.ai.bak", "\xc3\xa9.ai", "\xff.eps"}) {
    Write(name, "x");
  }
  fs::create_directory(dir_ / "dir.ai");  // a folder is walked, never inspected itself
  Write("dir.ai/in.eps", "x");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "link-to-sub");  // not followed
  fs::create_directory_symlink(dir_, dir_ / "sub" / "loop.ai");      // not followed either
  fs::create_symlink(dir_ / "b.ai", dir_ / "link.ai");               // a link to a file counts

  std::vector<std::string> visited;
  std::vector<std::string> failures;
  WalkFolder(
      dir_.native(), [&](const FileToInspect& file) { visited.push_back(file.path); },
      [&](const std::string& folder, const std::string&) { failures.push_back(folder); });

  const std::string d = dir_.native() + "/";
  const std::vector<std::string> expected = {
      d + "Z.ai", d + "a.EPS", d + "b.ai", d + "dir.ai/in.eps", d + "link.ai",
      d + "sub/deeper/w.ai", d + "sub/x.eps", d + "sub/y.ai", d + "\xc3\xa9.ai", d + "\xff.eps"};
  EXPECT_EQ(visited, expected);
  EXPECT_TRUE(failures.empty());
}

TEST_F(ScanCliTest, WalkReportsAFolderItCannotRead) {
  std::vector<std::pair<std::string, std::string>> failures;
  WalkFolder(
      (dir_ / "missing").native(), [](const FileToInspect&) { ADD_FAILURE() << "visited"; },
      [&](const std::string& folder, const std::string& reason) {
        failures.emplace_back(folder, reason);
      });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, (dir_ / "missing").native());
  EXPECT_EQ(failures[0].second, "No such file or directory");
}

}  // namespace
}  // namespace orvanta::scan
