// What the loading suite (load_test.cpp) needs of Windows: the fixture with the real system calls
// and every handle counted, the read seam counted, the system's reasons, another process holding
// a file, the user's language Japanese.
#pragma once

#include "os.h"
#include "scan.h"
#include "test_support.h"

#include <orvanta/test/system_text.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::test::load {

namespace fs = std::filesystem;

// What the reads delivered, their count, where to, and the read call that fails (0: none).
inline std::size_t g_bytes_read = 0;
inline int g_reads = 0;
inline int g_failing_read = 0;
inline std::vector<void*> g_destinations;
// The handles the loader opens and has not closed.
inline int g_open_files = 0;

inline int CountingReadFile(void* file, void* buffer, unsigned long size, unsigned long* got) {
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

// The system's reasons for the open failures every system has. Without backup semantics a
// folder cannot be opened as a file.
struct Reasons {
  std::u16string missingFile, missingFolder, folder, sharing;
};
inline const Reasons& SystemReasons() {
  static const Reasons reasons{SystemText(ERROR_FILE_NOT_FOUND), SystemText(ERROR_PATH_NOT_FOUND),
                               SystemText(ERROR_ACCESS_DENIED), SystemText(ERROR_SHARING_VIOLATION)};
  return reasons;
}

// Relative paths as a user types them, from the folder "sub", and the file each names, from the
// test's folder.
struct RelativeCase {
  std::u16string typed;
  fs::path names;
};
inline std::vector<RelativeCase> RelativeCases() {
  return {{u"./a/../../missing.ai", "missing.ai"},
          {u"a\\..\\..\\missing.ai", "missing.ai"},
          {u"missing.ai", fs::path("sub") / "missing.ai"}};
}

// Runs each test in a fresh folder with the real system calls, every handle the loader opens
// counted and checked to be closed.
class LoadTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = os::Calls();
    saved_piece_ = ReadPieceSize();
    CountOpenFiles();
    // The library is handed absolute paths in the system's own spelling.
    ASSERT_TRUE(dir_.is_absolute());
  }
  void TearDown() override {
    EXPECT_EQ(g_open_files, 0) << "a handle was left open";
    os::Calls() = saved_;
    ReadPieceSize() = saved_piece_;
  }

  fs::path Write(const std::string& name, const std::string& content) { return folder_.Write(name, content); }

  std::u16string OpenFailure(const fs::path& path, std::u16string_view description) {
    return u"ファイル " + NativePath(path) + u" は開けません。 " + std::u16string(description) + u" ";
  }

  void CountOpenFiles() {
    g_open_files = 0;
    os::Calls().createFile = [](const wchar_t* path, unsigned long access, unsigned long share,
                                unsigned long disposition, unsigned long attributes) -> void* {
      void* handle = ::CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr);
      if (handle != INVALID_HANDLE_VALUE) ++g_open_files;
      return handle;
    };
    os::Calls().closeHandle = [](void* handle) -> int {
      --g_open_files;
      return ::CloseHandle(handle);
    };
  }

  // Counts the reads, what they deliver and where to, and fails the g_failing_read-th.
  void CountReads() {
    g_bytes_read = 0;
    g_reads = 0;
    g_failing_read = 0;
    g_destinations.clear();
    os::Calls().readFile = CountingReadFile;
  }

  // The system's texts follow the locale the program started in: only the Japanese run has them.
  std::optional<std::string> UseJapanese() {
    if (::GetACP() != 932) return "runs under a Japanese locale (orvanta_header_tests.ja_JP)";
    return std::nullopt;
  }
  std::u16string JapaneseMissingFile() { return SystemText(ERROR_FILE_NOT_FOUND); }

  os::SystemCalls saved_{};
  std::size_t saved_piece_ = 0;
  test::TemporaryFolder folder_{"orvanta-load"};
  const fs::path dir_ = folder_.Path();
};

// Another process that holds the file open for writing, as long as the object lives.
class OtherWriter {
 public:
  explicit OtherWriter(const fs::path& path) {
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
  OtherWriter(const OtherWriter&) = delete;
  OtherWriter& operator=(const OtherWriter&) = delete;
  ~OtherWriter() {
    if (toChild_ != nullptr) ::CloseHandle(toChild_);
    if (process_ != nullptr) {
      ::WaitForSingleObject(process_, 10000);
      ::CloseHandle(process_);
    }
    if (fromChild_ != nullptr) ::CloseHandle(fromChild_);
  }
  bool Holding() const { return holding_; }

 private:
  HANDLE toChild_ = nullptr;
  HANDLE fromChild_ = nullptr;
  HANDLE process_ = nullptr;
  bool holding_ = false;
};

}  // namespace orvanta::test::load
