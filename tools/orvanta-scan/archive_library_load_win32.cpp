// The archive reader on Windows: linked into the program.
#include "archive_library_load.h"

namespace orvanta::scan {

const ArchiveLibraryLoad& ArchiveLibrary() {
  static const ArchiveLibraryLoad linked{&orvanta_archive_library_1, {}};
  return linked;
}

}  // namespace orvanta::scan
