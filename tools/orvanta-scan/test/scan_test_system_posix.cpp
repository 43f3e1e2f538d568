// What the tool's tests need of a POSIX system.
#include "scan_test_system.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdlib.h>

#include <cstdio>

namespace orvanta::scan::test_support {

namespace fs = std::filesystem;

// Gives the tests POSIX path forms and the error texts they expect, with two guards that alter the
// system for their lifetime. One sends a standard stream to a pipe or a temporary file, the other
// makes a folder unreadable. Each constructor records what its destructor needs to put things
// back, so the effect ends with the object's scope.
std::string ToolPath(const fs::path& path) { return path.native(); }

fs::path NativeName(const std::string& bytes) { return fs::path(bytes); }

std::string ByteFF() { return "\xff"; }

std::string Separator() { return "/"; }

const SystemReasons& Reasons() {
  static const SystemReasons reasons{"No such file or directory", "No such file or directory", "Is a directory",
                                     "Is a directory"};
  return reasons;
}

const SystemReasons& ToolReasons() { return Reasons(); }

void UseSourceTexts() { ::setenv("LC_ALL", "C", 1); }

void RestoreTexts() { ::unsetenv("LC_ALL"); }

RedirectedStream::RedirectedStream(int stream, To to) : stream_(stream), saved_(::dup(stream)) {
  // Text buffered so far belongs to the old target and must leave before the descriptor changes.
  std::fflush(stream == 1 ? stdout : stderr);
  int ends[2] = {-1, -1};
  if (to == To::kPipe) {
    if (::pipe(ends) != 0) return;
    kept_ = ends[0];
  } else {
    file_ = std::tmpfile();
    if (file_ == nullptr) return;
    ends[1] = ::dup(::fileno(file_));
  }
  ::dup2(ends[1], stream);
  ::close(ends[1]);
}

RedirectedStream::~RedirectedStream() {
  // Flushed while still redirected, or the buffered text would reach the restored stream.
  std::fflush(stream_ == 1 ? stdout : stderr);
  ::dup2(saved_, stream_);
  ::close(saved_);
  if (kept_ >= 0) ::close(kept_);
  if (file_ != nullptr) std::fclose(file_);
}

struct LockedFolder::State {
  fs::path path;
  __user_cap_header_struct header{};
  __user_cap_data_struct saved[2]{};
  bool lowered = false;
};

LockedFolder::LockedFolder(const fs::path& path) : state_(std::make_unique<State>()) {
  state_->path = path;
  fs::create_directory(path);
  fs::permissions(path, fs::perms::none);
  state_->header.version = _LINUX_CAPABILITY_VERSION_3;
  if (::syscall(SYS_capget, &state_->header, state_->saved) != 0) return;
  __user_cap_data_struct lowered[2] = {state_->saved[0], state_->saved[1]};
  // Mode 0 does not stop a process holding these capabilities, numbers 1 and 2, so mask 6 is
  // cleared. The permitted set is untouched, which lets the destructor raise them again.
  lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  state_->lowered = ::syscall(SYS_capset, &state_->header, lowered) == 0;
}

LockedFolder::~LockedFolder() {
  if (state_->lowered) ::syscall(SYS_capset, &state_->header, state_->saved);
  fs::permissions(state_->path, fs::perms::owner_all);
}

std::string LockedFolder::Reason() const { return "Permission denied"; }

}  // namespace orvanta::scan::test_support
