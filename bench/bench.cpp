// Benchmark helper: makes test files, times ScanHeader against a plain read of the same file, and
// times whole processes in turns.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "os.h"
#include "arguments.h"
#include "output.h"
#include "run.h"
#include "scan.h"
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

// Writes a sparse file of `size` bytes that starts with the header: only its first page is on the
// disk, the rest reads as zeros.
void MakeSparse(const char* path, std::size_t size) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(std::string("cannot create ") + path);
  if (::write(fd, kHeader.data(), kHeader.size()) != static_cast<ssize_t>(kHeader.size()) ||
      ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    Fail(std::string("cannot write ") + path);
  }
  ::close(fd);
}

// Pseudo-random bytes, the same on every run.
class Noise {
 public:
  void Append(std::string& out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      out.push_back(static_cast<char>(state_ >> 56));
    }
  }

 private:
  std::uint64_t state_ = 0x2545F4914F6CDD1Du;
};

// Writes a file laid out as the drawing program saves a PDF-compatible .ai of about 1.4 MB: a
// PDF whose catalog leads to XMP metadata, one page with compressed content, and the program's
// private data, whose first block is the PostScript header a little over a third of the way in;
// with a valid cross-reference table, so that a metadata reader walks it as it walks a real one.
void MakeDrawing(const char* path) {
  Noise noise;
  std::string out = "%PDF-1.5\r%\xE2\xE3\xCF\xD3\r\n";
  std::vector<std::size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\r" + body + "\rendobj\r";
  };
  auto stream = [](const std::string& dictionary, const std::string& data) {
    return "<<" + dictionary + "/Length " + std::to_string(data.size()) + ">>stream\r\n" + data +
           "\r\nendstream";
  };
  constexpr int kPrivateBlocks = 13;

  std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "   <dc:format>application/pdf</dc:format>\n"
      "   <xmp:CreatorTool>Adobe Illustrator 24.1 (Windows)</xmp:CreatorTool>\n"
      "   <xmp:CreateDate>2020-05-13T13:21:04+02:00</xmp:CreateDate>\n"
      "   <xmpMM:History xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"><rdf:Seq>\n";
  for (int i = 0; xmp.size() < 44000; ++i) {
    xmp += "    <rdf:li rdf:parseType=\"Resource\"><stEvt:action xmlns:stEvt=\"http://ns.adobe.com/"
           "xap/1.0/sType/ResourceEvent#\">saved</stEvt:action><stEvt:instanceID>xmp.iid:" +
           std::to_string(100000 + i) + "</stEvt:instanceID></rdf:li>\n";
  }
  xmp += "   </rdf:Seq></xmpMM:History>\n  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";

  std::string content;
  noise.Append(content, 480000);
  std::string header(kHeader);
  header += "%%CreationDate: 5/13/2020 1:21 PM\r\n%%Canvassize: 16383\r\n"
            "%%BoundingBox: 0 -842 595 0\r\n%%DocumentProcessColors: Cyan Magenta Yellow Black\r\n"
            "%%EndComments\r\n%%BeginProlog\r\n%%EndProlog\r\n%%BeginSetup\r\n%%EndSetup\r\n";
  std::string private_dictionary = "/AIMetaData 7 0 R";
  for (int i = 1; i <= kPrivateBlocks; ++i) {
    private_dictionary += "/AIPrivateData" + std::to_string(i) + " " + std::to_string(7 + i) +
                          " 0 R";
  }

  object("<</Metadata 2 0 R/Pages 3 0 R/Type/Catalog>>");
  object(stream("/Subtype/XML/Type/Metadata", xmp));
  object("<</Count 1/Kids[4 0 R]/Type/Pages>>");
  object("<</ArtBox[0 0 595 842]/Contents 5 0 R/MediaBox[0 0 595 842]/Parent 3 0 R"
         "/PieceInfo<</Illustrator 6 0 R>>/Resources<<>>/Type/Page>>");
  object(stream("/Filter/FlateDecode", content));
  object("<</LastModified(D:20200513132105+02'00')/Private<<" + private_dictionary +
         "/ContainerVersion 12/CreatorVersion 24/NumBlock " + std::to_string(kPrivateBlocks) +
         "/RoundtripStreamType 2/RoundtripVersion 24>>>>");
  object(stream("", header));
  for (int i = 0; i < kPrivateBlocks; ++i) {
    std::string block;
    noise.Append(block, 65589);
    object(stream("", block));
  }
  object("<</CreationDate(D:20200513132104+02'00')/Creator(Adobe Illustrator 24.1 (Windows))"
         "/ModDate(D:20200513132105+02'00')/Producer(Adobe PDF library 15.00)/Title(Untitled-1)>>");

  const std::size_t xref = out.size();
  out += "xref\r\n0 " + std::to_string(offsets.size() + 1) + "\r\n0000000000 65535 f\r\n";
  for (const std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
    out += entry;
  }
  out += "trailer\r\n<</Size " + std::to_string(offsets.size() + 1) + "/Root 1 0 R/Info " +
         std::to_string(offsets.size()) + " 0 R>>\r\nstartxref\r\n" + std::to_string(xref) +
         "\r\n%%EOF\r\n";

  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(std::string("cannot create ") + path);
  if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) Fail("write failed");
  ::close(fd);
}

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

// Makes a folder of `count` small drawings in folders of a hundred, as an archive holds them.
void MakeFolder(const std::string& folder, int count) {
  ::mkdir(folder.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    const std::string sub = folder + "/" + std::to_string(1000 + i / 100);
    if (i % 100 == 0) ::mkdir(sub.c_str(), 0755);
    const std::string path = sub + "/" + std::to_string(100000 + i) + ".ai";
    std::string content(kHeader);
    content += std::string(static_cast<std::size_t>(200 + i % 300), 'x');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
      Fail("cannot write " + path);
    }
    ::close(fd);
  }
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
