// The archive reader on POSIX systems: a module beside the program, loaded when the first
// archive is met, so that a run without -z never maps libarchive's compression libraries. It is
// found only at its place relative to the program's own file, never through the environment or
// the current folder: what a user's input names must not choose the code that runs.
#include "archive_library_load.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string_view>

// A program with the reader linked in, as the tests and the fuzz target are, uses that one.
#pragma weak orvanta_archive_library_1

namespace orvanta::scan {
namespace {

// Returns the folder of the running program's file, with its final '/', or nothing.
std::string ProgramFolder() {
  std::array<char, 4096> program{};
  const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= program.size()) return {};
  const std::string_view path(program.data(), static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

ArchiveLibraryLoad Load() {
  ArchiveLibraryLoad load;
  if (&orvanta_archive_library_1 != nullptr) {
    load.calls = &orvanta_archive_library_1;
    return load;
  }
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    load.failure = "/proc/self/exe: the program's own place is not known";
    return load;
  }
  const std::string path = folder + ORVANTA_ARCHIVE_LIBRARY_FROM_PROGRAM;
  // Bound whole at once: a module that lacks a library fails here, with the reason, and not in
  // the middle of an archive.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* reason = ::dlerror();
    load.failure = reason ? reason : path;
    return load;
  }
  const auto* table = static_cast<const orvanta_archive_library*>(::dlsym(module, ORVANTA_ARCHIVE_LIBRARY_SYMBOL));
  if (!table || table->size != sizeof(orvanta_archive_library)) {
    ::dlclose(module);
    load.failure = path + ": not the archive reader of this orvanta-scan";
    return load;
  }
  load.calls = table;  // kept loaded to the end of the run
  return load;
}

}  // namespace

const ArchiveLibraryLoad& ArchiveLibrary() {
  static const ArchiveLibraryLoad load = Load();
  return load;
}

}  // namespace orvanta::scan
