// orvanta-scan's run with every allocation failing in turn, in a fresh process each time: each
// file gets its own line or the out-of-memory line, the others still get theirs, nothing aborts.
#include "failing_allocator.h"
#include "exit_codes.h"
#include "output_lines.h"
#include "run.h"

#include <orvanta/header.h>

#include <orvanta/test/temporary_folder.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvanta::scan {
namespace {

namespace fs = std::filesystem;
namespace allocation = test::allocation;

// Output into fixed storage: writing to it never allocates. Text beyond the storage is lost, and
// the output then fails.
class FixedOutput final : public Output {
 public:
  void Write(std::string_view text) override {
    const std::size_t n = std::min(text.size(), storage_.size() - size_);
    std::memcpy(storage_.data() + size_, text.data(), n);
    size_ += n;
    full_ = full_ || n < text.size();
  }
  bool Flush() override { return !full_; }
  std::string_view Text() const { return {storage_.data(), size_}; }

 private:
  std::array<char, 8192> storage_{};
  std::size_t size_ = 0;
  bool full_ = false;
};

// What a child's run gave; plain bytes, so that it can travel through a pipe.
struct Report {
  int status = -1;
  bool refused = false;
  char out[8192] = {};
  char err[8192] = {};
};

struct RunResult : Report {
  std::string died;  // how the child ended, when it did not report
};

void Copy(char (&to)[8192], std::string_view from) {
  const std::size_t n = std::min(from.size(), sizeof to - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// Runs orvanta-scan's core on `options` in a child process, the nth allocation (and with
// `andAfter` every later one) failing, the C library's allocations too; n = 0 fails none. With
// `later`, the same run has gone once before in that process.
RunResult RunInChild(const Options& options, std::size_t n, bool andAfter, bool later) {
  int channel[2];
  if (::pipe(channel) != 0) std::abort();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    static FixedOutput out, err;
    static Report result;
    if (later) {
      static FixedOutput scratch;
      Run(options, scratch, scratch);
    }
    if (n != 0) allocation::FailAt(n, andAfter, allocation::CoversC());
    result.status = Run(options, out, err);
    result.refused = allocation::Refused();
    allocation::Disarm();
    Copy(result.out, out.Text());
    Copy(result.err, err.Text());
    const bool written = ::write(channel[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    _exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  RunResult result;
  Report& report = result;
  std::size_t got = 0;
  for (ssize_t r; got < sizeof report &&
                  (r = ::read(channel[0], reinterpret_cast<char*>(&report) + got, sizeof report - got)) > 0;) {
    got += static_cast<std::size_t>(r);
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (got != sizeof report || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result = RunResult{};
    result.refused = true;
    result.died = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "no report";
  }
  return result;
}

std::deque<std::string> Lines(std::string_view text) {
  std::deque<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ScanAllocationTest : public testing::TestWithParam<bool> {
 protected:
  test::TemporaryFolder folder_{"orvanta-scan-allocation"};
  const fs::path dir_ = folder_.Path();
};

TEST_P(ScanAllocationTest, EachFileGetsItsLineOrTheOutOfMemoryLine) {
  const bool json = GetParam();
  std::ofstream(dir_ / "good.ai", std::ios::binary)
      << "%!PS-Adobe-3.0\n%%Creator: \xe4\xbd\x9c\xe5\x9b\xb3 2.0\n%%AI8_CreatorVersion: 2.0\n";
  std::ofstream(dir_ / "plain.eps", std::ios::binary) << "no header";
  Options options;
  options.json = json;
  options.paths = {(dir_ / "good.ai").native(), "notes.txt", (dir_ / "gone\x1b.ai").native(),
                   (dir_ / "plain.eps").native()};

  // Without failures: each path's line, and on which stream it goes.
  const RunResult reference = RunInChild(options, 0, false, false);
  ASSERT_EQ(reference.died, "");
  std::deque<std::string> reference_out = Lines(reference.out), reference_err = Lines(reference.err);
  ASSERT_EQ(reference_out.size() + reference_err.size(), options.paths.size());
  struct Expected {
    std::string line, noMemory;
    bool onOut;
  };
  std::vector<Expected> expected;
  for (const std::string& path : options.paths) {
    Expected e;
    FileResult result;
    result.path = path;
    result.error = EOutOfMemory().Message();
    result.errorKind = ErrorKind::kOutOfMemory;
    e.noMemory = json ? JsonLine(result) : *ErrorLine(result);
    e.noMemory.pop_back();
    const bool refused = path == "notes.txt";
    const bool failed = refused || path.find("gone") != std::string::npos;
    e.onOut = json || !failed;
    std::deque<std::string>& from = e.onOut ? reference_out : reference_err;
    e.line = from.front();
    from.pop_front();
    expected.push_back(e);
  }

  const std::string fixed = std::string("orvanta-scan: ") + EOutOfMemory().what();
  for (const bool later : {false, true}) {
  std::size_t points = 0;
  for (const bool andAfter : {false, true}) {
    for (std::size_t n = 1;; ++n) {
      const RunResult r = RunInChild(options, n, andAfter, later);
      const std::string where = std::string(later ? "later run, " : "first run, ") + "allocation " +
                                std::to_string(n) + (andAfter ? " and after" : " alone");
      if (!r.refused) {
        EXPECT_EQ(r.status, reference.status);
        points = std::max(points, n - 1);
        break;
      }
      ASSERT_EQ(r.died, "") << where;
      if (std::string_view(r.out).empty() && r.err == fixed + "\n") {
        EXPECT_EQ(r.status, kExitSomeFailed) << where;  // not even the run could be set up
        continue;
      }
      std::deque<std::string> out = Lines(r.out), err = Lines(r.err);
      bool any_out_of_memory = false;
      for (const Expected& e : expected) {
        std::deque<std::string>& own = e.onOut ? out : err;
        if (!own.empty() && own.front() == e.line) {
          own.pop_front();
        } else if (json && !out.empty() && out.front() == e.noMemory) {
          out.pop_front();
          any_out_of_memory = true;
        } else if (!json && !err.empty() && (err.front() == e.noMemory || err.front() == fixed)) {
          err.pop_front();
          any_out_of_memory = true;
        } else if (json && !err.empty() && err.front() == fixed) {
          err.pop_front();
          any_out_of_memory = true;
        } else {
          ADD_FAILURE() << where << ": expected " << e.line << " or " << e.noMemory << "\nout:\n"
                        << r.out << "err:\n" << r.err;
          break;
        }
      }
      EXPECT_TRUE(out.empty() && err.empty()) << where << "\nout:\n" << r.out << "err:\n" << r.err;
      EXPECT_EQ(r.status, any_out_of_memory ? kExitSomeFailed : reference.status) << where;
      ASSERT_LT(n, 100000u);
    }
  }
  EXPECT_GT(points, 0u);
  std::cout << (json ? "--json" : "text") << (later ? ", later run: " : ", first run: ")
            << points << " allocation points, each failed alone and with all after it\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ScanAllocationTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& format) {
                           return std::string(format.param ? "Json" : "Text");
                         });

}  // namespace
}  // namespace orvanta::scan
