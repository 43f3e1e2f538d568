// orvanta-scan's run with every allocation failing in turn, in a fresh process each time: each
// file gets its own line or the out-of-memory line, the others still get theirs, nothing aborts.
#include "failing_allocator.h"
#include "exit_codes.h"
#include "output_lines.h"
#include "path_list.h"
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
#include <new>
#include <optional>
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

enum class Format { kText, kJson, kCsv };

// How the run is given its paths: as arguments, or in a list (--files-from).
struct Case {
  Format format;
  bool listed;
};

class ScanAllocationTest : public testing::TestWithParam<Case> {
 protected:
  test::TemporaryFolder folder_{"orvanta-scan-allocation"};
  const fs::path dir_ = folder_.Path();
};

TEST_P(ScanAllocationTest, EachFileGetsItsLineOrTheOutOfMemoryLine) {
  const Format format = GetParam().format;
  const bool json = format == Format::kJson, csv = format == Format::kCsv;
  // JSON and CSV give every path a record on the output; text puts failures on standard error.
  const bool records = json || csv;
  std::ofstream(dir_ / "good.ai", std::ios::binary)
      << "%!PS-Adobe-3.0\n%%Creator: \xe4\xbd\x9c\xe5\x9b\xb3 2.0\n%%AI8_CreatorVersion: 2.0\n";
  std::ofstream(dir_ / "plain.eps", std::ios::binary) << "no header";
  const std::vector<std::string> paths = {(dir_ / "good.ai").native(), "notes.txt", (dir_ / "gone\x1b.ai").native(),
                                          (dir_ / "plain.eps").native()};
  Options options;
  options.json = json;
  options.csv = csv;
  if (GetParam().listed) {
    std::ofstream list(dir_ / "list", std::ios::binary);
    for (const std::string& path : paths) list << path << '\n';
    options.filesFrom = (dir_ / "list").native();
  } else {
    options.paths = paths;
  }

  // Without failures: each path's line, and on which stream it goes.
  const RunResult reference = RunInChild(options, 0, false, false);
  ASSERT_EQ(reference.died, "");
  std::deque<std::string> reference_out = Lines(reference.out), reference_err = Lines(reference.err);
  std::string header;  // CSV's byte-order mark and header row, before any record
  if (csv) {
    ASSERT_FALSE(reference_out.empty());
    header = reference_out.front();
    reference_out.pop_front();
  }
  ASSERT_EQ(reference_out.size() + reference_err.size(), paths.size());
  struct Expected {
    std::string line, noMemory;
    bool onOut;
  };
  std::vector<Expected> expected;
  for (const std::string& path : paths) {
    Expected e;
    FileResult result;
    result.path = path;
    result.error = EOutOfMemory().Message();
    result.errorKind = ErrorKind::kOutOfMemory;
    e.noMemory = json ? JsonLine(result) : csv ? CsvLine(result) : *ErrorLine(result);
    e.noMemory.pop_back();
    const bool refused = path == "notes.txt";
    const bool failed = refused || path.find("gone") != std::string::npos;
    e.onOut = records || !failed;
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
      if (csv) {
        ASSERT_FALSE(out.empty()) << where;
        EXPECT_EQ(out.front(), header) << where;
        out.pop_front();
      }
      bool any_out_of_memory = false;
      for (const Expected& e : expected) {
        std::deque<std::string>& own = e.onOut ? out : err;
        if (!own.empty() && own.front() == e.line) {
          own.pop_front();
        } else if (records && !out.empty() && out.front() == e.noMemory) {
          out.pop_front();
          any_out_of_memory = true;
        } else if (!records && !err.empty() && (err.front() == e.noMemory || err.front() == fixed)) {
          err.pop_front();
          any_out_of_memory = true;
        } else if (records && !err.empty() && err.front() == fixed) {
          // The path could not be held: the out-of-memory line without it.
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
  std::cout << (json ? "--json" : csv ? "--csv" : "text") << (GetParam().listed ? " from a list" : "")
            << (later ? ", later run: " : ", first run: ")
            << points << " allocation points, each failed alone and with all after it\n";
  }
}

// A list delivered a thousand bytes at a time.
class SlowList final : public Input {
 public:
  explicit SlowList(std::string text) : text_(std::move(text)) {}
  std::size_t Read(std::byte* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, std::size_t{1000}, text_.size() - at_});
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

TEST(PathListAllocationTest, APathThatMemoryCannotHoldIsLostAloneAndTheNextFollows) {
  // Longer than the list's buffer, so that the path grows over several reads: memory may run
  // out at any of its steps.
  const std::string long_name(200000, 'n');
  std::size_t points = 0;
  for (std::size_t n = 1;; ++n) {
    SlowList input("a.ai\n" + long_name + "\nz.ai\n");
    PathList list(input, '\n');
    ASSERT_EQ(list.Next(), "a.ai");
    std::optional<std::string> got;
    bool lost = false;
    allocation::FailAt(n, false, false);
    try {
      got = list.Next();
    } catch (const std::bad_alloc&) {
      lost = true;
    }
    const bool refused = allocation::Refused();
    allocation::Disarm();
    if (!refused) {
      EXPECT_TRUE(got == long_name);
      break;
    }
    points = n;
    EXPECT_TRUE(lost) << "allocation " << n;
    const std::optional<std::string> next = list.Next();
    EXPECT_TRUE(next == "z.ai") << "allocation " << n << ": the next path has " << (next ? next->size() : 0)
                                << " bytes";
    EXPECT_EQ(list.Next(), std::nullopt) << "allocation " << n;
    ASSERT_LT(n, 1000u);
  }
  EXPECT_GT(points, 1u);
}

INSTANTIATE_TEST_SUITE_P(FormatsAndSources, ScanAllocationTest,
                         testing::Values(Case{Format::kText, false}, Case{Format::kJson, false},
                                         Case{Format::kCsv, false}, Case{Format::kText, true},
                                         Case{Format::kJson, true}, Case{Format::kCsv, true}),
                         [](const testing::TestParamInfo<Case>& c) {
                           const char* format = c.param.format == Format::kJson  ? "Json"
                                                : c.param.format == Format::kCsv ? "Csv"
                                                                                 : "Text";
                           return std::string(format) + (c.param.listed ? "FromAList" : "");
                         });

}  // namespace
}  // namespace orvanta::scan
