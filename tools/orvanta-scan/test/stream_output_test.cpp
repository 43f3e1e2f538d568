// Tests of the standard streams as the program's output, on a file instead of a console: every
// byte handed on as written, a character cut between two writes whole, a stream that takes
// nothing lost with the system's reason.
#include "stream_output.h"

#include <orvanta/test/temporary_folder.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvanta::scan {
namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  return read.str();
}

TEST(StreamOutput, HandsOnEveryByteAsWritten) {
  const orvanta::test::TemporaryFolder folder("orvanta-stream");
  const std::filesystem::path path = folder.Path() / "out.txt";
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // A line feed stays one byte, a character may end in the next write, a line may be longer
  // than any buffer.
  const std::string long_line(100000, 'l');
  {
    StreamOutput out(file);
    for (const std::string piece : {"a\tb\n", "caf\xC3", "\xA9 \xE4\xB8", "\x8D\n", "no line end yet"}) out.Write(piece);
    out.Write(long_line + "\n");
    EXPECT_TRUE(out.Flush());
    EXPECT_FALSE(out.Lost());
    EXPECT_EQ(out.FailureReason(), "");
  }
  std::fclose(file);
  EXPECT_EQ(Contents(path), "a\tb\ncaf\xC3\xA9 \xE4\xB8\x8D\nno line end yet" + long_line + "\n");
}

TEST(StreamOutput, AStreamThatTakesNothingIsLostWithTheSystemsReason) {
  const orvanta::test::TemporaryFolder folder("orvanta-stream");
  const std::filesystem::path path = folder.Write("in.txt", "");
  std::FILE* file = std::fopen(path.string().c_str(), "rb");  // open for reading only
  ASSERT_NE(file, nullptr);
  {
    StreamOutput out(file);
    out.Write("a line\n");
    EXPECT_FALSE(out.Flush());
    EXPECT_TRUE(out.Lost());
    EXPECT_EQ(out.FailureReason(), SystemErrorText(EBADF));
    EXPECT_NE(out.FailureReason(), "");
  }
  std::fclose(file);
  EXPECT_EQ(Contents(path), "");
}

}  // namespace
}  // namespace orvanta::scan
