// Benchmark helper: times ScanHeader against a plain read of the same file, and times whole
// processes in turns, on the files test_files.h makes.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "os.h"
#include "arguments.h"
#include "output.h"
#include "run.h"
#include "scan.h"
#include "test_files.h"
#include <orvanta/text.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using namespace orvanta::bench;

std::u16string Path(const char* path) { return orvanta::PathFromNative(path); }

// The yardstick of a scan: the same file read to its end through one reused buffer of the size
// the library reads in, and nothing else. No program that reads every byte does less.
std::uint64_t YardstickRead(const char* path, unsigned char* buffer, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(std::string("cannot open ") + path);
  std::uint64_t last = 0;
  for (ssize_t got; (got = ::read(fd, buffer, size)) != 0;) {
    if (got < 0) Fail("read failed");
    // Looking at the last byte of each piece keeps the reads from being optimised away.
    last += buffer[static_cast<std::size_t>(got) - 1];
  }
  ::close(fd);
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

// Times ScanHeader and the yardstick in turns, each round in the other order. The ratio is the
// median of each round's own ratio, which holds when the machine's speed drifts between rounds.
void Compare(const char* path, int rounds) {
  std::vector<double> scans, yardsticks, ratios;
  std::uint64_t sink = 0;
  const std::u16string path16 = Path(path);
  // The buffer starts on a page boundary (the library's on a 64-byte one): malloc would put it
  // 16 bytes past one, where the kernel copies more slowly.
  const std::size_t size = orvanta::ReadPieceSize();
  const std::unique_ptr<unsigned char, decltype(&std::free)> buffer(
      static_cast<unsigned char*>(std::aligned_alloc(4096, size)), &std::free);
  if (!buffer) Fail("out of memory");
  for (int round = 0; round < rounds; ++round) {
    double scan = 0, yardstick = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool scanning = (turn + round) % 2 == 0;
      const auto start = Clock::now();
      sink += scanning ? (orvanta::ScanHeader(path16).found ? 1u : 0u) : YardstickRead(path, buffer.get(), size);
      (scanning ? scan : yardstick) = Seconds(Clock::now() - start);
    }
    scans.push_back(scan);
    yardsticks.push_back(yardstick);
    ratios.push_back(scan / yardstick);
  }
  std::printf("scan_median=%.6f yardstick_median=%.6f ratio=%.4f sink=%llu\n", Median(scans),
              Median(yardsticks), Median(ratios), static_cast<unsigned long long>(sink));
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

struct Contestant {
  std::string name;
  std::vector<char*> argv;  // ends in a null pointer
  std::vector<double> times;
  long max_rss_kib = 0;
  int status = 0;
};

// Runs one command as a whole process, its output thrown away; returns its wall time.
double RunOnce(Contestant& contestant) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto start = Clock::now();
  const int error = ::posix_spawnp(&pid, contestant.argv[0], &actions, nullptr,
                                   contestant.argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) Fail(std::string("cannot start ") + contestant.argv[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) Fail("wait4 failed");
  const double seconds = Seconds(Clock::now() - start);
  contestant.max_rss_kib = std::max(contestant.max_rss_kib, usage.ru_maxrss);
  contestant.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return seconds;
}

// Runs whole processes in turns, each round starting with another one, after one round that is
// not counted; prints each one's median wall time and peak memory.
void Race(int rounds, std::vector<Contestant> contestants) {
  const std::size_t n = contestants.size();
  for (Contestant& contestant : contestants) RunOnce(contestant);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < n; ++turn) {
      Contestant& contestant = contestants[(turn + static_cast<std::size_t>(round)) % n];
      contestant.times.push_back(RunOnce(contestant));
    }
  }
  for (const Contestant& contestant : contestants) {
    std::printf("name=%s median=%.6f maxrss_kib=%ld status=%d\n", contestant.name.c_str(),
                Median(contestant.times), contestant.max_rss_kib, contestant.status);
  }
}

// Parses "NAME COMMAND ARG... -- NAME COMMAND ARG...".
std::vector<Contestant> Contestants(int argc, char** argv) {
  std::vector<Contestant> contestants;
  for (int i = 0; i < argc;) {
    Contestant contestant;
    contestant.name = argv[i++];
    while (i < argc && std::string_view(argv[i]) != "--") contestant.argv.push_back(argv[i++]);
    ++i;
    if (contestant.argv.empty()) Fail("no command for " + contestant.name);
    contestant.argv.push_back(nullptr);
    contestants.push_back(std::move(contestant));
  }
  return contestants;
}

// Each read of the library waits this long first, as on a file server far away.
useconds_t g_read_delay = 0;

// Walks a folder with orvanta-scan's own code in this process, each read delayed at the
// library's system-call seam, with each number of jobs in turns; prints each one's median.
void Walk(const char* folder, useconds_t delay, int rounds, const std::vector<std::string>& jobs) {
  g_read_delay = delay;
  orvanta::os::Calls().read = [](int fd, void* buffer, std::size_t size) {
    ::usleep(g_read_delay);
    return ::read(fd, buffer, size);
  };
  std::vector<std::vector<double>> times(jobs.size());
  // The output is thrown away, as it would be written to a file.
  struct Discard final : orvanta::scan::Output {
    void Write(std::string_view) override {}
    bool Flush() override { return true; }
  } null;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < jobs.size(); ++turn) {
      const std::size_t which = (turn + static_cast<std::size_t>(round)) % jobs.size();
      const orvanta::scan::ParsedArguments parsed =
          orvanta::scan::ParseArguments({"-r", "-j", jobs[which], folder});
      const auto start = Clock::now();
      orvanta::scan::Run(parsed.options, null, null);
      times[which].push_back(Seconds(Clock::now() - start));
    }
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::printf("jobs=%s median=%.6f\n", jobs[i].c_str(), Median(times[i]));
  }
}

// Runs orvanta-scan's own code on one file with each read of the library delayed at its
// system-call seam, as on a slow file server, without and with --fast in turns; prints each
// one's median and whether their outputs were the same.
void Fast(const char* file, useconds_t delay, int rounds) {
  g_read_delay = delay;
  orvanta::os::Calls().read = [](int fd, void* buffer, std::size_t size) {
    ::usleep(g_read_delay);
    return ::read(fd, buffer, size);
  };
  struct Keep final : orvanta::scan::Output {
    void Write(std::string_view written) override { text += written; }
    bool Flush() override { return true; }
    std::string text;
  };
  const std::vector<std::string> ways[] = {{file}, {"--fast", file}};
  std::vector<double> times[2];
  std::string outputs[2];
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (turn + round) % 2;
      Keep out, err;
      const orvanta::scan::ParsedArguments parsed = orvanta::scan::ParseArguments(ways[which]);
      const auto start = Clock::now();
      orvanta::scan::Run(parsed.options, out, err);
      times[which].push_back(Seconds(Clock::now() - start));
      outputs[which] = out.text + err.text;
    }
  }
  std::printf("whole_median=%.6f fast_median=%.6f same=%d\n", Median(times[0]), Median(times[1]),
              outputs[0] == outputs[1] && !outputs[0].empty() ? 1 : 0);
}

int Number(const char* text) { return std::atoi(text); }

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "make" && (argc == 4 || argc == 5)) {
      MakeFile(argv[2], std::strtoull(argv[3], nullptr, 10), argc == 5 ? std::atoll(argv[4]) : -1);
    } else if (mode == "make-sparse" && argc == 4) {
      MakeSparse(argv[2], std::strtoull(argv[3], nullptr, 10));
    } else if (mode == "make-drawing" && argc == 3) {
      MakeDrawing(argv[2]);
    } else if (mode == "compare" && argc == 4) {
      Compare(argv[2], Number(argv[3]));
    } else if (mode == "time" && argc == 4) {
      Time(argv[2], Number(argv[3]));
    } else if (mode == "make-folder" && argc == 4) {
      MakeFolder(argv[2], Number(argv[3]));
    } else if (mode == "make-tree" && argc == 6) {
      MakeTree(argv[2], Number(argv[3]), std::strtoull(argv[4], nullptr, 10), std::strtoull(argv[5], nullptr, 10));
    } else if (mode == "walk" && argc >= 6) {
      Walk(argv[2], static_cast<useconds_t>(Number(argv[3])), Number(argv[4]),
           std::vector<std::string>(argv + 5, argv + argc));
    } else if (mode == "fast" && argc == 5) {
      Fast(argv[2], static_cast<useconds_t>(Number(argv[3])), Number(argv[4]));
    } else if (mode == "race" && argc >= 5) {
      Race(Number(argv[2]), Contestants(argc - 3, argv + 3));
    } else {
      std::fprintf(stderr,
                   "usage: orvanta_bench make FILE SIZE [HEADER-OFFSET]\n"
                   "       orvanta_bench make-sparse FILE SIZE\n"
                   "       orvanta_bench make-drawing FILE\n"
                   "       orvanta_bench compare FILE ROUNDS\n"
                   "       orvanta_bench time FILE ROUNDS\n"
                   "       orvanta_bench make-folder FOLDER COUNT\n"
                   "       orvanta_bench make-tree FOLDER COUNT SMALLEST LARGEST\n"
                   "       orvanta_bench walk FOLDER READ-DELAY-US ROUNDS JOBS...\n"
                   "       orvanta_bench fast FILE READ-DELAY-US ROUNDS\n"
                   "       orvanta_bench race ROUNDS NAME COMMAND [ARG...] [-- NAME COMMAND ...]\n");
      return 2;
    }
  } catch (const orvanta::Exception& e) {
    Fail(e.what());
  }
  return 0;
}
