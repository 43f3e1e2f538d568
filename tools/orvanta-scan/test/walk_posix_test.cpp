// Tests of the folder walk that only POSIX has: links left alone, names that are not UTF-8, and
// a tree deeper than the descriptors the walk keeps, changed under it.
#include "walk.h"
#include "scan_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta::scan {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

TEST_F(ScanCliTest, WalkLeavesLinksToFoldersAloneAndKeepsNamesThatAreNotUtf8) {
  for (const char* name : {"b.ai", "sub/y.ai", "\xc3\xa9.ai", "\xff.eps"}) Write(name, "x");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "link-to-sub");  // not followed
  fs::create_directory_symlink(dir_, dir_ / "sub" / "loop.ai");      // not followed either
  fs::create_symlink(dir_ / "b.ai", dir_ / "link.ai");               // a link to a file counts

  std::vector<std::string> visited;
  std::vector<std::string> failures;
  WalkFolder(
      dir_.native(), [&](const FileToInspect& file) { visited.push_back(file.path); },
      [&](const std::string& folder, const std::string&) { failures.push_back(folder); });

  const std::string d = dir_.native() + "/";
  const std::vector<std::string> expected = {d + "b.ai", d + "link.ai", d + "sub/y.ai", d + "\xc3\xa9.ai",
                                             d + "\xff.eps"};
  EXPECT_EQ(visited, expected);
  EXPECT_TRUE(failures.empty());
}

// A tree 60 folders deep, more than the walk keeps open, changed while the walk is at its
// bottom: every file outside the changed part is still found, and nothing that exists is
// reported missing.
TEST_F(ScanCliTest, WalkGoesOnAfterAFolderAboveItIsMoved) {
  constexpr std::size_t kDepth = 60;
  struct Case {
    const char* what;
    std::size_t moved;                // the folder moved out of the tree, this many levels down
    std::optional<std::size_t> renamed;  // a folder further up given another name
    std::vector<std::size_t> filesFound;  // the levels whose f.ai is found, in turn
    std::vector<std::size_t> failed;      // the levels reported missing
  };
  std::vector<std::size_t> every_level, outside_renamed, inside_moved;
  for (std::size_t level = kDepth; level-- > 0;) {
    every_level.push_back(level);
    if (level >= 29) inside_moved.push_back(level);
    if (level < 10) outside_renamed.push_back(level);
  }
  std::vector<std::size_t> renamed_found = inside_moved;
  renamed_found.insert(renamed_found.end(), outside_renamed.begin(), outside_renamed.end());
  // The walk is inside the moved folder, and finishes it where it went; the folders above are
  // found again from the start. A folder renamed meanwhile is gone from where the walk found it:
  // it is reported once, and what is left of it is not walked.
  const std::vector<Case> cases = {
      {"moved away below the last folder kept open", 29, std::nullopt, every_level, {}},
      {"and a folder above it renamed", 29, 10, renamed_found, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = dir_ / "tree";
    fs::remove_all(root);
    fs::remove_all(dir_ / "moved");
    std::vector<std::string> levels;  // the path of each level, as the walk names it
    std::string path = root.native();
    for (std::size_t level = 0; level < kDepth; ++level) {
      levels.push_back(path);
      fs::create_directories(path);
      Write(fs::relative(path + "/f.ai", dir_).native(), "x");
      path += "/d";
    }
    levels.push_back(path);
    fs::create_directories(path);
    Write(fs::relative(path + "/bottom.ai", dir_).native(), "x");

    std::vector<std::string> visited;
    std::vector<std::pair<std::string, std::string>> failures;
    WalkFolder(
        root.native(),
        [&](const FileToInspect& file) {
          visited.push_back(file.path);
          if (file.path.ends_with("/bottom.ai")) {
            fs::rename(levels[c.moved], dir_ / "moved");
            if (c.renamed) fs::rename(levels[*c.renamed], levels[*c.renamed - 1] + "/e");
          }
        },
        [&](const std::string& folder, const std::string& reason) { failures.emplace_back(folder, reason); });

    std::vector<std::string> expected = {levels[kDepth] + "/bottom.ai"};
    for (const std::size_t level : c.filesFound) expected.push_back(levels[level] + "/f.ai");
    EXPECT_EQ(visited, expected);
    std::vector<std::pair<std::string, std::string>> expected_failures;
    for (const std::size_t level : c.failed) expected_failures.emplace_back(levels[level], "No such file or directory");
    EXPECT_EQ(failures, expected_failures);
  }
}

}  // namespace
}  // namespace orvanta::scan
