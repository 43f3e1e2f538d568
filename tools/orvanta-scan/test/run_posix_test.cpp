// Tests of the whole run that need POSIX's own calls: a child process with a low descriptor limit,
// and the library's read seam, to slow reads down or count and cut them.
#include "exit_codes.h"
#include "run.h"
#include "escape.h"
#include "scan_test_support.h"

#include "os.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::scan {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

ssize_t SlowRead(int fd, void* buffer, std::size_t size) {
  std::this_thread::sleep_for(std::chrono::milliseconds(3));  // a file server far away
  return ::read(fd, buffer, size);
}

TEST_F(ScanCliTest, RunStaysWithinItsDescriptorsAtAnyJobsAndReadSpeed) {
  // Many folders of a few files each: with slow reads the walk runs far ahead of the threads,
  // and every file in flight may keep its folder open.
  constexpr int kFolders = 150, kFilesEach = 3;
  for (int f = 0; f < kFolders; ++f) {
    for (int i = 0; i < kFilesEach; ++i) {
      Write("tree/" + std::to_string(f) + "/" + std::to_string(i) + ".ai", "%!" + kHeader);
    }
  }
  const std::string tree = (dir_ / "tree").native();
  for (const char* jobs : {"64", "200"}) {
    // In a child process, whose limit and read seam are its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit low{128, 128};
      ::setrlimit(RLIMIT_NOFILE, &low);
      os::Calls().read = SlowRead;
      const RunOutcome run = RunWith({"-q", "-r", "-j", jobs, tree});
      const long lines = std::count(run.out.begin(), run.out.end(), '\n');
      if (run.status != kExitInspected || lines != kFolders * kFilesEach || !run.err.empty()) {
        std::fprintf(stderr, "-j %s: status %d, %ld lines of %d, errors:\n%.2000s\n", jobs, run.status, lines,
                     kFolders * kFilesEach, run.err.c_str());
        std::_Exit(1);
      }
      std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "-j " << jobs << ", status " << status;
  }
}

// What the library's reads delivered.
std::size_t g_bytes_read = 0;
ssize_t CountingRead(int fd, void* buffer, std::size_t size) {
  const ssize_t got = ::read(fd, buffer, size);
  if (got > 0) g_bytes_read += static_cast<std::size_t>(got);
  return got;
}

TEST_F(ScanCliTest, FastStopsReadingAfterTheHeaderAndSoMissesDamageAfterIt) {
  const os::SystemCalls saved = os::Calls();
  const std::string good = Write("big.ai", "%!" + kHeader + std::string(std::size_t{4} << 20, 'x'));
  const std::string line = Escaped(good) + "\tAdobe Illustrator(R) 24.0\t24.1.2\n";
  os::Calls().read = CountingRead;
  g_bytes_read = 0;
  const RunOutcome whole = RunWith({good});
  EXPECT_EQ(g_bytes_read, fs::file_size(good));
  g_bytes_read = 0;
  const RunOutcome fast = RunWith({"--fast", good});
  EXPECT_LT(g_bytes_read, std::size_t{1} << 20);
  EXPECT_GT(g_bytes_read, 0u);
  EXPECT_EQ(fast.out, whole.out);
  EXPECT_EQ(whole.out, line);

  // The file ends 100 bytes before its size: a read error, unless reading stopped at the header.
  os::Calls().fstat = [](int fd, struct stat* info) {
    const int result = ::fstat(fd, info);
    info->st_size += 100;
    return result;
  };
  const RunOutcome damaged = RunWith({good});
  EXPECT_EQ(damaged.status, kExitSomeFailed);
  EXPECT_EQ(damaged.err, Escaped(good) + ": ストリームからの読み取りエラー\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--fast", good}, {"--fast", "-r", "-j", "2", dir_.native()}}) {
    const RunOutcome unnoticed = RunWith(arguments);
    EXPECT_EQ(unnoticed.status, kExitInspected) << unnoticed.err;
    EXPECT_EQ(unnoticed.out, line);
  }
  os::Calls() = saved;
}

}  // namespace
}  // namespace orvanta::scan
