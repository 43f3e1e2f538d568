// What the tests of orvanta-scan's parts need that each system does its own way
// (scan_test_system_posix.cpp, scan_test_system_win32.cpp): a path as the tool carries it, the
// system's reasons as the tool shows them, the language of the programs' texts, and a folder
// that cannot be opened.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace orvanta::scan::test_support {

// Returns a path as the tool carries it (path_text.h), in the system's own spelling.
std::string ToolPath(const std::filesystem::path& path);

// Returns the path of a name, given as the tool's bytes, as the system takes it.
std::filesystem::path NativeName(const std::string& bytes);

// A name's part that is no text, as the tool carries it: on POSIX the byte FF, which is not
// UTF-8; on Windows the lone surrogate U+DCFF that stands for it. Escaped shows both as \xff.
std::string ByteFF();

// What the walk puts between a folder's path and an entry's name.
std::string Separator();

// The system's reasons, UTF-8, in the language the test runs in: as the library's open-failure
// message carries them (Reasons), and as the tool's own lines do, after a colon or at a line's
// end (ToolReasons). They differ on Windows only, where the tool's lose the closing "。" of a
// Japanese text, as a POSIX reason has none.
struct SystemReasons {
  std::string missingFile;    // opening a file that is not there
  std::string missingFolder;  // opening a file in a folder that is not there
  std::string folderAsFile;   // opening a folder as a file
  std::string folderAsList;   // reading a folder as a list of paths
};
const SystemReasons& Reasons();
const SystemReasons& ToolReasons();

// Makes the programs' own texts the source (English) texts for a test, and gives back the
// texts the test started with. On POSIX this is the C locale. On Windows the texts follow the
// UI language the program starts with, for every thread; there the suites that expect English
// run under an English locale only.
void UseSourceTexts();
void RestoreTexts();

// Standard output or standard error (1 or 2) sent to a file or to a pipe while the object lives.
class RedirectedStream {
 public:
  enum class To { kFile, kPipe };
  RedirectedStream(int stream, To to);
  RedirectedStream(const RedirectedStream&) = delete;
  RedirectedStream& operator=(const RedirectedStream&) = delete;
  ~RedirectedStream();

 private:
  int stream_;
  int saved_;         // the stream as it was
  int kept_ = -1;     // the pipe's other end, open so that it stays a pipe
  std::FILE* file_ = nullptr;  // the file, a temporary one
};

// A folder that the tool cannot open while the object lives: on POSIX without permissions (and
// without the power to pass over them that root has, for this thread and those it starts), on
// Windows held open by this process without sharing.
class LockedFolder {
 public:
  explicit LockedFolder(const std::filesystem::path& path);
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  ~LockedFolder();

  // The reason the tool's walk gives for it.
  std::string Reason() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvanta::scan::test_support
