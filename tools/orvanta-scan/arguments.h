// orvanta-scan's command line: its option table, the parsing that follows it, and --help.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::scan {

// What the command line asks for.
struct Options {
  bool json = false;
  bool csv = false;
  bool fast = false;  // stop reading a file once its header is known
  bool recursive = false;
  bool archives = false;  // look inside archives (-z)
  unsigned jobs = 0;   // files inspected at a time; 0: one per processor
  bool quiet = false;  // no progress line
  bool help = false;
  bool version = false;
  std::vector<std::string> paths;  // bytes as given on the command line
  std::optional<std::string> filesFrom;  // the file that lists more paths; "-" for standard input
  bool nullSeparated = false;            // the list's paths end with NUL, not a line feed
};

// The outcome of parsing the command line: the options, or the reason the usage is wrong.
struct ParsedArguments {
  Options options;
  std::optional<std::string> usageError;
};

// One row of the option table: everything about an option in one place, its names, its help,
// what it does and how its value is read. Parsing, --help and the documentation test follow it.
struct OptionSpec {
  char shortName;              // '\0' when it has none
  std::string_view longName;   // without the two dashes; empty for "--" itself
  std::string_view valueName;  // the value's name in the help, empty when it takes none
  const char* help;            // its description, in lines of the help's width; a catalog text
  // What it does to the options, given its value (empty for a flag); returns the pattern of the
  // usage error when the value is wrong (%1: the value), or nullptr. None for "--", which ends
  // the options.
  const char* (*apply)(Options& options, const std::string& value);
  const char* valueMissing;  // the usage error when its value is missing (%1: the option)
};

// The options, in the order the help lists them.
std::span<const OptionSpec> OptionTable();

// Returns the option's names as the help and the manual page show them: "-j, --jobs N".
std::string OptionTerm(const OptionSpec& option);

// Parses the arguments after the program's name.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments);

// Returns the text printed by --help.
std::string HelpText();

// Returns the text printed by --version.
std::string VersionText();

// Returns the number of files inspected at a time when -j or -r asks for more than one.
unsigned JobsFor(const Options& options);

}  // namespace orvanta::scan
