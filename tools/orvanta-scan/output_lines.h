// The lines orvanta-scan prints for one file: text, standard error and JSON.
#pragma once

#include "inspect.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::scan {

// Returns the tab-separated line for an inspected file, or nothing when the result is an error;
// a member of an archive adds its names, outermost first, each in a field of its own.
std::optional<std::string> TextLine(const FileResult& result);

// Returns the standard-error line for a refused or failed file, or nothing when it was inspected.
std::optional<std::string> ErrorLine(const FileResult& result);

// Returns the JSON object line for a result, ending in a line feed.
std::string JsonLine(const FileResult& result);

// Returns a path's JSON members: "path" with its text, and "pathBytes", null unless the text does
// not give back the path's bytes (they are not UTF-8), then their base64.
std::string JsonPathMembers(std::string_view path);

// Returns the first line of CSV output: the byte-order mark and the header row.
std::string CsvHeader();

// Returns the CSV record for a result, ending in CR LF.
std::string CsvLine(const FileResult& result);

// Returns a path's field of a CSV record.
std::string CsvPathField(std::string_view path);

// Returns the standard-error line that follows the refusal of a folder given without -r.
std::string FolderHintLine(std::string_view folder);

// Returns the standard-error line that follows the refusal of an archive given without -z.
std::string ArchiveHintLine(std::string_view archive);

// Returns the standard-error line for a list of paths that cannot be read, with the system's
// reason in UTF-8; "-" is standard input.
std::string ListFailureLine(std::string_view list, std::string_view reason);

// Returns the standard-error line for a code-page setting that is not used, escaped.
std::string CodePageWarning(std::string_view setting);

}  // namespace orvanta::scan
