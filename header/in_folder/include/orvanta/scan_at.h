// POSIX: the header scans of a file named relative to an open folder, for a walk that goes deeper
// than any whole path may be long.
#pragma once

#include <orvanta/header.h>

#include <string_view>

namespace orvanta {

// ScanHeader of the file `name` of the open folder `folder`, by the same rules (its type known
// before it is opened, only a regular file read) and with the same texts; messages name the file
// by `shown`, its whole path.
HeaderInfo ScanHeaderAt(int folder, std::string_view name, std::u16string_view shown);

// ScanHeaderFast of the file `name` of the open folder `folder`, as ScanHeaderAt.
HeaderInfo ScanHeaderFastAt(int folder, std::string_view name, std::u16string_view shown);

}  // namespace orvanta
