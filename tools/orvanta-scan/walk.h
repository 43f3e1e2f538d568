// orvanta-scan's folder walk: the accepted names below a folder, in byte order, depth first.
#pragma once

#include "inspect.h"

#include <orvanta/header.h>
#include <orvanta/stream_scan.h>

#include <memory>

#include <functional>
#include <string>
#include <string_view>

namespace orvanta::scan {

// Returns whether the path, given as bytes, names a folder (following links).
bool IsFolder(const std::string& path);

// Returns whether the path, given as bytes, names nothing at all: no file, folder or link.
bool NamesNothing(const std::string& path);

// Calls `visit` with each entry below a folder that the file-name rule accepts, depth first,
// in byte order of the names; calls `failed` with a folder that cannot be read and the reason
// (UTF-8, in the user's language). Links to folders are not followed, nor anything put in a
// folder's place during the walk; a folder that is one of the folders above it (mounted inside
// itself) is reported as a loop and not walked again; no depth makes it fail. A folder moved
// away during the walk is walked to its end where it went, its files named by the paths they
// were found by; the rest of the tree is still walked.
// With `archives`, the archives that -z opens are visited too. `passed` (if any) is called with
// the path of each other file the walk passes over.
void WalkFolder(const std::string& folder, const std::function<void(FileToInspect)>& visit,
                const std::function<void(const std::string&, const std::string&)>& failed,
                bool archives = false, const std::function<void(std::u16string_view)>& passed = nullptr);

// Scans a file, reached through its open folder when the walk found it; `path` is its path as
// text, for the messages.
HeaderInfo ScanFound(const FileToInspect& file, std::u16string_view path, Reading reading);

// Opens a file by the scan's rules, through its open folder when the walk found it, for a
// program that reads its bytes itself; throws EFOpenError.
std::unique_ptr<SeekableFile> OpenFound(const FileToInspect& file, std::u16string_view path);

}  // namespace orvanta::scan
