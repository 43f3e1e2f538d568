// Loading real files on Windows: the read seam, share modes, a size or a name the system refuses,
// and the code page. What every system does is in load_test.cpp.
#include "load_hooks.h"
#include "os.h"
#include "scan.h"
#include "test_support.h"

#include <orvanta/test/system_text.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

using test::kHeader;
using test::kExpected;
using test::FailureMessage;
using test::NativePath;
using test::SystemText;
using test::load::LoadTest;

TEST_F(LoadTest, RepeatsReadsThatDeliverLess) {
  static int reads;
  reads = 0;
  os::Calls().readFile = [](void* file, void* buffer, unsigned long size, unsigned long* got) -> int {
    ++reads;
    return ::ReadFile(file, buffer, std::min<unsigned long>(size, 7), got, nullptr);
  };
  EXPECT_EQ(ScanHeader(NativePath(Write("logo.ai", "%!" + kHeader + std::string(100, 'x')))), kExpected);
  EXPECT_GT(reads, 20);
}

TEST_F(LoadTest, FailedOrEmptyReadsAreReadErrors) {
  const std::u16string path = NativePath(Write("logo.ai", "%!" + kHeader + std::string(100, 'x')));

  os::Calls().readFile = [](void*, void*, unsigned long, unsigned long* got) -> int {
    *got = 0;
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  };
  EXPECT_EQ(FailureMessage([&] { ScanHeader(path); }), u"ストリームからの読み取りエラー");
  EXPECT_THROW(ScanHeader(path), EReadError);
  EXPECT_EQ(test::load::g_open_files, 0);

  // A read that succeeds with no bytes before the size is reached: the file ended early.
  os::Calls().readFile = saved_.readFile;
  os::Calls().getFileSizeEx = [](void* file, std::int64_t* size) -> int {
    LARGE_INTEGER value{};
    const BOOL ok = ::GetFileSizeEx(file, &value);
    *size = value.QuadPart + 10;
    return ok;
  };
  EXPECT_EQ(FailureMessage([&] { ScanHeader(path); }), u"ストリームからの読み取りエラー");
  EXPECT_THROW(ScanHeader(path), EReadError);
}

TEST_F(LoadTest, ASizeThatCannotBeHadIsAnOpenFailure) {
  const fs::path path = Write("logo.ai", "%!" + kHeader);
  os::Calls().getFileSizeEx = [](void*, std::int64_t*) -> int {
    ::SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  };
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }), OpenFailure(path, SystemText(ERROR_INVALID_FUNCTION)));
  EXPECT_THROW(ScanHeader(NativePath(path)), EFOpenError);
}

TEST_F(LoadTest, ANameWithANulIsRefusedRatherThanCut) {
  Write("logo.ai", "%!" + kHeader);
  const std::u16string path = NativePath(dir_ / "logo.ai") + std::u16string(1, u'\0') + u".eps";
  EXPECT_THROW(ScanHeader(path), EFOpenError);
  const std::u16string message = FailureMessage([&] { ScanHeader(path); });
  EXPECT_NE(message.find(SystemText(ERROR_INVALID_NAME)), std::u16string::npos);
}

// Opens the file as another handle of this process, and closes it when the object goes; share
// modes apply between handles, whichever process holds them.
class OtherHandle {
 public:
  OtherHandle(const fs::path& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;
  ~OtherHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

struct SharingCase {
  const char* name;
  DWORD access;
  DWORD share;
  bool refused;
};

void PrintTo(const SharingCase& c, std::ostream* os) {
  *os << "access " << std::hex << c.access << ", share " << c.share;
}

class SharingTest : public LoadTest, public testing::WithParamInterface<SharingCase> {};

TEST_P(SharingTest, OthersMayReadButNoneMayWrite) {
  const fs::path path = Write("busy.ai", "%!" + kHeader);
  {
    const OtherHandle other(path, GetParam().access, GetParam().share);
    ASSERT_TRUE(other.valid());
    if (GetParam().refused) {
      EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }),
                OpenFailure(path, SystemText(ERROR_SHARING_VIOLATION)));
    } else {
      EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
    }
  }
  // Once the other has let go the file opens, and the scan's own handle is gone afterwards:
  // nothing keeps a writer that shuts everyone out from opening it.
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
  const OtherHandle exclusive(path, GENERIC_READ | GENERIC_WRITE, 0);
  EXPECT_TRUE(exclusive.valid());
}

INSTANTIATE_TEST_SUITE_P(
    Holders, SharingTest,
    testing::Values(
        SharingCase{"WriterLettingOthersReadAndWrite", GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
        SharingCase{"ReaderAndWriter", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    true},
        SharingCase{"ReaderShuttingOthersOut", GENERIC_READ, 0, true},
        SharingCase{"ReaderLettingOnlyWritersIn", GENERIC_READ, FILE_SHARE_WRITE, true},
        SharingCase{"Reader", GENERIC_READ, FILE_SHARE_READ, false},
        SharingCase{"ReaderLettingAllIn", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false}),
    test::CaseName());

TEST(WindowsCodePage, IsTheSystemsAnsiCodePage) {
  EXPECT_EQ(AnsiCodePage(), "CP" + std::to_string(::GetACP()));
  // The test runs under a locale chosen for it; then the code page must be that locale's.
  if (const char* expected = std::getenv("ORVANTA_EXPECT_ACP")) {
    EXPECT_EQ(std::to_string(::GetACP()), expected);
  }
}

TEST(WindowsCodePage, DecodesNamedCodePagesWithTheSystem) {
  EXPECT_EQ(DecodeBytes("\x93\xFA\x96\x7B", "CP932"), u"\u65E5\u672C");
  EXPECT_EQ(DecodeBytes("\x93\xFA\x96\x7B", "cp932"), u"\u65E5\u672C");
  EXPECT_EQ(DecodeBytes("\x93\xFA\x96\x7B", "CP1252"), u"\u201C\u00FA\u2013{");
  EXPECT_EQ(DecodeBytes("\xE6\x97\xA5", "CP65001"), u"\u65E5");
  // A code page the system does not have, or a name that is none: ASCII, and U+FFFD beyond it.
  EXPECT_EQ(DecodeBytes("a\xE9" "b", "CP99999"), u"a\uFFFDb");
  EXPECT_EQ(DecodeBytes("a\xE9" "b", "CP"), u"a\uFFFDb");
  EXPECT_EQ(DecodeBytes("a\xE9" "b", "CP1252x"), u"a\uFFFDb");
}

// The same file gives different texts under different code pages.
TEST_F(LoadTest, TheHeaderIsDecodedWithTheAnsiCodePage) {
  const fs::path path = Write("sjis.ai", "%!PS-Adobe-3.0\r\n%%Creator: \x93\xFA\x96\x7B\r\n" +
                                             std::string(60, ' '));
  std::u16string expected;
  switch (::GetACP()) {
    case 932: expected = u"\u65E5\u672C"; break;
    case 1252: expected = u"\u201C\u00FA\u2013{"; break;
    default: GTEST_SKIP() << "no expectation for code page " << ::GetACP();
  }
  const HeaderInfo info = ScanHeader(NativePath(path));
  ASSERT_TRUE(info.fileVersion);
  EXPECT_EQ(test::Printable(*info.fileVersion), test::Printable(expected));
}

}  // namespace
}  // namespace orvanta
