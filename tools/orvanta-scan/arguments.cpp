// The option table and what follows from it: the parsing of the command line, and --help.
#include "arguments.h"

#include "escape.h"
#include "exit_codes.h"
#include "tool_texts.h"

#include <algorithm>
#include <thread>

namespace orvanta::scan {
namespace {

// The column where the help's descriptions start.
constexpr std::size_t kHelpColumn = 19;

// The most files inspected at a time.
constexpr unsigned kMaxJobs = 1024;

// A number of jobs is a whole number from 1 to kMaxJobs.
const char* SetJobs(Options& options, const std::string& text) {
  const bool digits = !text.empty() && text.size() <= 4 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const unsigned jobs = digits ? static_cast<unsigned>(std::stoul(text)) : 0;
  if (jobs < 1 || jobs > kMaxJobs) return messages::kInvalidJobs;
  options.jobs = jobs;
  return nullptr;
}

// A flag's row: its effect sets one field.
template <auto Field>
const char* Set(Options& options, const std::string&) {
  options.*Field = true;
  return nullptr;
}

const char* SetFilesFrom(Options& options, const std::string& file) {
  if (file.empty()) return messages::kEmptyFileName;
  options.filesFrom = file;
  return nullptr;
}

constexpr OptionSpec kOptions[] = {
    {'\0', "json", "",
     ToTranslate("print one JSON object per file: path, pathBytes, entry,\n"
                 "entryBytes, found, fileVersion, creatorVersion, error and\n"
                 "errorKind (null when absent)"),
     Set<&Options::json>, nullptr},
    {'\0', "csv", "",
     ToTranslate("print CSV (RFC 4180, UTF-8 with a byte-order mark, CR LF):\n"
                 "a header row, then one row per file"),
     Set<&Options::csv>, nullptr},
    {'\0', "fast", "",
     ToTranslate("stop reading a file once its header is known: the same\n"
                 "answer, but a file damaged after its header is not noticed"),
     Set<&Options::fast>, nullptr},
    {'r', "recursive", "",
     ToTranslate("walk folders and inspect the .ai and .eps files in them,\n"
                 "sorted by name; links to folders are not followed"),
     Set<&Options::recursive>, nullptr},
    {'z', "archives", "",
     ToTranslate("look inside zip, 7z, tar (.tar.gz, .tgz, .tar.bz2, .tar.xz,\n"
                 ".tar.zst) and lzh archives, and archives in them, and\n"
                 "inspect their .ai and .eps members"),
     Set<&Options::archives>, nullptr},
    {'j', "jobs", "N",
     ToTranslate("inspect N files at a time, 1 to 1024 (default: with -r\n"
                 "one per processor, else one); the output keeps the order"),
     SetJobs, messages::kNeedsNumber},
    {'\0', "files-from", "FILE",
     ToTranslate("also inspect the paths FILE lists, one a line, after the\n"
                 "arguments' (- reads the list from standard input)"),
     SetFilesFrom, messages::kNeedsFile},
    {'0', "null", "",
     ToTranslate("the list's paths end with NUL instead of a line feed, as\n"
                 "find -print0 writes them"),
     Set<&Options::nullSeparated>, nullptr},
    {'q', "quiet", "", ToTranslate("no progress line (shown on a terminal during -r) and no\n"
                                        "summary line at the end of a run on a terminal"), Set<&Options::quiet>, nullptr},
    {'h', "help", "", ToTranslate("show this help and exit"), Set<&Options::help>, nullptr},
    {'\0', "version", "", ToTranslate("show the version and exit"), Set<&Options::version>, nullptr},
    {'\0', "", "", ToTranslate("end of the options: every later argument is a path"), nullptr, nullptr},
};

const OptionSpec* LongOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.longName == name) return &option;  // "" names "--" itself
  }
  return nullptr;
}

const OptionSpec* ShortOption(char name) {
  for (const OptionSpec& option : kOptions) {
    if (option.shortName != '\0' && option.shortName == name) return &option;
  }
  return nullptr;
}

// Appends a term of the help and its description, whose lines start at the help's column.
void AppendItem(std::string& help, std::string term, std::string_view text) {
  if (term.size() >= kHelpColumn) {
    help += term + "\n";  // too long a term stands on a line of its own
    term.clear();
  }
  for (bool first = true; first || !text.empty(); first = false) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    term.resize(std::max(term.size() + 1, kHelpColumn), ' ');
    help += term + std::string(text.substr(0, end)) + "\n";
    text.remove_prefix(std::min(end + 1, text.size()));
    term.clear();
  }
}

// Returns the character of UTF-8 text that starts at the byte, whole as far as the text holds it.
std::string CharacterAt(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return text.substr(at, length);
}

}  // namespace

std::span<const OptionSpec> OptionTable() { return kOptions; }

std::string OptionTerm(const OptionSpec& option) {
  std::string term;
  if (option.shortName != '\0') term = std::string{'-', option.shortName} + ", ";
  term += "--" + std::string(option.longName);
  if (!option.valueName.empty()) term += " " + std::string(option.valueName);
  return term;
}

ParsedArguments ParseArguments(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  Options& options = parsed.options;
  bool options_ended = false;
  auto wrong = [&](const char* pattern, std::string_view what, std::string_view where = {}) {
    if (!parsed.usageError) {
      parsed.usageError = messages::UsageError(messages::Fill(Translated(pattern), {Escaped(what), Escaped(where)}));
    }
  };
  auto apply = [&](const OptionSpec& option, const std::string& value) {
    if (!option.apply) {
      options_ended = true;
    } else if (const char* error = option.apply(options, value)) {
      wrong(error, value);
    }
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || argument == "-" || argument.empty() || argument.front() != '-') {
      options.paths.push_back(argument);
      continue;
    }
    if (argument.starts_with("--")) {
      const std::size_t equals = argument.find('=');
      const OptionSpec* option = LongOption(std::string_view(argument).substr(2, equals - 2));
      if (!option || (equals != std::string::npos && option->valueName.empty())) {
        wrong(messages::kUnrecognisedOption, argument);
      } else if (option->valueName.empty()) {
        apply(*option, {});
      } else if (equals != std::string::npos) {
        apply(*option, argument.substr(equals + 1));
      } else if (i + 1 < arguments.size()) {
        apply(*option, arguments[++i]);
      } else {
        wrong(option->valueMissing, argument);
      }
      continue;
    }
    // Short options combine as getopt takes them: -rq, -rj8, -rj 8.
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const OptionSpec* option = ShortOption(argument[at]);
      if (!option) {
        if (at == 1) {
          wrong(messages::kUnrecognisedOption, argument);
        } else {
          std::string letter = "-";
          letter += CharacterAt(argument, at);
          wrong(messages::kUnrecognisedOptionIn, letter, argument);
        }
        break;
      }
      if (option->valueName.empty()) {
        apply(*option, {});
        continue;
      }
      if (at + 1 < argument.size()) {
        apply(*option, argument.substr(at + 1));
      } else if (i + 1 < arguments.size()) {
        apply(*option, arguments[++i]);
      } else {
        wrong(option->valueMissing, std::string{'-', option->shortName});
      }
      break;
    }
  }
  if (!parsed.usageError && !options.help && !options.version && options.paths.empty() && !options.filesFrom) {
    parsed.usageError = messages::UsageError(Translated(messages::kNoPath));
  }
  const auto standard_inputs = std::count(options.paths.begin(), options.paths.end(), "-") +
                               (options.filesFrom == "-" ? 1 : 0);
  if (!parsed.usageError && standard_inputs > 1) {
    parsed.usageError = messages::UsageError(Translated(messages::kStandardInputOnce));
  }
  if (!parsed.usageError && options.json && options.csv) {
    parsed.usageError = messages::UsageError(Translated(messages::kJsonOrCsv));
  }
  if (!parsed.usageError && options.nullSeparated && !options.filesFrom) {
    parsed.usageError = messages::UsageError(Translated(messages::kNullWithoutList));
  }
  return parsed;
}

std::string HelpText() {
  std::string help = messages::UsageLine() + "\n" + Translated(messages::kHelpPurpose) + "\n\n";
  for (const OptionSpec& option : kOptions) {
    AppendItem(help, (option.shortName != '\0' ? "  " : "      ") + OptionTerm(option), Translated(option.help));
  }
  help += '\n';
  help += Translated(messages::kHelpOutput);
  help += '\n';
  help += Translated(messages::kHelpStandardInput);
  help += "\n\n";
  help += Translated(messages::kHelpExamples);
  help += "\n\n";
  help += Translated(messages::kHelpEscaping);
  help += '\n';
  for (const EscapeForm& form : EscapeForms()) AppendItem(help, "  " + std::string(form.shown), Translated(form.standsFor));
  help += std::string(Translated(messages::kHelpCharset)) + "\n\n" + Translated(messages::kHelpExitStatus) + "\n";
  for (const ExitStatus& status : ExitStatuses()) {
    AppendItem(help, "  " + std::to_string(status.status), Translated(status.meaning));
  }
  return help;
}

std::string VersionText() {
  return "orvanta-scan " ORVANTA_VERSION "\n" + std::string(messages::kVersionLicence);
}

unsigned JobsFor(const Options& options) {
  if (options.jobs != 0) return options.jobs;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
}

}  // namespace orvanta::scan
