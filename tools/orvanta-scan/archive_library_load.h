// The archive reader's calls, had once for the whole run: loaded on POSIX systems, linked in on
// Windows.
#pragma once

#include "archive_library.h"

#include <string>

namespace orvanta::scan {

struct ArchiveLibraryLoad {
  const orvanta_archive_library* calls = nullptr;  // null when the reader could not be had
  std::string failure;                              // then why, in the system's words
};

// Returns the archive reader, loading it on the first call; every later call gives the same
// answer, from any thread.
const ArchiveLibraryLoad& ArchiveLibrary();

}  // namespace orvanta::scan
