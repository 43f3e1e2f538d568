// Benchmark helper: makes test files, times ScanHeader against a plain read, reports peak memory.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kHeader =
    "%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n%%AI8_CreatorVersion: 24.1.2\r\n"
    "%%For: (bench) ()\r\n%%Title: (bench.ai)\r\n";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "orvanta_bench: %s\n", what.c_str());
  std::exit(1);
}

// Writes `size` pseudo-random bytes (every byte value, so the marker's letters come up as often
// as any other) with the header at `header_at`, or nowhere when it is negative.
void MakeFile(const char* path, std::size_t size, long long header_at) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(std::string("cannot create ") + path);
  std::vector<std::uint64_t> block(1 << 17);
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::size_t written = 0;
  while (written < size) {
    for (auto& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    auto* bytes = reinterpret_cast<char*>(block.data());
    const std::size_t count = std::min(size - written, block.size() * sizeof(std::uint64_t));
    if (header_at >= 0) {
      const auto at = static_cast<std::size_t>(header_at);
      for (std::size_t i = 0; i < kHeader.size(); ++i) {
        if (at + i >= written && at + i < written + count) bytes[at + i - written] = kHeader[i];
      }
    }
    if (::write(fd, bytes, count) != static_cast<ssize_t>(count)) Fail("write failed");
    written += count;
  }
  ::close(fd);
}

std::u16string Path(const char* path) { return orvanta::PathFromNative(path); }

// Faults a buffer's pages in with one call, as the library does for a large image.
void Prefault(unsigned char* buffer, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + size) & ~(page - 1);
  if (end > begin &&
      ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0) {
    Fail("the kernel does not prefault pages (MADV_POPULATE_WRITE)");
  }
}

// What a program that reads a file into one buffer does: allocate, read to the end, free;
// optionally with the buffer's pages faulted in first.
std::uint64_t PlainRead(const char* path, bool prefault) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) Fail(std::string("cannot open ") + path);
  const auto size = static_cast<std::size_t>(info.st_size);
  auto* buffer = static_cast<unsigned char*>(std::malloc(size));
  if (buffer == nullptr) Fail("out of memory");
  if (prefault) Prefault(buffer, size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer + done, size - done);
    if (got <= 0) Fail("read failed");
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // Looking at the last byte keeps the read from being optimised away.
  const std::uint64_t last = size > 0 ? buffer[size - 1] : 0;
  std::free(buffer);
  return last;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Describe(const orvanta::HeaderInfo& info) {
  if (!info.found) return "not found";
  auto text = [](const std::optional<std::u16string>& t) {
    std::string quoted = "absent";
    if (t) quoted.assign(1, '"').append(orvanta::ToUtf8(*t)).push_back('"');
    return quoted;
  };
  std::string out = "found, ";
  out.append(text(info.fileVersion)).append(", ").append(text(info.creatorVersion));
  return out;
}

// Times ScanHeader, the plain read and the plain read of a prefaulted buffer in turns, each
// round in another order.
void Compare(const char* path, int rounds) {
  std::vector<double> times[3];
  std::uint64_t sink = 0;
  const std::u16string path16 = Path(path);
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 3; ++turn) {
      const int which = (turn + round) % 3;
      const auto start = Clock::now();
      if (which == 0) {
        sink += orvanta::ScanHeader(path16).found ? 1u : 0u;
      } else {
        sink += PlainRead(path, which == 2);
      }
      times[which].push_back(Seconds(Clock::now() - start));
    }
  }
  const double scan = Median(times[0]), read = Median(times[1]), prefaulted = Median(times[2]);
  std::printf("scan_median=%.6f read_median=%.6f prefaulted_read_median=%.6f ratio=%.4f "
              "prefaulted_ratio=%.4f sink=%llu\n",
              scan, read, prefaulted, scan / read, scan / prefaulted,
              static_cast<unsigned long long>(sink));
}

// Times ScanHeader alone on a file.
void Time(const char* path, int rounds) {
  std::vector<double> scans;
  const std::u16string path16 = Path(path);
  std::string outcome;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    outcome = Describe(orvanta::ScanHeader(path16));
    scans.push_back(Seconds(Clock::now() - start));
  }
  std::printf("scan_median=%.6f outcome=%s\n", Median(scans), outcome.c_str());
}

// One scan, as a whole process would run it; reports the outcome and the peak resident memory.
void ScanOnce(const char* path) {
  const orvanta::HeaderInfo info = orvanta::ScanHeader(Path(path));
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("outcome=%s maxrss_kib=%ld\n", Describe(info).c_str(), usage.ru_maxrss);
}

int Number(const char* text) { return std::atoi(text); }

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "make" && (argc == 4 || argc == 5)) {
      MakeFile(argv[2], std::strtoull(argv[3], nullptr, 10), argc == 5 ? std::atoll(argv[4]) : -1);
    } else if (mode == "compare" && argc == 4) {
      Compare(argv[2], Number(argv[3]));
    } else if (mode == "time" && argc == 4) {
      Time(argv[2], Number(argv[3]));
    } else if (mode == "scan" && argc == 3) {
      ScanOnce(argv[2]);
    } else {
      std::fprintf(stderr,
                   "usage: orvanta_bench make FILE SIZE [HEADER-OFFSET]\n"
                   "       orvanta_bench compare FILE ROUNDS\n"
                   "       orvanta_bench time FILE ROUNDS\n"
                   "       orvanta_bench scan FILE\n");
      return 2;
    }
  } catch (const orvanta::Exception& e) {
    Fail(e.what());
  }
  return 0;
}
