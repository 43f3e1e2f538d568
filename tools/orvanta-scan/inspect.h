// The inspection of one file by orvanta-scan, with the texts the window would show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::scan {

// Everything the tool reports about one file.
struct FileResult {
  std::string path;  // bytes as given, or as built by the folder walk
  bool found = false;
  std::optional<std::u16string> fileVersion;
  std::optional<std::u16string> creatorVersion;
  std::optional<std::u16string> error;  // the refusal or failure message
};

// How much of a file is read: all of it, as the window reads it, or only until its header is
// known.
enum class Reading { kWholeFile, kUntilHeader };

// Applies the file-name rule to a path given as native bytes, then scans the file.
FileResult InspectFile(std::string_view nativePath, Reading reading = Reading::kWholeFile);

}  // namespace orvanta::scan
