// Names on Windows are paths of a file system, never devices: the full path made by hand, files
// named like devices, the device namespace refused before any open, only files of a disk read.
#include "os.h"
#include "test_support.h"

#include <orvanta/test/system_text.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

using test::FailureMessage;
using test::kExpected;
using test::kHeader;
using test::NativePath;
using test::SystemText;

std::u16string OpenFailure(std::u16string_view shown, DWORD error) {
  return u"ファイル " + std::u16string(shown) + u" は開けません。 " + SystemText(error) + u" ";
}

// What a name that is not a file of a disk is refused with.
std::u16string NotAFile(std::u16string_view shown) { return OpenFailure(shown, ERROR_BAD_UNIT); }

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The full path, made without the system's rules for device names.
struct FullPathCase {
  const char* name;
  std::u16string path;
  std::optional<std::u16string> shown;  // nothing: not a path of a file system
  std::u16string opened;
};

void PrintTo(const FullPathCase& c, std::ostream* os) { *os << test::Printable(c.path.substr(0, 60)); }

class FullPathTest : public testing::TestWithParam<FullPathCase> {};

TEST_P(FullPathTest, IsMadeByHandAndOpenedLiterally) {
  const std::optional<os::FileSystemPath> full = os::FileSystemPathOf(GetParam().path);
  if (!GetParam().shown) {
    EXPECT_FALSE(full) << test::Printable(full->opened);
    // The message names the path as the user gave it.
    EXPECT_EQ(os::AbsolutePath(GetParam().path), GetParam().path);
    return;
  }
  ASSERT_TRUE(full);
  EXPECT_EQ(test::Printable(full->shown), test::Printable(*GetParam().shown));
  EXPECT_EQ(test::Printable(full->opened), test::Printable(GetParam().opened));
  EXPECT_EQ(test::Printable(os::AbsolutePath(GetParam().path)), test::Printable(*GetParam().shown));
}

const std::u16string kLong(400, u'a');

INSTANTIATE_TEST_SUITE_P(
    Absolute, FullPathTest,
    testing::Values(
        FullPathCase{"Plain", u"C:\\a\\b.ai", u"C:\\a\\b.ai", u"\\\\?\\C:\\a\\b.ai"},
        FullPathCase{"DotsAndSlashes", u"C:/a/./b/../c.ai", u"C:\\a\\c.ai", u"\\\\?\\C:\\a\\c.ai"},
        FullPathCase{"DotDotAboveTheRoot", u"C:\\..\\..\\c.ai", u"C:\\c.ai", u"\\\\?\\C:\\c.ai"},
        FullPathCase{"RootOfADrive", u"D:\\", u"D:\\", u"\\\\?\\D:\\"},
        FullPathCase{"DeviceNamesAreFileNames", u"C:\\a\\COM1.ai", u"C:\\a\\COM1.ai",
                     u"\\\\?\\C:\\a\\COM1.ai"},
        FullPathCase{"TrailingBlanksAndDotsAreKept", u"C:\\a.\\nul .eps", u"C:\\a.\\nul .eps",
                     u"\\\\?\\C:\\a.\\nul .eps"},
        FullPathCase{"AStreamIsKept", u"C:\\a\\b.ai:c.ai", u"C:\\a\\b.ai:c.ai", u"\\\\?\\C:\\a\\b.ai:c.ai"},
        FullPathCase{"LongerThanMaxPath", u"C:\\" + kLong + u"\\b.ai", u"C:\\" + kLong + u"\\b.ai",
                     u"\\\\?\\C:\\" + kLong + u"\\b.ai"},
        FullPathCase{"Share", u"\\\\server\\share\\a\\..\\..\\b.ai", u"\\\\server\\share\\b.ai",
                     u"\\\\?\\UNC\\server\\share\\b.ai"},
        FullPathCase{"ShareWithSlashes", u"//server/share/b.ai", u"\\\\server\\share\\b.ai",
                     u"\\\\?\\UNC\\server\\share\\b.ai"},
        FullPathCase{"LiteralDriveKeptAsGiven", u"\\\\?\\C:\\a\\..\\NUL", u"\\\\?\\C:\\a\\..\\NUL",
                     u"\\\\?\\C:\\a\\..\\NUL"},
        FullPathCase{"LiteralShareKeptAsGiven", u"\\\\?\\unc\\server\\share\\b.ai",
                     u"\\\\?\\unc\\server\\share\\b.ai", u"\\\\?\\unc\\server\\share\\b.ai"},
        FullPathCase{"Pipe", u"\\\\.\\pipe\\x.eps", std::nullopt, {}},
        FullPathCase{"PipeWithSlashes", u"//./pipe/x.eps", std::nullopt, {}},
        FullPathCase{"PipeWithMixedSeparators", u"/\\.\\pipe\\x.eps", std::nullopt, {}},
        FullPathCase{"Device", u"\\\\.\\COM1", std::nullopt, {}},
        FullPathCase{"DeviceNamespaceAlone", u"\\\\.", std::nullopt, {}},
        FullPathCase{"LiteralPipe", u"\\\\?\\pipe\\x.eps", std::nullopt, {}},
        FullPathCase{"LiteralSlashes", u"//?/C:/x.eps", std::nullopt, {}},
        FullPathCase{"ObjectManagerRoot", u"\\\\?\\GLOBALROOT\\Device\\Null", std::nullopt, {}},
        FullPathCase{"WholeVolume", u"\\\\?\\C:", std::nullopt, {}},
        FullPathCase{"ShareOnTheDeviceNamespace", u"\\\\?\\UNC\\.\\pipe\\x.eps", std::nullopt, {}},
        FullPathCase{"Empty", u"", std::nullopt, {}}),
    test::CaseName());

// Runs each test in a fresh folder that is also the current one, counting the opens.
class WindowsNamesTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = os::Calls();
    opens_.clear();
    os::Calls().createFile = [](const wchar_t* path, unsigned long access, unsigned long share,
                                unsigned long disposition, unsigned long attributes) -> void* {
      opens_.push_back({path, access, share, disposition, attributes});
      return ::CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr);
    };
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    os::Calls() = saved_;
    // The usual removal would reach the device of the same name.
    for (const std::wstring& path : written_) EXPECT_TRUE(::DeleteFileW(path.c_str()));
  }

  // Makes a file of the folder under a name that the system's usual rules would turn into a
  // device, through the literal form of its path.
  fs::path WriteLiterally(const std::wstring& name, const std::string& content) {
    const std::wstring path = L"\\\\?\\" + dir_.native() + L"\\" + name;
    written_.push_back(path);
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot make " << fs::path(name).string();
    DWORD written = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    ::CloseHandle(file);
    return dir_ / name;
  }

  struct Open {
    std::wstring path;
    unsigned long access, share, disposition, attributes;
  };
  static inline std::vector<Open> opens_;
  std::vector<std::wstring> written_;  // literal paths

  os::SystemCalls saved_{};
  test::TemporaryFolder folder_{"orvanta-names"};
  const fs::path dir_ = folder_.Path();
  fs::path previous_;
};

TEST_F(WindowsNamesTest, RelativeNamesJoinTheCurrentFolder) {
  const std::u16string dir = NativePath(dir_);
  fs::create_directory(dir_ / "sub");
  fs::current_path(dir_ / "sub");
  EXPECT_EQ(os::AbsolutePath(u"b.ai"), dir + u"\\sub\\b.ai");
  EXPECT_EQ(os::AbsolutePath(u".\\x\\..\\..\\CON.ai"), dir + u"\\CON.ai");
  EXPECT_EQ(os::AbsolutePath(u"../nul .eps"), dir + u"\\nul .eps");
  // From the root of the current folder's drive, and from the current folder of a drive.
  EXPECT_EQ(os::AbsolutePath(u"\\b.ai"), dir.substr(0, 2) + u"\\b.ai");
  EXPECT_EQ(os::AbsolutePath(dir.substr(0, 2) + u"b.ai"), dir + u"\\sub\\b.ai");
}

struct DeviceNameCase {
  const char* name;
  std::wstring file;
};

void PrintTo(const DeviceNameCase& c, std::ostream* os) { *os << fs::path(c.file).string(); }

class FileNamedLikeADeviceTest : public WindowsNamesTest,
                                 public testing::WithParamInterface<DeviceNameCase> {};

TEST_P(FileNamedLikeADeviceTest, IsTheFileOfItsFolder) {
  const fs::path path = WriteLiterally(GetParam().file, "%!" + kHeader);
  const std::u16string name = NativePath(fs::path(GetParam().file));
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
  EXPECT_EQ(ScanHeader(name), kExpected);
  EXPECT_EQ(ScanHeader(u".\\" + name), kExpected);
  ASSERT_FALSE(opens_.empty());
  EXPECT_EQ(opens_.back().path, L"\\\\?\\" + path.native());
}

TEST_P(FileNamedLikeADeviceTest, IsNamedByItsPathWhenMissing) {
  const std::u16string name = NativePath(fs::path(GetParam().file));
  EXPECT_EQ(FailureMessage([&] { ScanHeader(name); }),
            OpenFailure(NativePath(dir_) + u"\\" + name, ERROR_FILE_NOT_FOUND));
}

INSTANTIATE_TEST_SUITE_P(Names, FileNamedLikeADeviceTest,
                         testing::Values(DeviceNameCase{"Nul", L"NUL.eps"},
                                         DeviceNameCase{"NulWithABlank", L"nul .eps"},
                                         DeviceNameCase{"Con", L"CON.ai"},
                                         DeviceNameCase{"Aux", L"aux.ai"},
                                         DeviceNameCase{"Com1", L"COM1.ai"},
                                         DeviceNameCase{"Lpt1", L"LPT1.eps"},
                                         DeviceNameCase{"ConsoleInput", L"CONIN$.ai"}),
                         test::CaseName());

// A named pipe whose server notices a client.
class PipeServer {
 public:
  explicit PipeServer(const std::wstring& name)
      : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        pipe_(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1,
                                 4096, 4096, 0, nullptr)) {
    overlapped_.hEvent = event_;
    listening_ = pipe_ != INVALID_HANDLE_VALUE && !::ConnectNamedPipe(pipe_, &overlapped_) &&
                 ::GetLastError() == ERROR_IO_PENDING;
  }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;
  ~PipeServer() {
    if (pipe_ != INVALID_HANDLE_VALUE) {
      ::CancelIo(pipe_);
      ::CloseHandle(pipe_);
    }
    ::CloseHandle(event_);
  }
  bool listening() const { return listening_; }
  bool connected() const { return ::WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

 private:
  HANDLE event_;
  HANDLE pipe_;
  OVERLAPPED overlapped_{};
  bool listening_ = false;
};

TEST_F(WindowsNamesTest, TheDeviceNamespaceIsRefusedBeforeAnyOpen) {
  const std::wstring pipe = L"orvanta-test-" + std::to_wstring(::GetCurrentProcessId()) + L".eps";
  const PipeServer server(L"\\\\.\\pipe\\" + pipe);
  ASSERT_TRUE(server.listening());
  // The server's own check that it sees a client, with the system's usual open.
  {
    const PipeServer other(L"\\\\.\\pipe\\" + pipe + L"-check");
    const HANDLE client = ::CreateFileW((L"\\\\.\\pipe\\" + pipe + L"-check").c_str(), GENERIC_READ, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    ::CloseHandle(client);
    EXPECT_TRUE(other.connected());
  }
  const std::u16string name = NativePath(fs::path(pipe));
  for (const std::u16string& path : std::vector<std::u16string>{u"\\\\.\\pipe\\" + name, u"//./pipe/" + name, u"\\\\?\\pipe\\" + name, u"\\\\.\\NUL",
        u"\\\\.\\COM1", u"\\\\?\\GLOBALROOT\\Device\\Null", u"\\\\?\\C:"}) {
    EXPECT_EQ(FailureMessage([&] { ScanHeader(path); }), NotAFile(path)) << test::Printable(path);
    EXPECT_THROW(ScanHeader(path), EFOpenError);
  }
  EXPECT_TRUE(opens_.empty());
  EXPECT_FALSE(server.connected());
}

TEST_F(WindowsNamesTest, OnlyAFileOfADiskIsRead) {
  const fs::path path = WriteLiterally(L"logo.ai", "%!" + kHeader);
  static int closes;
  closes = 0;
  os::Calls().closeHandle = [](void* handle) -> int {
    ++closes;
    return ::CloseHandle(handle);
  };
  for (const unsigned long type : {DWORD{FILE_TYPE_PIPE}, DWORD{FILE_TYPE_CHAR}, DWORD{FILE_TYPE_UNKNOWN},
                                   DWORD{FILE_TYPE_REMOTE}}) {
    static unsigned long reported;
    reported = type;
    os::Calls().getFileType = [](void*) { return reported; };
    os::Calls().readFile = [](void*, void*, unsigned long, unsigned long*) -> int {
      ADD_FAILURE() << "read";
      return FALSE;
    };
    EXPECT_EQ(FailureMessage([&] { ScanHeader(NativePath(path)); }), NotAFile(NativePath(path))) << type;
  }
  EXPECT_EQ(closes, 4);
  os::Calls() = saved_;
  EXPECT_EQ(ScanHeader(NativePath(path)), kExpected);
}

// Under Wine a folder of the host is a drive: its devices open as characters, not as files.
TEST_F(WindowsNamesTest, TheHostsDevicesAreRefused) {
  if (!UnderWine()) GTEST_SKIP() << "the host's devices are Wine's drive Z:";
  for (const std::u16string path : {u"Z:\\dev\\zero", u"Z:\\dev\\null", u"Z:\\dev\\urandom"}) {
    EXPECT_EQ(FailureMessage([&] { ScanHeader(path); }), NotAFile(path)) << test::Printable(path);
  }
}

// Read only, others may read, none may write; a pipe's server could not act as the reader.
TEST_F(WindowsNamesTest, TheOpenIsReadOnlySharedForReadingAndAnonymous) {
  const fs::path path = WriteLiterally(L"logo.ai", "%!" + kHeader);
  EXPECT_EQ(ScanHeader(u"logo.ai"), kExpected);
  ASSERT_EQ(opens_.size(), 1u);
  EXPECT_EQ(opens_[0].path, L"\\\\?\\" + path.native());
  EXPECT_EQ(opens_[0].access, GENERIC_READ);
  EXPECT_EQ(opens_[0].share, FILE_SHARE_READ);
  EXPECT_EQ(opens_[0].disposition, OPEN_EXISTING);
  EXPECT_EQ(opens_[0].attributes, FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS);
}

}  // namespace
}  // namespace orvanta
