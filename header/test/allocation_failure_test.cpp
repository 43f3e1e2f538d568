// Every allocation of a scan failing in turn, in a fresh process each time: the outcome is the
// scan's own answer or EOutOfMemory, never an abort, another failure or another answer.
//
// Two settings: the first scan of a process, and a later scan, each with every allocation of C++
// and of the C library (iconv_open, newlocale, strerror_l) failing in turn. The one exception is
// the first translation of a system error text: there the C library (glibc 2.36) gives the
// untranslated text when its message catalog cannot be loaded, and at four allocation points
// frees a pointer it does not own and aborts (in _nl_find_msg); that case fails C++'s own
// allocations only at its first scan.
#include "failing_allocator.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orvanta {
namespace {

namespace fs = std::filesystem;
namespace allocation = test::allocation;

// What one scan gave, in a form a child process can hand to its parent.
struct Outcome {
  enum Kind : int { kAnswer, kOutOfMemory, kOtherFailure, kEscaped, kDied } kind = kDied;
  bool refused = false;  // an allocation was refused
  HeaderInfo info;       // filled in the parent from `text` for kAnswer
  char text[512] = {};   // the answer or the failure's message, as UTF-8
};

std::string Describe(const Outcome& o) {
  static const char* kinds[] = {"answer", "EOutOfMemory", "other failure", "escaped", "died"};
  return std::string(kinds[o.kind]) + ": " + o.text;
}

void Copy(char (&to)[512], std::string_view from) {
  const std::size_t n = std::min(from.size(), sizeof to - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// Runs the scan of `path` under `locale` in a child process with the nth allocation (and with
// `andAfter` every later one) failing; n = 0 fails none. With `later`, the same scan has run
// once before in that process; with `cToo`, the C library's allocations fail too.
Outcome ScanInChild(const fs::path& path, const char* locale, std::size_t n, bool andAfter,
                    bool later, bool cToo) {
  int channel[2];
  if (::pipe(channel) != 0) std::abort();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::setenv("LC_ALL", locale, 1);
    const std::u16string native = test::NativePath(path);
    Outcome o;
    HeaderInfo info;
    if (later) {
      try {
        ScanHeader(native);
      } catch (const Exception&) {
      }
    }
    if (n != 0) allocation::FailAt(n, andAfter, cToo);
    try {
      info = ScanHeader(native);
      o.kind = Outcome::kAnswer;
    } catch (const EOutOfMemory& e) {
      o.kind = e.Message() == u"メモリが足りません" ? Outcome::kOutOfMemory : Outcome::kOtherFailure;
      Copy(o.text, e.what());
    } catch (const Exception& e) {
      o.kind = Outcome::kOtherFailure;
      Copy(o.text, e.what());
    } catch (const std::exception& e) {
      o.kind = Outcome::kEscaped;
      Copy(o.text, e.what());
    }
    o.refused = allocation::Refused();
    allocation::Disarm();
    if (o.kind == Outcome::kAnswer) {
      auto text = [](const std::optional<std::u16string>& t) { return t ? ToUtf8(*t) : "-"; };
      Copy(o.text, std::string(info.found ? "found" : "none") + "|" + text(info.fileVersion) + "|" +
                       text(info.creatorVersion));
    }
    const bool written = ::write(channel[1], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
    _exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  Outcome o;
  const bool complete = ::read(channel[0], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    o = Outcome{};
    o.refused = true;
    Copy(o.text, WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "no report");
  }
  return o;
}

struct AllocationCase {
  std::string name;
  std::string fileName;
  std::optional<std::string> content;  // nothing: the file does not exist
  const char* locale;
  bool cLibraryAtFirst = true;  // the C library's allocations fail in the first scan too
};

void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }

class AllocationFailureTest : public testing::TestWithParam<AllocationCase> {
 protected:
  test::TemporaryFolder folder_{"orvanta-allocation"};
  const fs::path dir_ = folder_.Path();
};

TEST_P(AllocationFailureTest, EveryAllocationPointGivesTheAnswerOrOutOfMemory) {
  const AllocationCase& c = GetParam();
  if (locale_t l = ::newlocale(LC_ALL_MASK, c.locale, locale_t{})) {
    ::freelocale(l);
  } else {
    GTEST_SKIP() << c.locale << " is not installed";
  }
  const fs::path path = dir_ / c.fileName;
  if (c.content) std::ofstream(path, std::ios::binary) << *c.content;

  const Outcome reference = ScanInChild(path, c.locale, 0, false, false, false);
  ASSERT_TRUE(reference.kind == Outcome::kAnswer || reference.kind == Outcome::kOtherFailure)
      << Describe(reference);
  for (const bool later : {false, true}) {
  const bool c_too = allocation::CoversC() && (later || c.cLibraryAtFirst);
  std::size_t points = 0;
  for (const bool andAfter : {false, true}) {
    for (std::size_t n = 1;; ++n) {
      const Outcome o = ScanInChild(path, c.locale, n, andAfter, later, c_too);
      if (!o.refused) {
        // Past the last allocation: the scan ran as without a failure.
        EXPECT_EQ(Describe(o), Describe(reference));
        points = std::max(points, n - 1);
        break;
      }
      const bool same = o.kind == reference.kind && std::strcmp(o.text, reference.text) == 0;
      EXPECT_TRUE(same || o.kind == Outcome::kOutOfMemory)
          << (later ? "later scan, " : "first scan, ") << "allocation " << n
          << (andAfter ? " and after" : " alone") << " failed: " << Describe(o)
          << "; without failures: " << Describe(reference);
      ASSERT_LT(n, 100000u);
    }
  }
  EXPECT_GT(points, 0u);
  std::cout << c.name << (later ? ", later scan" : ", first scan")
            << (c_too ? ", C library included: " : ", C++ only: ") << points
            << " allocation points, each failed alone and with all after it\n";
  }
}

const std::string kJapaneseHeader =
    "%!PS-Adobe-3.0\n%%Creator: \xe4\xbd\x9c\xe5\x9b\xb3 2.0\n%%AI8_CreatorVersion: 2.0\n";
// The same in code page 932, the one a Japanese locale's headers are decoded with.
const std::string kShiftJisHeader =
    "%!PS-Adobe-3.0\n%%Creator: \x8d\xec\x90\x7d 2.0\n%%AI8_CreatorVersion: 2.0\n";

INSTANTIATE_TEST_SUITE_P(
    Table, AllocationFailureTest,
    testing::Values(
        // The header's text goes through the locale's converter.
        AllocationCase{"JapaneseHeaderUtf8", "logo.ai", kJapaneseHeader, "C.UTF-8"},
        AllocationCase{"JapaneseHeaderJapaneseLocale", "logo.ai", kShiftJisHeader, "ja_JP.UTF-8"},
        AllocationCase{"NoHeader", "plain.eps", std::string(100, 'x'), "C.UTF-8"},
        // The open failure's message: the absolute path and the system's text in the locale's
        // language.
        AllocationCase{"MissingFile", "missing.ai", std::nullopt, "C.UTF-8"},
        AllocationCase{"MissingFileJapaneseLocale", "missing.ai", std::nullopt, "ja_JP.UTF-8", false}),
    test::CaseName());

}  // namespace
}  // namespace orvanta
