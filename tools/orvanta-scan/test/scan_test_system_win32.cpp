// What the tool's tests need of Windows.
#include "scan_test_system.h"

#include "path_text.h"

#include <orvanta/text.h>

#include <orvanta/test/system_text.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace orvanta::scan::test_support {

namespace fs = std::filesystem;

// Gives the tests Windows path forms and error texts, the latter asked of the system because they
// follow its language. The texts come in two forms, as the system words them and as the tool shows
// them. The stream guard swaps a descriptor and puts it back in its destructor; the folder guard
// holds an unshared handle, so closing that handle is all the undoing it needs.
std::string ToolPath(const fs::path& path) {
  // make_preferred works on a copy and turns a/b into a\b, matching what Separator() gives.
  const std::wstring native = fs::path(path).make_preferred().native();
  return PathBytes(std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
}

fs::path NativeName(const std::string& bytes) {
  const std::u16string text = PathText(bytes);
  return fs::path(std::wstring(text.begin(), text.end()));
}

std::string ByteFF() { return PathBytes(std::u16string(1, char16_t{0xDCFF})); }

std::string Separator() { return "\\"; }

namespace {

// A system text as the tool's lines show it: the library keeps a Japanese text's closing "。".
std::string ToolReason(DWORD error) {
  std::u16string text = test::SystemText(error);
  // ends_with is false for an empty text, so pop_back has a character to take.
  if (text.ends_with(u"\u3002")) text.pop_back();
  return ToUtf8(text);
}

}  // namespace

const SystemReasons& Reasons() {
  static const SystemReasons reasons{
      ToUtf8(test::SystemText(ERROR_FILE_NOT_FOUND)), ToUtf8(test::SystemText(ERROR_PATH_NOT_FOUND)),
      // Without backup semantics a folder cannot be opened as a file.
      ToUtf8(test::SystemText(ERROR_ACCESS_DENIED)), ToUtf8(test::SystemText(ERROR_ACCESS_DENIED))};
  return reasons;
}

const SystemReasons& ToolReasons() {
  static const SystemReasons reasons{ToolReason(ERROR_FILE_NOT_FOUND), ToolReason(ERROR_PATH_NOT_FOUND),
                                     ToolReason(ERROR_ACCESS_DENIED), ToolReason(ERROR_ACCESS_DENIED)};
  return reasons;
}

void UseSourceTexts() {}

void RestoreTexts() {}

RedirectedStream::RedirectedStream(int stream, To to) : stream_(stream), saved_(::_dup(stream)) {
  std::fflush(stream == 1 ? stdout : stderr);
  int ends[2] = {-1, -1};
  if (to == To::kPipe) {
    // Binary mode keeps a line feed one byte instead of CR LF.
    if (::_pipe(ends, 4096, _O_BINARY) != 0) return;
    kept_ = ends[0];
  } else {
    file_ = std::tmpfile();
    if (file_ == nullptr) return;
    // A duplicate, so closing ends[1] below leaves file_ its own descriptor for fclose.
    ends[1] = ::_dup(::_fileno(file_));
  }
  ::_dup2(ends[1], stream);  // for 1 and 2 the process's standard handle too
  ::_close(ends[1]);
}

RedirectedStream::~RedirectedStream() {
  std::fflush(stream_ == 1 ? stdout : stderr);
  ::_dup2(saved_, stream_);
  ::_close(saved_);
  if (kept_ >= 0) ::_close(kept_);
  if (file_ != nullptr) std::fclose(file_);
}

struct LockedFolder::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
};

LockedFolder::LockedFolder(const fs::path& path) : state_(std::make_unique<State>()) {
  fs::create_directory(path);
  // Share mode 0 makes later opens for reading fail with ERROR_SHARING_VIOLATION, the error
  // Reason() words; a folder opens only with backup semantics.
  state_->handle = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                 nullptr);
}

LockedFolder::~LockedFolder() {
  if (state_->handle != INVALID_HANDLE_VALUE) ::CloseHandle(state_->handle);
}

std::string LockedFolder::Reason() const { return ToolReason(ERROR_SHARING_VIOLATION); }

}  // namespace orvanta::scan::test_support
