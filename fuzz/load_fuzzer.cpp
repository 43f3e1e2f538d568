// Fuzz target: ScanHeader over a file served through the system-call seam, with short reads,
// interrupted reads, failures and a size that does not match the content.
#include "os.h"
#include "reference.h"
#include "scan.h"

#include <orvanta/fast_scan.h>
#include <orvanta/header.h>
#include <orvanta/text.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace orvanta;
using reference::Expect;

// What the fake file serves and how its reads behave, for the input being run.
struct FakeFile {
  const std::uint8_t* content = nullptr;
  std::size_t length = 0;
  std::size_t position = 0;
  long long reportedSize = 0;
  std::uint32_t state = 0;
  int readCalls = 0;
  int failingRead = -1;  // the read call that fails with EIO, or -1
  bool failAllocation = false;
  bool readFailed = false;
  int openFiles = 0;
  int allocations = 0;
};
FakeFile g_file;
std::size_t g_default_piece = 0;

std::uint32_t Next() {
  g_file.state = g_file.state * 1103515245u + 12345u;
  return g_file.state >> 16;
}

void InstallFakes() {
  os::SystemCalls& calls = os::Calls();
  // A real descriptor of a regular file, so that the sharing probe has something to look at.
  calls.openAt = [](int, const char*, int) {
    const int fd = ::memfd_create("orvanta-load-fuzzer", MFD_CLOEXEC);
    if (fd >= 0) ++g_file.openFiles;
    return fd;
  };
  calls.fstat = [](int fd, struct stat* info) {
    const int result = ::fstat(fd, info);
    info->st_size = static_cast<off_t>(g_file.reportedSize);
    return result;
  };
  calls.read = [](int, void* buffer, std::size_t size) -> ssize_t {
    const int call = g_file.readCalls++;
    if (call == g_file.failingRead) {
      g_file.readFailed = true;
      errno = EIO;
      return -1;
    }
    const std::uint32_t r = Next();
    if (r % 7 == 0) {
      errno = EINTR;
      return -1;
    }
    std::size_t count = r % 5 == 0 ? size : 1 + r % 97;
    count = std::min({count, size, g_file.length - g_file.position});
    std::memcpy(buffer, g_file.content + g_file.position, count);
    g_file.position += count;
    return static_cast<ssize_t>(count);
  };
  calls.close = [](int fd) {
    --g_file.openFiles;
    return ::close(fd);
  };
  calls.allocate = [](std::size_t size) -> void* {
    ++g_file.allocations;
    return g_file.failAllocation ? nullptr : std::malloc(size);
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The process's character set is read once; under the C locale it is ASCII, which the
  // reference decodes itself.
  ::setenv("LC_ALL", "C", 1);
  Expect(AnsiCodePage() == reference::CharsetName(reference::Charset::kAscii), "C locale is ASCII");
  InstallFakes();
  g_default_piece = ReadPieceSize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  // Byte 0: the size the file claims against its content; byte 1: how reads behave;
  // byte 2: which failure, if any, is injected; byte 3: the size of the reads' buffer.
  if (size < 4) return 0;
  const int delta = input[0] < 128 ? 0 : input[0] - 192;
  g_file = FakeFile{};
  g_file.content = input + 4;
  g_file.length = size - 4;
  ReadPieceSize() = input[3] == 0 ? g_default_piece : input[3];
  g_file.reportedSize = std::max(0LL, static_cast<long long>(g_file.length) + delta);
  g_file.state = std::uint32_t{input[1]} * 2654435761u + 7u;
  if (input[2] >= 200 && input[2] < 250) g_file.failingRead = input[2] - 200;
  g_file.failAllocation = input[2] >= 250;

  const auto reported = static_cast<std::size_t>(g_file.reportedSize);
  enum class Outcome { kInfo, kReadError, kOutOfMemory, kOther } outcome = Outcome::kOther;
  HeaderInfo info;
  try {
    info = ScanHeader(u"/fuzz/input.ai");
    outcome = Outcome::kInfo;
  } catch (const EReadError&) {
    outcome = Outcome::kReadError;
  } catch (const EOutOfMemory&) {
    outcome = Outcome::kOutOfMemory;
  } catch (...) {
  }
  Expect(g_file.openFiles == 0, "the file is closed on every path");
  Expect(reported == 0 || g_file.allocations == 1, "one buffer for the whole file");

  if (reported == 0) {
    // An empty file needs neither memory nor a read.
    Expect(outcome == Outcome::kInfo && info == HeaderInfo{}, "empty file gives not found");
    Expect(g_file.allocations == 0 && g_file.readCalls == 0, "empty file is not read");
  } else if (g_file.failAllocation) {
    Expect(outcome == Outcome::kOutOfMemory, "no memory is EOutOfMemory");
    Expect(g_file.readCalls == 0, "nothing is read without memory");
  } else if (g_file.readFailed || reported > g_file.length) {
    // A failed read, or a file that ends before its size: an error, never a partial outcome.
    Expect(outcome == Outcome::kReadError, "short or failed read is EReadError");
  } else {
    // A file that is longer than its size gives the outcome of its first `reported` bytes.
    Expect(outcome == Outcome::kInfo, "a whole read gives an outcome");
    Expect(g_file.position == reported, "exactly the file's size is read");
    Expect(info == reference::Scan(g_file.content, reported, reference::Charset::kAscii),
           "ScanHeader");

    // Reading only until the header is known gives the same outcome from no more bytes.
    const FakeFile whole = g_file;
    g_file.position = 0;
    g_file.readCalls = 0;
    g_file.state = std::uint32_t{input[1]} * 2654435761u + 7u;
    HeaderInfo fast;
    try {
      fast = ScanHeaderFast(u"/fuzz/input.ai");
    } catch (...) {
      Expect(false, "ScanHeaderFast failed where ScanHeader did not");
    }
    Expect(fast == info, "ScanHeaderFast");
    Expect(g_file.position <= whole.position && g_file.openFiles == 0, "ScanHeaderFast reads no more");
  }
  return 0;
}
