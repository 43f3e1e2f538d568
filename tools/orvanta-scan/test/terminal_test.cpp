// Tests of what the progress line asks of standard error's terminal and of standard output, with
// each stream sent to a file or a pipe by the test: no terminal, no width, a pipe only for a pipe.
#include "scan_test_system.h"
#include "terminal.h"
#include "terminal_system.h"

#include <gtest/gtest.h>

namespace orvanta::scan {
namespace {

using test_support::RedirectedStream;

TEST(Terminal, NoneWhereStandardErrorIsAFileOrAPipe) {
  for (const RedirectedStream::To to : {RedirectedStream::To::kFile, RedirectedStream::To::kPipe}) {
    bool terminal = true;
    int columns = -1;
    {
      const RedirectedStream err(2, to);
      terminal = ErrorIsTerminal();
      columns = ErrorColumns();
    }
    EXPECT_FALSE(terminal) << (to == RedirectedStream::To::kPipe ? "pipe" : "file");
    EXPECT_EQ(columns, 0) << (to == RedirectedStream::To::kPipe ? "pipe" : "file");
  }
}

TEST(Terminal, StandardOutputIsAPipeOnlyWhenItIsOne) {
  bool pipe = false, pipe_terminal = true, file_pipe = true;
  {
    const RedirectedStream out(1, RedirectedStream::To::kPipe);
    pipe = OutputIsPipe();
    pipe_terminal = OutputIsTerminal();
  }
  {
    const RedirectedStream out(1, RedirectedStream::To::kFile);
    file_pipe = OutputIsPipe();
  }
  EXPECT_TRUE(pipe);
  EXPECT_FALSE(pipe_terminal);
  EXPECT_FALSE(file_pipe);
}

}  // namespace
}  // namespace orvanta::scan
