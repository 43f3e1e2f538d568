// orvanta-scan -z: the .ai and .eps members of archives, each inspected as its extracted file
// would be, without extracting anything.
#pragma once

#include "inspect.h"

#include <functional>
#include <string_view>

namespace orvanta::scan {

// The deepest archive opened: an archive among the paths or found by the walk is the first
// level, an archive inside it the second, and so on. An archive deeper than this is reported by
// its names and not opened.
inline constexpr int kArchiveDepth = 8;

// Returns true when the name ends as an archive that -z opens does: .zip, .7z, .tar, .tar.gz,
// .tgz, .tar.bz2, .tbz2, .tar.xz, .txz, .tar.zst, .tzst, .lzh or .lha, in any ASCII letter case.
bool IsArchiveName(std::u16string_view name);

// Inspects every member of the archive `file` whose name passes the file-name rule, and opens
// the archives inside it; calls `report` with each outcome in the archive's order. A failure of
// the archive itself is reported as an outcome of it.
void InspectArchive(const FileToInspect& file, Reading reading, const std::function<void(FileResult)>& report);

}  // namespace orvanta::scan
