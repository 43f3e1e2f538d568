// Loading real files on Windows: share modes, the system's error texts, paths and the code page.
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

std::u16string OpenFailure(const fs::path& path, DWORD error) {
  return u"ファイル " + NativePath(path) + u" は開けません。 " + SystemText(error) + u" ";
}

// Counts the handles the loader opens and closes, so that every path can be checked to close
// what it opened.
int g_open_handles = 0;

// Runs each test in a fresh folder with the real system calls.
class WindowsLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = os::Calls();
    g_open_handles = 0;
    os::Calls().createFile = [](const wchar_t* path, unsigned long access, unsigned long share,
                                unsigned long disposition, unsigned long attributes) -> void* {
      void* handle = ::CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr);
      if (handle != INVALID_HANDLE_VALUE) ++g_open_handles;
      return handle;
    };
    os::Calls().closeHandle = [](void* handle) -> int {
      --g_open_handles;
      return ::CloseHandle(handle);
    };
    // The library is handed absolute paths in the system's own spelling.
    ASSERT_TRUE(dir_.is_absolute());
  }
  void TearDown() override {
    EXPECT_EQ(g_open_handles, 0) << "a handle was left open";
    os::Calls() = saved_;
  }

  fs::path Write(const std::string& name, const std::string& content) { return folder_.Write(name, content); }

  os::SystemCalls saved_{};
  test::TemporaryFolder folder_{"orvanta-load"};
  const fs::path dir_ = folder_.Path();
};

TEST_F(WindowsLoadTest, RepeatsReadsThatDeliverLess) {
  static int reads;
  reads = 0;
  os::Calls().readFile = [](void* file, void* buffer, unsigned long size, unsigned long* got) -> int {
    ++reads;
    return ::ReadFile(file, buffer, std::min<unsigned long>(size, 7), got, nullptr);
  };
  EXPECT_EQ(ScanHeader(NativePath(Write("logo.ai", "%!" + kHeader + std::string(100, 'x')))), kExpected);
  EXPECT_GT(reads, 20);
}

TEST_F(WindowsLoadTest, FailedOrEmptyReadsAreReadErrors) {
  const std::u16string path = NativePath(Write("logo.ai", "%!" + kHeader + std::string(100, 'x')));

  os::Calls().readFile = [](void*, void*, unsigned long, unsigned long* got) -> int {
    *got = 0;
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  };
  EXPECT_EQ(FailureMessage([&] { ScanHeader(path); }), u"ストリームからの読み取りエラー");
  EXPECT_THROW(ScanHeader(path), EReadError);
  EXPECT_EQ(g_open_handles, 0);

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

// What the reads delivered and where to, and the read call that fails (0: none).
std::size_t g_bytes_read = 0;
int g_reads = 0;
int g_failing_read = 0;
std::vector<void*> g_destinations;
int CountingReadFile(void* file, void* buffer, unsigned long size, unsigned long* got) {
  g_destinations.push_back(buffer);
  if (++g_reads == g_failing_read) {
    *got = 0;
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  const BOOL ok = ::ReadFile(file, buffer, size, got, nullptr);
  g_bytes_read += *got;
  return ok;
}

TEST_F(WindowsLoadTest, TheFileIsReadToItsEndThroughOneBufferAndAFailureAfterTheHeaderIsAReadError) {
  const std::size_t saved_piece = ReadPieceSize();
  ReadPieceSize() = 37;
  const std::string content = "%!" + kHeader + std::string(1000, 'x');
  const std::u16string path = NativePath(Write("logo.ai", content));
  g_bytes_read = 0;
  g_reads = 0;
  g_failing_read = 0;
  g_destinations.clear();
  os::Calls().readFile = CountingReadFile;
  EXPECT_EQ(ScanHeader(path), kExpected);
  EXPECT_EQ(g_bytes_read, content.size());
  EXPECT_EQ(std::count(g_destinations.begin(), g_destinations.end(), g_destinations.front()),
            static_cast<std::ptrdiff_t>(g_destinations.size()));
  // The last read, long after the header, fails.
  g_failing_read = g_reads;
  g_reads = 0;
  EXPECT_EQ(FailureMessage([&] { ScanHeader(path); }), u"ストリームからの読み取りエラー");
  ReadPieceSize() = saved_piece;
}

TEST_F(WindowsLoadTest, NoMemoryIsOutOfMemory) {
  os::Calls().allocate = [](std::size_t) -> void* { return nullptr; };
  const std::u16string path = NativePath(Write("logo.ai", "%!" + kHeader));
  EXPECT_EQ(FailureMessage([&] { ScanHeader(path); }), u"メモリが足りません");
  EXPECT_THROW(ScanHeader(path), EOutOfMemory);
}

TEST_F(WindowsLoadTest, FilesOfTwoGibibytesOrMoreAreStreamErrorsWithoutTakingMemory) {
  static int allocations;
  allocations = 0;
  os::Calls().allocate = [](std::size_t size) {
    ++allocations;
    return std::malloc(size);
  };
  // Sparse files: 2^32 + 40 would wrap to a small count if it were cut to 32 bits.
  for (const std::uintmax_t size : {std::uintmax_t{1} << 31, std::uintmax_t{3} << 30,
                                    (std::uintmax_t{1} << 32) + 40}) {
    const fs::path path = Write("huge.eps", "%!" + kHeader);
    fs::resize_file(path, size);
    EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }),
              u"メモリーストリームを拡張しているときにメモリーが不足しました")
        << size;
    EXPECT_THROW(ScanHeader(NativePath(path)), EStreamError);
    fs::remove(path);
  }
  EXPECT_EQ(allocations, 0);
}

TEST_F(WindowsLoadTest, OpenFailuresNameTheAbsolutePathAndTheSystemsReason) {
  fs::create_directory(dir_ / "folder.eps");
  // Each description is the system's text, without its closing full stop and line break.
  EXPECT_FALSE(SystemText(ERROR_FILE_NOT_FOUND).empty());
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(dir_ / "missing.ai")); }),
            OpenFailure(dir_ / "missing.ai", ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(dir_ / "missing" / "x.ai")); }),
            OpenFailure(dir_ / "missing" / "x.ai", ERROR_PATH_NOT_FOUND));
  // Without backup semantics a folder cannot be opened as a file.
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(dir_ / "folder.eps")); }),
            OpenFailure(dir_ / "folder.eps", ERROR_ACCESS_DENIED));
  EXPECT_THROW(ScanHeader(NativePath(dir_ / "missing.ai")), EFOpenError);
  EXPECT_THROW(ScanHeader(NativePath(dir_ / "folder.eps")), EFOpenError);
}

TEST_F(WindowsLoadTest, ASizeThatCannotBeHadIsAnOpenFailure) {
  const fs::path path = Write("logo.ai", "%!" + kHeader);
  os::Calls().getFileSizeEx = [](void*, std::int64_t*) -> int {
    ::SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  };
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }), OpenFailure(path, ERROR_INVALID_FUNCTION));
  EXPECT_THROW(ScanHeader(NativePath(path)), EFOpenError);
}

TEST_F(WindowsLoadTest, ANameWithANulIsRefusedRatherThanCut) {
  Write("logo.ai", "%!" + kHeader);
  const std::u16string path = NativePath(dir_ / "logo.ai") + std::u16string(1, u'\0') + u".eps";
  EXPECT_THROW(ScanHeader(path), EFOpenError);
  const std::u16string message = FailureMessage([&] { ScanHeader(path); });
  EXPECT_NE(message.find(SystemText(ERROR_INVALID_NAME)), std::u16string::npos);
}

TEST_F(WindowsLoadTest, RelativePathsAreMadeAbsolute) {
  const fs::path previous = fs::current_path();
  fs::create_directory(dir_ / "sub");
  ASSERT_TRUE(::SetCurrentDirectoryW((dir_ / "sub").c_str()));
  const std::u16string backslashes = FailureMessage([] { ScanHeader(u"a\\..\\..\\missing.ai"); });
  const std::u16string slashes = FailureMessage([] { ScanHeader(u"./a/../../missing.ai"); });
  const std::u16string plain = FailureMessage([] { ScanHeader(u"missing.ai"); });
  fs::current_path(previous);
  EXPECT_EQ(backslashes, OpenFailure(dir_ / "missing.ai", ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(slashes, OpenFailure(dir_ / "missing.ai", ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(plain, OpenFailure(dir_ / "sub" / "missing.ai", ERROR_FILE_NOT_FOUND));
}

TEST_F(WindowsLoadTest, TheSystemsReasonIsInTheUsersLanguage) {
  if (::GetACP() != 932) GTEST_SKIP() << "runs under a Japanese locale (orvanta_header_tests.ja_JP)";
  const std::u16string description = SystemText(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(std::any_of(description.begin(), description.end(), [](char16_t c) { return c >= 0x3000; }))
      << test::Printable(description);
  EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(dir_ / "missing.ai")); }),
            OpenFailure(dir_ / "missing.ai", ERROR_FILE_NOT_FOUND));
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

// Another process that holds the file open for writing, as long as the object lives.
class OtherProcess {
 public:
  explicit OtherProcess(const fs::path& path) {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path program = fs::path(std::wstring(self, length)).parent_path() / "orvanta_hold_file.exe";
    std::wstring command = L"\"" + program.native() + L"\" \"" + path.native() + L"\"";

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE child_in = nullptr;
    HANDLE child_out = nullptr;
    if (!::CreatePipe(&child_in, &toChild_, &inherit, 0) ||
        !::CreatePipe(&fromChild_, &child_out, &inherit, 0)) {
      return;
    }
    ::SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &process);
    ::CloseHandle(child_in);
    ::CloseHandle(child_out);
    if (!started) return;
    ::CloseHandle(process.hThread);
    process_ = process.hProcess;
    // The child writes one byte once it holds the file.
    char byte = 0;
    DWORD count = 0;
    holding_ = ::ReadFile(fromChild_, &byte, 1, &count, nullptr) && count == 1;
  }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;
  ~OtherProcess() {
    if (toChild_ != nullptr) ::CloseHandle(toChild_);
    if (process_ != nullptr) {
      ::WaitForSingleObject(process_, 10000);
      ::CloseHandle(process_);
    }
    if (fromChild_ != nullptr) ::CloseHandle(fromChild_);
  }
  bool holding() const { return holding_; }

 private:
  HANDLE toChild_ = nullptr;
  HANDLE fromChild_ = nullptr;
  HANDLE process_ = nullptr;
  bool holding_ = false;
};

TEST_F(WindowsLoadTest, AFileAnotherProcessHoldsForWritingIsRefused) {
  const fs::path path = Write("busy.ai", "%!" + kHeader);
  {
    const OtherProcess writer(path);
    ASSERT_TRUE(writer.holding());
    EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }), OpenFailure(path, ERROR_SHARING_VIOLATION));
    EXPECT_THROW(ScanHeader(NativePath(path)), EFOpenError);
  }
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
}

struct SharingCase {
  const char* name;
  DWORD access;
  DWORD share;
  bool refused;
};

void PrintTo(const SharingCase& c, std::ostream* os) {
  *os << "access " << std::hex << c.access << ", share " << c.share;
}

class SharingTest : public WindowsLoadTest, public testing::WithParamInterface<SharingCase> {};

TEST_P(SharingTest, OthersMayReadButNoneMayWrite) {
  const fs::path path = Write("busy.ai", "%!" + kHeader);
  {
    const OtherHandle other(path, GetParam().access, GetParam().share);
    ASSERT_TRUE(other.valid());
    if (GetParam().refused) {
      EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }),
                OpenFailure(path, ERROR_SHARING_VIOLATION));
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
TEST_F(WindowsLoadTest, TheHeaderIsDecodedWithTheAnsiCodePage) {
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
