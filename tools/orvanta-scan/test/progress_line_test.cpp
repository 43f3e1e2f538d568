// Tests of the progress line: its wording, its cut to the terminal's width, and its clearing.
#include "progress_line.h"
#include "scan_test_support.h"

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace orvanta::scan {
namespace {

using namespace test_support;
using test::CaseName;

struct CutCase {
  std::string name;
  std::string text;
  std::size_t columns;
  std::string cut;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutToColumnsTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutToColumnsTest, KeepsWhatFits) {
  EXPECT_EQ(CutToColumns(GetParam().text, GetParam().columns), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutToColumnsTest,
    testing::Values(CutCase{"ShortStays", "12 files done", 24, "12 files done"},
                    CutCase{"ExactFit", "abcde", 5, "abcde"},
                    CutCase{"Cut", "12 files done, 40 found so far, 300/s", 24, "12 files done, 40 found "},
                    CutCase{"NoColumns", "abc", 0, ""},
                    // Wide characters take two columns and are never split.
                    CutCase{"WideFits", "12 件完了", 9, "12 件完了"},
                    CutCase{"WideNotHalved", "12 件完了", 8, "12 件完"},
                    CutCase{"WideAtTheEdge", "件完了", 5, "件完"},
                    CutCase{"AccentedIsNarrow", "été", 2, "ét"},
                    CutCase{"FullWidthDigits", "１２３", 4, "１２"}),
    CaseName());

TEST(ProgressLine, FitsTheTerminalAsItIsAtEachDraw) {
  StringOutput err;
  FakeTerminal terminal(err, 25);
  ProgressLine line(&terminal);
  for (int i = 0; i < 123; ++i) line.Found();
  line.Done();
  EXPECT_EQ(err.text, "\r1 file done, 123 found s\x1b[K");  // 24 columns, the last left free
  EXPECT_TRUE(terminal.shown);
  line.Clear();
  EXPECT_EQ(err.text, "\r1 file done, 123 found s\x1b[K\r\x1b[K");
  EXPECT_FALSE(terminal.shown);

  // Narrower, then wider: a cleared line is drawn again at once, at the width of the moment.
  err.text.clear();
  terminal.columns = 8;
  line.Done();
  EXPECT_EQ(err.text, "\r2 files\x1b[K");
  line.Clear();
  err.text.clear();
  terminal.columns = 80;
  line.Done();
  EXPECT_EQ(err.text, "\r3 files done, 123 found so far\x1b[K");

  // A terminal that cannot tell its width gets the whole line.
  line.Clear();
  err.text.clear();
  terminal.columns = 0;
  line.Done();
  EXPECT_EQ(err.text, "\r4 files done, 123 found so far\x1b[K");
}

TEST(ProgressLine, DrawsNothingWithoutATerminal) {
  // Nothing reaches the program's own streams either, however many files are done.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ProgressLine line(nullptr);
  for (int i = 0; i < 3; ++i) {
    line.Found();
    line.Done();
  }
  line.Clear();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace orvanta::scan
