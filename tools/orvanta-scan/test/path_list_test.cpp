// Tests of the lists --files-from reads: how they split into paths, and the run over them.
#include "escape.h"
#include "exit_codes.h"
#include "path_list.h"
#include "scan_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace orvanta::scan {
namespace {

using namespace test_support;
using namespace std::string_literals;

// Delivers a text in pieces of a chosen size, then fails when asked to.
class PiecesInput final : public Input {
 public:
  PiecesInput(std::string text, std::size_t piece, bool fails = false)
      : text_(std::move(text)), piece_(piece), fails_(fails) {}
  std::size_t Read(std::byte* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, piece_, text_.size() - at_});
    if (n == 0 && fails_) throw InputError{"Input/output error"};
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t piece_, at_ = 0;
  bool fails_;
};

std::vector<std::string> Split(const std::string& text, char separator, std::size_t piece) {
  PiecesInput input(text, piece);
  PathList list(input, separator);
  std::vector<std::string> paths;
  while (std::optional<std::string> path = list.Next()) paths.push_back(*path);
  return paths;
}

TEST(PathList, SplitsAtTheSeparatorWhateverThePieces) {
  const std::string long_name(200000, 'n');  // longer than the list's own buffer
  struct Case {
    std::string text;
    char separator;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"a.ai\nb.eps\n", '\n', {"a.ai", "b.eps"}},
      {"a.ai\nb.eps", '\n', {"a.ai", "b.eps"}},           // the last line needs no line feed
      {"\n\na.ai\n\n\nb.eps\n\n", '\n', {"a.ai", "b.eps"}},  // empty lines name nothing
      {"a.ai\r\n", '\n', {"a.ai\r"}},                     // a carriage return is a name's byte
      {"new\nline.ai\0tab\there.eps\0"s, '\0', {"new\nline.ai", "tab\there.eps"}},
      {"\0\xff\xfe.ai\0\0"s, '\0', {"\xff\xfe.ai"}},
      {"a.ai\nb\0"s, '\0', {"a.ai\nb"}},
      {"", '\n', {}},
      {"\n\n", '\n', {}},
      {long_name + "\nz.ai", '\n', {long_name, "z.ai"}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, c.text.size() + 1}) {
      EXPECT_EQ(Split(c.text, c.separator, piece), c.paths)
          << "list of " << c.text.size() << " bytes in pieces of " << piece;
    }
  }
}

TEST(PathList, AReadFailureComesAfterThePathsBeforeIt) {
  PiecesInput input("a.ai\nb.a", 100, true);
  PathList list(input, '\n');
  EXPECT_EQ(list.Next(), "a.ai");
  EXPECT_THROW(list.Next(), InputError);
}

TEST_F(ScanCliTest, AListGivesWhatTheSamePathsAsArgumentsGive) {
  const std::string good = Write("good.ai", "%!" + kHeader);
  const std::string odd = Write("new\nline.eps", "%!" + kHeader);
  const std::string plain = Write("plain.eps", std::string(100, 'p'));
  const std::string two = Write("two.eps", kNoLineTwo);
  const std::vector<std::string> paths{two, "notes.txt", good, odd, plain, good};
  std::string lines, nul_ended;
  for (const std::string& path : paths) {
    if (path != odd) lines += path + "\n";
    nul_ended += path + '\0';
  }
  Write("list", lines);
  Write("list0", nul_ended);

  std::vector<std::string> without_odd = paths;
  std::erase(without_odd, odd);
  for (const bool json : {false, true}) {
    std::vector<std::string> flags;
    if (json) flags.push_back("--json");
    auto with = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.begin(), flags.begin(), flags.end());
      return RunWith(arguments);
    };
    const RunOutcome by_arguments = with(paths);
    const RunOutcome by_nul_list = with({"--files-from", PathOf("list0"), "-0"});
    EXPECT_EQ(by_nul_list.out, by_arguments.out);
    EXPECT_EQ(by_nul_list.err, by_arguments.err);
    EXPECT_EQ(by_nul_list.status, by_arguments.status);

    const RunOutcome lines_by_arguments = with(without_odd);
    const RunOutcome by_lines = with({"--files-from=" + PathOf("list")});
    EXPECT_EQ(by_lines.out, lines_by_arguments.out);
    EXPECT_EQ(by_lines.err, lines_by_arguments.err);
    EXPECT_EQ(by_lines.status, kExitSomeFailed);
  }
  // The arguments' paths come first, then the list's.
  Write("short", two + "\n");
  const RunOutcome both = RunWith({good, "--files-from", PathOf("short"), plain});
  EXPECT_EQ(both.out, RunWith({good, plain, two}).out);
}

TEST_F(ScanCliTest, AListThatCannotBeReadFailsTheRun) {
  const std::string good = Write("good.ai", "%!" + kHeader);
  const RunOutcome missing = RunWith({good, "--files-from", PathOf("missing")});
  EXPECT_EQ(missing.status, kExitSomeFailed);
  EXPECT_EQ(missing.out, good + "\tAdobe Illustrator(R) 24.0\t24.1.2\n");
  EXPECT_EQ(missing.err, "orvanta-scan: the list of paths " + Escaped(PathOf("missing")) +
                             " cannot be read: " + ToolReasons().missingFile + "\n");
  // A folder opens but cannot be read as a list.
  const RunOutcome folder = RunWith({"--files-from", ToolPath(dir_)});
  EXPECT_EQ(folder.status, kExitSomeFailed);
  EXPECT_EQ(folder.err, "orvanta-scan: the list of paths " + Escaped(ToolPath(dir_)) + " cannot be read: " +
                            ToolReasons().folderAsList + "\n");
}

TEST_F(ScanCliTest, AListedFolderIsWalkedWithR) {
  Write("art/b.eps", std::string(50, 'q'));
  Write("art/a.ai", "%!" + kHeader);
  Write("list", PathOf("art") + "\n");
  const std::string list = PathOf("list");
  EXPECT_EQ(RunWith({"-r", "--files-from", list}).out, RunWith({"-r", PathOf("art")}).out);
  EXPECT_EQ(RunWith({"-r", "-j", "3", "--files-from", list}).out, RunWith({"-r", PathOf("art")}).out);
}

}  // namespace
}  // namespace orvanta::scan
