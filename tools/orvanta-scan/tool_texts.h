// orvanta-scan's own texts, in English, in one place: the usage, the help's prose, the version's
// licence, the usage errors, the progress line and the run's failures. The inspection's texts
// are the library's, the options' descriptions are in the option table, the escaping's in its
// table. Each but the usage and the licence is a source text of the message catalog, shown
// through Translated in the user's language.
#pragma once

#include <orvanta/messages.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace orvanta::scan::messages {

// The usage itself is the same in every language; %1 is the usage.
inline constexpr std::string_view kUsage = "orvanta-scan [OPTION]... PATH...";
inline constexpr const char* kUsageLine = ToTranslate("Usage: %1");
inline constexpr const char* kTryHelp = ToTranslate("Try 'orvanta-scan --help' for more information.");
// What --version says after the name and the version: the copyright and the licence, the same
// in every language (the licence's terms are its English words).
inline constexpr std::string_view kVersionLicence =
    "Copyright (C) 2026 Orvanta team\n"
    "License MIT: <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The help's paragraphs, around the options and the escaping forms.
inline constexpr const char* kHelpPurpose =
    ToTranslate("Shows the file version and the creator version recorded in the PostScript header\n"
                "of .ai and .eps files, with the texts the Orvanta window shows.");
inline constexpr const char* kHelpOutput =
    ToTranslate("Each inspected file gives one line, PATH<TAB>file version<TAB>creator version,\n"
                "in UTF-8; a file without a header shows 不明 in both. A refused or failed file\n"
                "is reported on standard error as PATH: message (with --json or --csv, in the\n"
                "error field of its object or row on standard output instead), and the next\n"
                "file follows.");
inline constexpr const char* kHelpStandardInput =
    ToTranslate("A PATH of - is standard input, read to its end as one file.");
inline constexpr const char* kHelpExamples =
    ToTranslate("Examples:\n"
                "  orvanta-scan -z order.zip\n"
                "  find art -name '*.eps' -print0 | orvanta-scan --files-from - -0\n"
                "  orvanta-scan -r --csv art > list.csv");
inline constexpr const char* kHelpEscaping =
    ToTranslate("In text output and on standard error, names and texts are escaped so that they\n"
                "read back exactly and cannot drive the terminal:");
inline constexpr const char* kHelpCharset =
    ToTranslate("The header's bytes are decoded with the ANSI code page: on Windows the system's;\n"
                "elsewhere the one ORVANTA_CODEPAGE=NNN names, else the one Windows gives the\n"
                "locale's language (LC_CTYPE; 932 for ja_*), else the locale's character set.");
inline constexpr const char* kHelpExitStatus = ToTranslate("Exit status:");

// Usage errors; %1, %2 stand for the shown forms of what they name.
inline constexpr const char* kNoPath = ToTranslate("no PATH given");
inline constexpr const char* kUnrecognisedOption = ToTranslate("unrecognised option '%1'");
inline constexpr const char* kUnrecognisedOptionIn = ToTranslate("unrecognised option '%1' in '%2'");
inline constexpr const char* kNeedsNumber = ToTranslate("option '%1' needs a number");
inline constexpr const char* kInvalidJobs = ToTranslate("invalid number of jobs '%1'");
inline constexpr const char* kNeedsFile = ToTranslate("option '%1' needs a file");
inline constexpr const char* kEmptyFileName = ToTranslate("a file's name cannot be empty");
inline constexpr const char* kStandardInputOnce = ToTranslate("standard input (-) can be read only once");
inline constexpr const char* kJsonOrCsv = ToTranslate("--json and --csv cannot be used together");
inline constexpr const char* kNullWithoutList = ToTranslate("-0 separates the paths of --files-from, which is not given");

// A list of paths that cannot be read; %1 is its shown name, %2 the system's reason.
inline constexpr const char* kListNotRead = ToTranslate("the list of paths %1 cannot be read: %2");
// The name standard input goes by in messages.
inline constexpr const char* kStandardInput = ToTranslate("standard input");

// The progress line of a folder walk: %1 files done, %2 found by the walk so far, %3 per second.
inline constexpr const char* kProgress = ToTranslate("%1 files done, %2 found so far");
inline constexpr const char* kProgressWithRate = ToTranslate("%1 files done, %2 found so far, %3/s");
// The same with one file done.
inline constexpr const char* kProgressOne = ToTranslate("%1 file done, %2 found so far");
inline constexpr const char* kProgressOneWithRate = ToTranslate("%1 file done, %2 found so far, %3/s");

// The refusal of a name that is not .ai or .eps: the window asks for a drop, a terminal says what
// the name is not.
inline constexpr const char* kNotADrawing = ToTranslate("not an .ai or .eps file");

// The line after the refusal of an archive given without -z; %1 is its shown form.
inline constexpr const char* kArchiveNeedsZ = ToTranslate("%1 is an archive; -z inspects the .ai and .eps files in it");

// An archive met when the archive reader, which is loaded for the first one, could not be; %1 is
// the system's reason.
inline constexpr const char* kArchiveReaderNotLoaded =
    ToTranslate("archives cannot be opened: the archive reader did not load: %1");

// The line after the refusal of a folder given without -r; %1 is the folder's shown form.
inline constexpr const char* kFolderNeedsRecursive =
    ToTranslate("%1 is a folder; -r inspects the .ai and .eps files in it");

// A folder the walk meets again below itself, as a folder mounted inside itself makes it.
inline constexpr const char* kFileSystemLoop = ToTranslate("File system loop detected");

// The last line of a run on a terminal: %1 files inspected, %2 failed, %3 refused by name or
// passed over by a walk.
inline constexpr const char* kSummary = ToTranslate("%1 files inspected, %2 failed, %3 passed over");
// The same with one file inspected.
inline constexpr const char* kSummaryOne = ToTranslate("%1 file inspected, %2 failed, %3 passed over");
// After the summary, when a walk without -z passed over archives: %1 of them.
inline constexpr const char* kArchivesPassedOver =
    ToTranslate("%1 of the files passed over are archives; -z inspects the .ai and .eps files in them");
// The same with one archive.
inline constexpr const char* kArchivesPassedOverOne =
    ToTranslate("%1 of the files passed over is an archive; -z inspects the .ai and .eps files in it");

// The run's own failure: standard output could not be written, followed by the system's reason.
inline constexpr const char* kWriteError = ToTranslate("write error");

// A code-page setting that is not used; %1 is the variable's name, %2 its shown value, quoted so
// that a blank at either end shows.
inline constexpr const char* kCodePageIgnored =
    ToTranslate("%1='%2' names no code page this system decodes headers with; the locale's is used");

// Returns the pattern with %1, %2, ... replaced by the arguments in turn.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// Returns the usage line in the user's language.
std::string UsageLine();

// Returns the lines of a usage error: the problem, the usage and where to read more.
std::string UsageError(std::string_view problem);

}  // namespace orvanta::scan::messages
