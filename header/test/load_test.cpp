// Loading real files, on every system: the whole read, no memory, the 2 GiB rule, open failures
// naming the path and the system's reason in the user's language, a file another process writes,
// relative paths. What each system does its own way is in its load_hooks.h (posix/, win32/);
// what only one system has is in load_posix_test.cpp and load_win32_test.cpp.
#include "load_hooks.h"
#include "os.h"
#include "scan.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::test::load {
namespace {

using test::FailureMessage;
using test::kExpected;
using test::kHeader;
using test::NativePath;
using test::Raises;

TEST_F(LoadTest, TheFileIsReadToItsEndAfterTheHeaderAndAFailureThereIsAReadError) {
  ReadPieceSize() = 37;
  const std::string content = "%!" + kHeader + std::string(1000, 'x');
  const std::u16string path = NativePath(Write("logo.ai", content));
  CountReads();
  EXPECT_EQ(ScanHeader(path), kExpected);
  EXPECT_EQ(g_bytes_read, content.size());
  // Through one buffer, however many reads.
  ASSERT_FALSE(g_destinations.empty());
  EXPECT_EQ(std::count(g_destinations.begin(), g_destinations.end(), g_destinations.front()),
            static_cast<std::ptrdiff_t>(g_destinations.size()));
  // The last read, long after the header, fails.
  const int reads = g_reads;
  g_reads = 0;
  g_failing_read = reads;
  EXPECT_TRUE(Raises<EReadError>([&] { ScanHeader(path); }, u"ストリームからの読み取りエラー"));
  // Reading only until the header's block is complete neither reads on nor notices it.
  g_reads = 0;
  g_bytes_read = 0;
  EXPECT_EQ(ScanFile(path, ReadExtent::kUntilHeader), kExpected);
  EXPECT_EQ(g_bytes_read, 37u * 3);  // the marker is at 4, its block ends at byte 96
  EXPECT_LT(g_reads, reads);
}

TEST_F(LoadTest, NoMemoryIsOutOfMemory) {
  CountOpenFiles();
  os::Calls().allocate = [](std::size_t) -> void* { return nullptr; };
  const std::u16string path = NativePath(Write("logo.ai", "%!" + kHeader));
  EXPECT_TRUE(Raises<EOutOfMemory>([&] { ScanHeader(path); }, u"メモリが足りません"));
  EXPECT_EQ(g_open_files, 0);
}

TEST_F(LoadTest, FilesOfTwoGibibytesOrMoreAreStreamErrorsWithoutTakingMemory) {
  static int allocations;
  allocations = 0;
  os::Calls().allocate = [](std::size_t size) {
    ++allocations;
    return std::malloc(size);
  };
  CountOpenFiles();
  // Sparse files: 2^32 + 40 would wrap to a small count if it were cut to 32 bits.
  for (const std::uintmax_t size : {std::uintmax_t{1} << 31, std::uintmax_t{3} << 30,
                                    (std::uintmax_t{1} << 32) + 40}) {
    const fs::path path = Write("huge.eps", "%!" + kHeader);
    fs::resize_file(path, size);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Raises<EStreamError>([&] { ScanHeader(NativePath(path)); },
                                     u"メモリーストリームを拡張しているときにメモリーが不足しました"))
        << size;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    fs::remove(path);
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(g_open_files, 0);
}

TEST_F(LoadTest, OpenFailuresNameTheAbsolutePathAndTheSystemsReason) {
  CountOpenFiles();
  fs::create_directory(dir_ / "folder.eps");
  const Reasons& reasons = SystemReasons();
  // Each description is the system's text, without its closing full stop and line break.
  EXPECT_FALSE(reasons.missingFile.empty());
  EXPECT_TRUE(Raises<EFOpenError>([&] { ScanHeader(NativePath(dir_ / "missing.ai")); },
                                  OpenFailure(dir_ / "missing.ai", reasons.missingFile)));
  EXPECT_TRUE(Raises<EFOpenError>([&] { ScanHeader(NativePath(dir_ / "missing" / "x.ai")); },
                                  OpenFailure(dir_ / "missing" / "x.ai", reasons.missingFolder)));
  EXPECT_TRUE(Raises<EFOpenError>([&] { ScanHeader(NativePath(dir_ / "folder.eps")); },
                                  OpenFailure(dir_ / "folder.eps", reasons.folder)));
  EXPECT_EQ(g_open_files, 0);
}

TEST_F(LoadTest, TheSystemsReasonIsInTheUsersLanguage) {
  if (const std::optional<std::string> why_not = UseJapanese()) GTEST_SKIP() << *why_not;
  const std::u16string description = JapaneseMissingFile();
  EXPECT_TRUE(std::any_of(description.begin(), description.end(), [](char16_t c) { return c >= 0x3000; }))
      << test::Printable(description);
  EXPECT_TRUE(Raises<EFOpenError>([&] { ScanHeader(NativePath(dir_ / "missing.ai")); },
                                  OpenFailure(dir_ / "missing.ai", description)));
}

TEST_F(LoadTest, AFileAnotherProcessHoldsForWritingIsRefused) {
  const fs::path path = Write("busy.ai", "%!" + kHeader);
  {
    const OtherWriter writer(path);
    ASSERT_TRUE(writer.Holding());
    EXPECT_TRUE(Raises<EFOpenError>([&] { ScanHeader(NativePath(path)); },
                                    OpenFailure(path, SystemReasons().sharing)));
  }
  // Once the other process has let go, the file opens.
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
}

TEST_F(LoadTest, RelativePathsAreShownAbsoluteAndNormalised) {
  const fs::path previous = fs::current_path();
  fs::create_directory(dir_ / "sub");
  fs::current_path(dir_ / "sub");
  const std::vector<RelativeCase> cases = RelativeCases();
  std::vector<std::u16string> messages;
  for (const RelativeCase& c : cases) messages.push_back(FailureMessage([&] { ScanHeader(c.typed); }));
  fs::current_path(previous);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RelativeCase& c = cases[i];
    EXPECT_EQ(messages[i], OpenFailure(dir_ / c.names, SystemReasons().missingFile)) << test::Printable(c.typed);
  }
}

TEST(TrimDescription, DropsControlsBlanksAndFullStopsAtTheEnd) {
  EXPECT_EQ(os::TrimDescription(u"The system cannot find the file specified.\r\n"),
            u"The system cannot find the file specified");
  EXPECT_EQ(os::TrimDescription(u"a. . .\t\x01"), u"a");
  EXPECT_EQ(os::TrimDescription(u"ファイルが見つかりません。"), u"ファイルが見つかりません。");
  EXPECT_EQ(os::TrimDescription(u" .. "), u"");
}

}  // namespace
}  // namespace orvanta::test::load
