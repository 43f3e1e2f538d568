// The core of orvanta-scan: its arguments, the inspection of one file and the output formats.
#pragma once

#include <orvanta/header.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::scan {

// What the command line asks for.
struct Options {
  bool json = false;
  bool recursive = false;
  unsigned jobs = 0;   // files inspected at a time by a folder walk; 0: one per processor
  bool quiet = false;  // no progress line
  bool help = false;
  bool version = false;
  std::vector<std::string> paths;  // bytes as given on the command line
};

// The outcome of parsing the command line: the options, or the reason the usage is wrong.
struct ParsedArguments {
  Options options;
  std::optional<std::string> usageError;
};

// Everything the tool reports about one file.
struct FileResult {
  std::string path;  // bytes as given, or as built by the folder walk
  bool found = false;
  std::optional<std::u16string> fileVersion;
  std::optional<std::u16string> creatorVersion;
  std::optional<std::u16string> error;  // the refusal or failure message
};

// Process exit statuses.
inline constexpr int kExitInspected = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

// Parses the arguments after the program's name.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments);

// Returns the text printed by --help.
std::string HelpText();

// Returns the standard-error line for a code-page setting that is not used, escaped.
std::string CodePageWarning(std::string_view setting);

// Returns the text printed by --version.
std::string VersionText();

// Applies the file-name rule to a path given as native bytes, then scans the file.
FileResult InspectFile(std::string_view nativePath);

// Returns text in the form the text output and standard error show it, reversible and safe
// for a terminal: \\ for a backslash, \t, \n and \r, \xHH for a byte of a name that is not UTF-8
// (U+DC80..U+DCFF), \u00HH for the other C0 controls, DEL and the C1 controls, \uHHHH for any
// other lone surrogate; everything else as UTF-8.
std::string Escaped(std::u16string_view text);

// Returns a name's bytes in the same form.
std::string Escaped(std::string_view bytes);

// Returns the UTF-16 text as a quoted JSON string; DEL and the C1 controls are escaped as well
// as the C0 controls; lone surrogates become U+FFFD.
std::string JsonString(std::u16string_view text);

// Returns the JSON object line for a result, ending in a line feed.
std::string JsonLine(const FileResult& result);

// Returns the tab-separated line for an inspected file, or nothing when the result is an error.
std::optional<std::string> TextLine(const FileResult& result);

// Returns the standard-error line for a refused or failed file, or nothing when it was inspected.
std::optional<std::string> ErrorLine(const FileResult& result);

// Calls `visit` with each entry below a folder that the file-name rule accepts, depth first,
// in byte order of the names; calls `failed` with a folder that cannot be read and the reason.
// Links to folders are not followed.
void WalkFolder(const std::string& folder, const std::function<void(const std::string&)>& visit,
                const std::function<void(const std::string&, const std::string&)>& failed);

// Where the program's text goes, in the order written.
class Output {
 public:
  virtual ~Output() = default;

  // Appends the text.
  virtual void Write(std::string_view text) = 0;

  // Hands what was written on; returns false once anything could not be written.
  virtual bool Flush() = 0;
};

// Returns whether a run shows a progress line on standard error: for a folder walk, on a
// terminal, unless asked to be quiet.
bool ShowsProgress(const Options& options, bool errorIsTerminal);

// Returns the number of files a folder walk inspects at a time.
unsigned JobsFor(const Options& options);

// Runs the whole program on parsed options, writing to the two streams, with a progress line
// on `err` when asked; returns the exit status.
int Run(const Options& options, Output& out, Output& err, bool progress = false);

}  // namespace orvanta::scan
