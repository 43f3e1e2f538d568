// Loading files that change under the reader, that another user owns, that are large, or that
// are not regular files at all.
#include "os.h"
#include "scan.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

const std::string kHeader =
    "%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n%%AI8_CreatorVersion: 24.1.2\r\n";
using test::FailureMessage;
using test::kExpected;
using test::NativePath;

// Runs `action` in a child process and waits for it, so that the change comes from another
// process while the scan is at a known point.
void InAnotherProcess(const std::function<void()>& action) {
  const pid_t child = ::fork();
  if (child == 0) {
    action();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The file that the read hook changes, the change, and what the reads delivered.
fs::path g_path;
std::function<void()> g_change;
std::size_t g_delivered = 0;

// After the first read has delivered its piece, lets another process change the file.
ssize_t ReadThenChange(int fd, void* buffer, std::size_t size) {
  const ssize_t got = ::read(fd, buffer, size);
  if (got > 0) g_delivered += static_cast<std::size_t>(got);
  if (g_change) {
    InAnotherProcess(g_change);
    g_change = nullptr;
  }
  return got;
}

// The size of the reads' one buffer in these tests, so that a file is read in many pieces.
const std::size_t kPiece = 4096;

// Runs each test in a fresh folder under the C locale, with the real system calls and pieces of
// kPiece bytes.
class HostileFileTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = os::Calls();
    saved_piece_ = ReadPieceSize();
    ReadPieceSize() = kPiece;
    ::setenv("LC_ALL", "C", 1);
    g_delivered = 0;
  }
  void TearDown() override {
    os::Calls() = saved_;
    ReadPieceSize() = saved_piece_;
    g_change = nullptr;
    ::unsetenv("LC_ALL");
  }

  fs::path Write(const std::string& name, const std::string& content) { return folder_.Write(name, content); }

  os::SystemCalls saved_{};
  std::size_t saved_piece_ = 0;
  test::TemporaryFolder folder_{"orvanta-hostile"};
  const fs::path dir_ = folder_.Path();
};

TEST_F(HostileFileTest, AFileTruncatedWhileBeingReadIsAReadError) {
  // The header lies beyond the point the file is cut back to, so garbage could only come from
  // bytes that were never read.
  g_path = Write("shrinks.ai", std::string(3 * kPiece, 'x') + kHeader + std::string(100, 'y'));
  g_change = [] {
    if (::truncate(g_path.c_str(), static_cast<off_t>(kPiece + 10)) != 0) _exit(1);
  };
  os::Calls().read = ReadThenChange;
  EXPECT_TRUE(test::Raises<EReadError>([] { ScanHeader(NativePath(g_path)); }, u"ストリームからの読み取りエラー"));
  EXPECT_EQ(g_delivered, kPiece + 10);
}

TEST_F(HostileFileTest, AFileThatGrowsWhileBeingReadGivesItsFirstBytes) {
  const std::string before(2 * kPiece, 'x');
  g_path = Write("grows.ai", before);
  g_change = [] {
    std::ofstream(g_path, std::ios::binary | std::ios::app) << kHeader << std::string(100, 'y');
  };
  os::Calls().read = ReadThenChange;
  EXPECT_EQ(ScanHeader(NativePath(g_path)), HeaderInfo{});
  EXPECT_EQ(g_delivered, before.size());
  EXPECT_GT(fs::file_size(g_path), before.size());

  // A header within the first bytes is found as usual.
  g_path = Write("grows2.ai", std::string(kPiece, 'x') + kHeader + std::string(kPiece, 'z'));
  g_change = [] { std::ofstream(g_path, std::ios::binary | std::ios::app) << std::string(50, 'w'); };
  EXPECT_EQ(ScanHeader(NativePath(g_path)), kExpected);
}

TEST_F(HostileFileTest, AFileOnlyItsOwnerMayReadIsAnOpenFailureForAnotherUser) {
  // Root may read every file, so the check runs in a child that has become an ordinary user.
  if (::geteuid() != 0) GTEST_SKIP() << "LoadTest.UnreadableFileIsAnOpenFailure covers this user";
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  const fs::path path = Write("secret.ai", "%!" + kHeader);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string report;
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
        ::geteuid() == 0) {
      report = "cannot become another user";
    } else {
      const testing::AssertionResult refused = test::Raises<EFOpenError>(
          [&] { ScanHeader(NativePath(path)); }, u"ファイル " + NativePath(path) + u" は開けません。 Permission denied ");
      report = refused ? "refused" : refused.message();
    }
    const bool written = ::write(channel[1], report.data(), report.size()) ==
                         static_cast<ssize_t>(report.size());
    _exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (report == "cannot become another user") GTEST_SKIP() << report;
  EXPECT_EQ(report, "refused");
  // The owner still reads it.
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
}

TEST_F(HostileFileTest, ALargeFileIsReadWholeAndExactly) {
  // 24 MiB in the program's own pieces; the marker straddles two reads well past the first 16 MiB.
  const std::size_t piece = ReadPieceSize() = saved_piece_;
  const std::size_t at = 80 * piece - 5;
  std::string content(at, '\xAB');
  content += "%!" + kHeader;
  content.resize(96 * piece, 'z');
  EXPECT_EQ(ScanHeader(NativePath(Write("large.eps", content))), kExpected);
  // Near-misses that pass the quick test of the first and last byte, all the way through.
  std::string near_misses;
  while (near_misses.size() < 96 * piece) near_misses += "PS-adobe-3.0";
  EXPECT_EQ(ScanHeader(NativePath(Write("near-misses.eps", near_misses))), HeaderInfo{});
}

// The names opened for reading (every open that is more than an O_PATH look at a name).
std::vector<std::string> g_opened_for_reading;
int RecordOpen(int folder, const char* path, int flags) {
  if ((flags & O_PATH) == 0) g_opened_for_reading.emplace_back(path);
  return ::openat(folder, path, flags);
}

std::u16string NoSuchDevice(const fs::path& path) {
  return u"ファイル " + NativePath(path) + u" は開けません。 No such device or address ";
}

TEST_F(HostileFileTest, SpecialFilesAreRefusedWithoutBeingOpened) {
  // Opening a FIFO releases a writer waiting on it, opening /dev/ptmx makes a terminal: the type
  // must be known first, and the refusal is the same as before.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.eps").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "pipe.eps", dir_ / "pipe-link.ai");
  std::vector<fs::path> specials = {dir_ / "pipe.eps", dir_ / "pipe-link.ai", "/dev/null", "/dev/zero"};
  for (const char* device : {"/dev/ptmx", "/dev/tty", "/dev/null"}) {
    if (!fs::exists(device)) continue;
    const fs::path link = dir_ / (fs::path(device).filename().string() + ".eps");
    fs::create_symlink(device, link);
    specials.push_back(link);
  }
  os::Calls().openAt = RecordOpen;
  for (const fs::path& special : specials) {
    g_opened_for_reading.clear();
    EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(special)); }), NoSuchDevice(special));
    EXPECT_EQ(g_opened_for_reading, std::vector<std::string>{}) << special;
  }
  // A regular file, through a link too, is opened for reading once.
  const fs::path regular = Write("regular.ai", "%!" + kHeader);
  fs::create_symlink(regular, dir_ / "regular-link.eps");
  for (const fs::path& path : {regular, dir_ / "regular-link.eps"}) {
    g_opened_for_reading.clear();
    EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
    EXPECT_EQ(g_opened_for_reading.size(), 1u) << path;
  }
}

TEST_F(HostileFileTest, AWriterWaitingOnAFifoIsNotReleased) {
  const fs::path fifo = dir_ / "pipe.eps";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The system reports each open of the FIFO as it happens; an O_PATH look is no open.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

  int released[2];
  ASSERT_EQ(::pipe(released), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(released[0]);
    // Blocks until a reader opens the FIFO, then says so and writes its byte.
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    _exit(fd >= 0 && ::write(released[1], "r", 1) == 1 && ::write(fd, "w", 1) == 1 ? 0 : 1);
  }
  ::close(released[1]);
  // A writer left behind by a failed check is ended with the test.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) ::kill(pid, SIGKILL);
      if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
  } reaper{writer};
  const std::string wchan = "/proc/" + std::to_string(writer) + "/wchan";
  std::string state;
  for (int i = 0; i < 10000 && state != "wait_for_partner"; ++i) {
    std::ifstream(wchan) >> state;
    if (state != "wait_for_partner") ::usleep(1000);
  }
  ASSERT_EQ(state, "wait_for_partner") << "the writer never waited on the FIFO";
  char events[4096];
  ASSERT_EQ(::read(watch, events, sizeof events), -1) << "the writer's open is not reported";

  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(fifo)); }), NoSuchDevice(fifo));
  ASSERT_EQ(::read(watch, events, sizeof events), -1) << "the scan opened the FIFO";

  // The writer is still waiting for its reader: our own open releases it, and its byte arrives.
  const int reader = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  char report = 0, byte = 0;
  EXPECT_EQ(::read(released[0], &report, 1), 1);
  EXPECT_EQ(::read(reader, &byte, 1), 1);
  EXPECT_EQ(byte, 'w');
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  reaper.pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(reader);
  ::close(released[0]);
  ::close(watch);
}

// After the name has been looked at, another file takes its place, as a racing process would.
fs::path g_swap_from, g_swap_to;
bool g_without_proc = false;
int SwapAfterLook(int folder, const char* path, int flags) {
  const int fd = ::openat(folder, path, flags);
  if ((flags & O_PATH) != 0 && !g_swap_from.empty()) {
    fs::rename(g_swap_from, g_swap_to);
    g_swap_from.clear();
  }
  if (g_without_proc && std::string_view(path).starts_with("/proc/")) {
    if (fd >= 0) ::close(fd);
    errno = ENOENT;
    return -1;
  }
  return fd;
}

TEST_F(HostileFileTest, AFileSwappedInAfterTheLookIsNeverRead) {
  const std::string other = "%!PS-Adobe-3.0\n%%Creator: swapped in\n%%AI8_CreatorVersion: 9\n";
  const fs::path path = Write("logo.ai", "%!" + kHeader);
  g_swap_from = Write("other.ai", other);
  g_swap_to = path;
  os::Calls().openAt = SwapAfterLook;
  // The file that was looked at is the one read.
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
  EXPECT_TRUE(g_swap_from.empty());

  // Without /proc the name is opened again, and a different file behind it is refused.
  g_without_proc = true;
  g_swap_from = Write("third.ai", other);
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }), NoSuchDevice(path));
  g_without_proc = false;
  // With nothing swapped in, the way without /proc reads the file.
  os::Calls().openAt = [](int folder, const char* name, int flags) {
    if (std::string_view(name).starts_with("/proc/")) {
      errno = ENOENT;
      return -1;
    }
    return ::openat(folder, name, flags);
  };
  EXPECT_EQ(ScanHeader(NativePath(Write("plain.ai", "%!" + kHeader))), kExpected);
}

TEST(ExceptionText, WhatKeepsTheTextAfterANul) {
  // A NUL cannot stand in a C string: what() shows it as U+FFFD and goes on.
  const EFOpenError error(std::u16string(u"a\0b", 3));
  EXPECT_EQ(error.Message(), std::u16string(u"a\0b", 3));
  EXPECT_STREQ(error.what(), "a\xEF\xBF\xBD" "b");
  // A name with a NUL in it is refused, and the message names all of it.
  ::setenv("LC_ALL", "C", 1);
  try {
    ScanHeader(std::u16string(u"/tmp/a\0b.ai", 11));
    ADD_FAILURE() << "no failure";
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(), "ファイル /tmp/a\xEF\xBF\xBD" "b.ai は開けません。 Invalid argument ");
  }
  ::unsetenv("LC_ALL");
  // Copies share the text.
  const EOutOfMemory copy = EOutOfMemory();
  EXPECT_STREQ(copy.what(), "メモリが足りません");
  EXPECT_EQ(copy.Message(), u"メモリが足りません");
}

// What the lease on the file was at each read.
std::vector<int> g_lease_at_read;
ssize_t ReadNotingTheLease(int fd, void* buffer, std::size_t size) {
  g_lease_at_read.push_back(::fcntl(fd, F_GETLEASE));
  return ::read(fd, buffer, size);
}

TEST_F(HostileFileTest, TheReadLeaseIsNeverHeldAcrossARead) {
  // While the lease is held a writer that opens the file waits for the lease-break time; the
  // probe drops it before the first read.
  const fs::path path = Write("logo.ai", "%!" + kHeader + std::string(3 * kPiece, 'x'));
  g_lease_at_read.clear();
  os::Calls().read = ReadNotingTheLease;
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
  ASSERT_EQ(g_lease_at_read.size(), 4u);
  for (const int lease : g_lease_at_read) EXPECT_EQ(lease, F_UNLCK);
}

}  // namespace
}  // namespace orvanta
