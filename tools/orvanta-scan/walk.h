// orvanta-scan's folder walk: the accepted names below a folder, in byte order, depth first.
#pragma once

#include <functional>
#include <string>

namespace orvanta::scan {

// Returns whether the path, given as bytes, names a folder (following links).
bool IsFolder(const std::string& path);

// Calls `visit` with each entry below a folder that the file-name rule accepts, depth first,
// in byte order of the names; calls `failed` with a folder that cannot be read and the reason.
// Links to folders are not followed.
void WalkFolder(const std::string& folder, const std::function<void(const std::string&)>& visit,
                const std::function<void(const std::string&, const std::string&)>& failed);

}  // namespace orvanta::scan
