// The core of orvanta-scan: argument parsing, inspection, folder walk and output formats.
#include "scan_cli.h"

#include <orvanta/boxes.h>
#include <orvanta/text.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>

namespace orvanta::scan {
namespace {

// C0 controls, DEL and C1 controls: what a terminal would act on instead of showing.
constexpr bool IsTerminalControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

namespace fs = std::filesystem;

constexpr std::string_view kUsage = "Usage: orvanta-scan [--json] [-r [-j N]] [-q] PATH...\n";

// The most files a walk inspects at a time.
constexpr unsigned kMaxJobs = 1024;

std::string UsageError(const std::string& problem) {
  return "orvanta-scan: " + problem + "\n" + std::string(kUsage) +
         "Try 'orvanta-scan --help' for more information.\n";
}

std::string JsonOptional(const std::optional<std::u16string>& text) {
  return text ? JsonString(*text) : std::string("null");
}

// Paths travel as bytes: the file system's own on POSIX, UTF-8 on Windows, whose file system
// names are UTF-16.
std::string PathBytes(const fs::path& path) {
#ifdef _WIN32
  const std::u8string utf8 = path.u8string();
  return {reinterpret_cast<const char*>(utf8.data()), utf8.size()};
#else
  return path.native();
#endif
}

fs::path FromPathBytes(const std::string& bytes) {
#ifdef _WIN32
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()));
#else
  return fs::path(bytes);
#endif
}

// Returns the system's description of an error, in the user's language: the start-up loads only
// the locale's character set, and the messages are loaded the first time one is needed.
std::string SystemMessage(const std::error_code& error) {
#ifdef LC_MESSAGES
  static const bool loaded = std::setlocale(LC_MESSAGES, "") != nullptr;
  (void)loaded;
#endif
  return error.message();
}

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return fs::is_directory(FromPathBytes(path), ignored);
}

// Returns a folder's entries sorted by the raw bytes of their names, which keeps the order
// independent of the locale; reports a folder that cannot be read and returns nothing.
std::optional<std::vector<fs::directory_entry>> SortedEntries(
    const fs::path& folder,
    const std::function<void(const std::string&, const std::string&)>& failed) {
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  if (error) {
    failed(PathBytes(folder), SystemMessage(error));
    return std::nullopt;
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return PathBytes(a.path().filename()) < PathBytes(b.path().filename());
  });
  return entries;
}

// Writes the out-of-memory report for a path whose shown form is `shown`, followed by `tail`;
// without the shown form, a fixed line. Takes no memory.
void ReportNoMemory(const std::optional<std::string>& shown, const std::string& tail, bool json,
                    Output& out, Output& err) {
  if (!shown) {
    out.Flush();
    err.Write("orvanta-scan: ");
    err.Write(EOutOfMemory().what());
    err.Write("\n");
  } else if (json) {
    out.Write("{\"path\":");
    out.Write(*shown);
    out.Write(tail);
  } else {
    out.Flush();
    err.Write(*shown);
    err.Write(tail);
  }
}

}  // namespace

std::string Escaped(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto hex = [&out](char32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
  };
  // Runs of characters that stand for themselves go to UTF-8 in one piece.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;  // a surrogate pair stands for itself
      continue;
    }
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    const bool control = IsTerminalControl(c);
    if (!surrogate && !control && c != u'\\') continue;
    out += ToUtf8(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case u'\\': out += "\\\\"; break;
      case u'\t': out += "\\t"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      default:
        if (c >= 0xDC80 && c <= 0xDCFF) {
          out += "\\x";  // a byte of a name that is not UTF-8
          hex(c - 0xDC00u, 2);
        } else if (surrogate) {
          out += "\\u";
          hex(c, 4);
        } else {
          out += "\\u00";
          hex(c, 2);
        }
    }
  }
  out += ToUtf8(text.substr(run));
  return out;
}

std::string Escaped(std::string_view bytes) { return Escaped(PathFromNative(bytes)); }

ParsedArguments ParseArguments(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  Options& options = parsed.options;
  bool options_ended = false;
  auto wrong = [&](const std::string& problem) {
    if (!parsed.usageError) parsed.usageError = UsageError(problem);
  };
  // A number of jobs is a whole number from 1 to kMaxJobs.
  auto set_jobs = [&](const std::string& text) {
    const bool digits = !text.empty() && text.size() <= 4 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const unsigned jobs = digits ? static_cast<unsigned>(std::stoul(text)) : 0;
    if (jobs < 1 || jobs > kMaxJobs) {
      wrong("invalid number of jobs '" + Escaped(text) + "'");
    } else {
      options.jobs = jobs;
    }
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || argument == "-" || argument.empty() || argument.front() != '-') {
      options.paths.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "-r" || argument == "--recursive") {
      options.recursive = true;
    } else if (argument == "-j" || argument == "--jobs") {
      if (i + 1 < arguments.size()) {
        set_jobs(arguments[++i]);
      } else {
        wrong("option '" + argument + "' needs a number");
      }
    } else if (argument.starts_with("--jobs=")) {
      set_jobs(argument.substr(7));
    } else if (argument.starts_with("-j")) {
      set_jobs(argument.substr(2));
    } else if (argument == "-q" || argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else {
      wrong("unrecognised option '" + Escaped(argument) + "'");
    }
  }
  if (!parsed.usageError && !options.help && !options.version && options.paths.empty()) {
    parsed.usageError = UsageError("no PATH given");
  }
  return parsed;
}

std::string HelpText() {
  return std::string(kUsage) +
         "Shows the file version and the creator version recorded in the PostScript header\n"
         "of .ai and .eps files, with the texts the Orvanta window shows.\n"
         "\n"
         "  --json           print one JSON object per file: path, found, fileVersion,\n"
         "                   creatorVersion and error (null when absent)\n"
         "  -r, --recursive  walk folders and inspect the .ai and .eps files in them,\n"
         "                   sorted by name; links to folders are not followed\n"
         "  -j, --jobs N     with -r, inspect N files at a time (default: one per\n"
         "                   processor); the output keeps the same order\n"
         "  -q, --quiet      no progress line (shown on a terminal during -r)\n"
         "  -h, --help       show this help and exit\n"
         "      --version    show the version and exit\n"
         "\n"
         "Each inspected file gives one line, PATH<TAB>file version<TAB>creator version, in\n"
         "UTF-8; a file without a header shows 不明 in both. A refused or failed file is\n"
         "reported on standard error as PATH: message (with --json, in the error field of\n"
         "its object on standard output instead), and the next file follows.\n"
         "In text output and on standard error, names and texts are escaped so that they\n"
         "read back exactly and cannot drive the terminal: \\\\ for a backslash, \\t, \\n,\n"
         "\\r, \\xHH for a byte of a name that is not UTF-8, \\u00HH for the other control\n"
         "characters (C0, DEL, C1).\n"
         "The header's bytes are decoded with the ANSI code page: on Windows the system's;\n"
         "elsewhere the one ORVANTA_CODEPAGE=NNN names, else the one Windows gives the\n"
         "locale's language (LC_CTYPE; 932 for ja_*), else the locale's character set.\n"
         "\n"
         "Exit status: 0 when every file was inspected, 1 when any was refused or failed,\n"
         "2 for wrong usage.\n";
}

std::string CodePageWarning(std::string_view setting) {
  return std::string("orvanta-scan: ") + kCodePageVariable + "=" + Escaped(setting) +
         " names no code page this system decodes headers with; the locale's is used\n";
}

std::string VersionText() { return "orvanta-scan " ORVANTA_VERSION "\n"; }

FileResult InspectFile(std::string_view nativePath) {
  FileResult result;
  result.path = nativePath;
  const std::u16string path = PathFromNative(nativePath);
  if (!IsCandidateFile(path)) {
    result.error = std::u16string(kRefusalMessage);
    return result;
  }
  try {
    const HeaderInfo info = ScanHeader(path);
    result.found = info.found;
    if (!info.found) return result;
    // What the window's boxes would get, in its order: a missing line is the result's error.
    BoxTexts boxes = FillBoxes(info);
    result.fileVersion = std::move(boxes.fileVersion);
    result.creatorVersion = std::move(boxes.creatorVersion);
    result.error = std::move(boxes.missingLine);
  } catch (const Exception& e) {
    result.error = e.Message();
  } catch (const std::bad_alloc&) {
    result.error = EOutOfMemory().Message();
  }
  return result;
}

std::string JsonString(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  // Escaping works on code units; the UTF-8 conversion then joins surrogate pairs and turns a
  // lone surrogate, which has no UTF-8 form and no portable \u escape, into U+FFFD.
  std::u16string escaped;
  escaped.reserve(text.size() + 2);
  for (const char16_t c : text) {
    switch (c) {
      case u'"': escaped += u"\\\""; break;
      case u'\\': escaped += u"\\\\"; break;
      case u'\b': escaped += u"\\b"; break;
      case u'\f': escaped += u"\\f"; break;
      case u'\n': escaped += u"\\n"; break;
      case u'\r': escaped += u"\\r"; break;
      case u'\t': escaped += u"\\t"; break;
      default:
        // DEL and the C1 controls are valid JSON as they are, but would drive a terminal.
        if (IsTerminalControl(c)) {
          escaped += u"\\u00";
          escaped.push_back(kHex[c >> 4]);
          escaped.push_back(kHex[c & 0xF]);
        } else {
          escaped.push_back(c);
        }
    }
  }
  return '"' + ToUtf8(escaped) + '"';
}

std::string JsonLine(const FileResult& result) {
  return "{\"path\":" + JsonString(PathFromNative(result.path)) +
         ",\"found\":" + (result.found ? "true" : "false") +
         ",\"fileVersion\":" + JsonOptional(result.fileVersion) +
         ",\"creatorVersion\":" + JsonOptional(result.creatorVersion) +
         ",\"error\":" + JsonOptional(result.error) + "}\n";
}

std::optional<std::string> TextLine(const FileResult& result) {
  if (result.error) return std::nullopt;
  // The window shows 不明 in both boxes when there is no header.
  if (!result.found) {
    return Escaped(result.path) + '\t' + Escaped(kUnknownText) + '\t' + Escaped(kUnknownText) + '\n';
  }
  return Escaped(result.path) + '\t' + Escaped(result.fileVersion.value_or(u"")) + '\t' +
         Escaped(result.creatorVersion.value_or(u"")) + '\n';
}

std::optional<std::string> ErrorLine(const FileResult& result) {
  if (!result.error) return std::nullopt;
  return Escaped(result.path) + ": " + Escaped(*result.error) + '\n';
}

void WalkFolder(const std::string& folder, const std::function<void(const std::string&)>& visit,
                const std::function<void(const std::string&, const std::string&)>& failed) {
  // The folders being walked, outermost first, each with the next entry to look at: depth
  // costs heap, not stack, so no tree is too deep for the walk.
  struct Level {
    std::vector<fs::directory_entry> entries;
    std::size_t next = 0;
  };
  std::vector<Level> levels;
  if (auto entries = SortedEntries(FromPathBytes(folder), failed)) {
    levels.push_back({std::move(*entries)});
  }
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    const fs::directory_entry entry = std::move(level.entries[level.next++]);
    std::error_code ignored;
    if (entry.is_symlink(ignored)) {
      // Links to folders are left alone so that a link cycle cannot make the walk endless.
      if (fs::is_directory(entry.path(), ignored)) continue;
    } else if (entry.is_directory(ignored)) {
      if (auto entries = SortedEntries(entry.path(), failed)) {
        levels.push_back({std::move(*entries)});  // `level` is not used past this point
      }
      continue;
    }
    const std::string path = PathBytes(entry.path());
    if (IsCandidateFile(PathFromNative(path))) visit(path);
  }
}

bool ShowsProgress(const Options& options, bool errorIsTerminal) {
  return options.recursive && errorIsTerminal && !options.quiet;
}

unsigned JobsFor(const Options& options) {
  if (options.jobs != 0) return options.jobs;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
}

namespace {

using Clock = std::chrono::steady_clock;

// A line on standard error that tells how far a walk has come: files done, files found and the
// rate. It is drawn again at most ten times a second and cleared before any other output.
class ProgressLine {
 public:
  ProgressLine(Output& err, bool shown) : err_(err), shown_(shown) {}

  // Counts one more file found by the walk; safe from any thread.
  void Found() { found_.fetch_add(1, std::memory_order_relaxed); }

  // Counts one more file done and draws the line when it is due.
  void Done() {
    ++done_;
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = "\r" + std::to_string(done_) + " of " +
                       std::to_string(found_.load(std::memory_order_relaxed)) + " files";
    if (seconds >= 0.5) {
      const auto rate = static_cast<long long>(static_cast<double>(done_) / seconds);
      line += ", " + std::to_string(rate) + " files/s";
    }
    line += "\x1b[K";
    err_.Write(line);
    err_.Flush();
    drawn_ = true;
  }

  // Clears the line, if it is drawn, so that other output starts on an empty line.
  void Clear() {
    if (!drawn_) return;
    err_.Write("\r\x1b[K");
    err_.Flush();
    drawn_ = false;
  }

 private:
  Output& err_;
  const bool shown_;
  std::atomic<std::size_t> found_{0};
  std::size_t done_ = 0;
  bool drawn_ = false;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point last_;
};

// What became of one path in a walk with several jobs.
struct Outcome {
  std::optional<FileResult> result;  // nothing when memory ran out
  std::optional<std::string> shown;  // the path's shown form, made before it was inspected
};

// Inspects files on a fixed pool of threads and reports the outcomes in the order in which
// they were queued, each as soon as every one before it has been reported. At most a window of
// files is under way at a time, so memory does not grow with the number of files; queueing
// waits for room. Reports run one at a time, on whichever thread finds the front done.
class OrderedPool {
 public:
  OrderedPool(unsigned threads, std::function<Outcome(const std::string&)> inspect,
              std::function<void(const Outcome&)> report)
      : threads_(threads),
        window_(std::size_t{threads} * 8),
        inspect_(std::move(inspect)),
        report_(std::move(report)) {}
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;
  ~OrderedPool() { Finish(); }

  // Queues a file to inspect.
  void Inspect(std::string path) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return slots_.size() < window_; });
    slots_.push_back({std::move(path), std::nullopt});
    // A thread is started only when the work outgrows those already running.
    if (idle_ == 0 && workers_.size() < threads_) {
      workers_.emplace_back([this] { Work(); });
    }
    work_.notify_one();
  }

  // Queues an outcome that is already known, to be reported in its place.
  void Add(Outcome outcome) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return slots_.size() < window_; });
    slots_.push_back({std::string(), std::move(outcome)});
    ReportDone(lock);
  }

  // Waits until everything queued has been reported, and ends the threads.
  void Finish() {
    {
      std::unique_lock lock(mutex_);
      empty_.wait(lock, [&] { return slots_.empty(); });
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

 private:
  struct Slot {
    std::string path;
    std::optional<Outcome> outcome;
  };

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      work_.wait(lock, [&] { return stopping_ || Claimable(); });
      --idle_;
      if (!Claimable()) return;  // stopping, nothing left
      const std::size_t number = claimed_++;
      // A slot stays where it is until it has been reported: the reference holds unlocked.
      const std::string& path = slots_[number - first_].path;
      lock.unlock();
      Outcome outcome = inspect_(path);
      lock.lock();
      slots_[number - first_].outcome = std::move(outcome);
      ReportDone(lock);
    }
  }

  // Returns whether a queued file waits for a thread; outcomes already known are passed over.
  bool Claimable() {
    while (claimed_ < first_ + slots_.size() && slots_[claimed_ - first_].outcome) ++claimed_;
    return claimed_ < first_ + slots_.size();
  }

  // Reports the done outcomes at the front, unless another thread is doing so already.
  void ReportDone(std::unique_lock<std::mutex>& lock) {
    if (reporting_) return;
    reporting_ = true;
    while (!slots_.empty() && slots_.front().outcome) {
      const Outcome outcome = std::move(*slots_.front().outcome);
      slots_.pop_front();
      ++first_;
      claimed_ = std::max(claimed_, first_);  // an outcome queued as known is never claimed
      room_.notify_one();
      lock.unlock();
      report_(outcome);
      lock.lock();
    }
    reporting_ = false;
    if (slots_.empty()) empty_.notify_all();
  }

  const unsigned threads_;
  const std::size_t window_;
  const std::function<Outcome(const std::string&)> inspect_;
  const std::function<void(const Outcome&)> report_;
  std::mutex mutex_;
  std::condition_variable work_, room_, empty_;
  std::deque<Slot> slots_;  // the window, from number first_ on
  std::size_t first_ = 0;
  std::size_t claimed_ = 0;  // the next number a worker takes
  unsigned idle_ = 0;
  bool reporting_ = false;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

int RunInspections(const Options& options, Output& out, Output& err, bool progress) {
  if (options.help) {
    out.Write(HelpText());
    return out.Flush() ? kExitInspected : kExitSomeFailed;
  }
  if (options.version) {
    out.Write(VersionText());
    return out.Flush() ? kExitInspected : kExitSomeFailed;
  }

  // Without the memory to choose the code page, the first file is reported as out of memory,
  // and the choice is made again for it.
  try {
    if (CodePageSettingIgnored()) err.Write(CodePageWarning(std::getenv(kCodePageVariable)));
  } catch (const std::bad_alloc&) {
  } catch (const EOutOfMemory&) {
  }

  ProgressLine line(err, progress);
  bool all_inspected = true;
  auto report = [&](const FileResult& result) {
    if (result.error) all_inspected = false;
    line.Clear();
    if (options.json) {
      out.Write(JsonLine(result));
    } else if (const std::optional<std::string> text = TextLine(result)) {
      out.Write(*text);
    } else {
      out.Flush();  // keeps the two streams in order when they share a terminal
      err.Write(*ErrorLine(result));
    }
    if (progress) out.Flush();  // the progress line goes after what is already shown
    line.Done();
  };
  auto folder_failure = [](const std::string& folder, const std::string& reason) {
    FileResult result;
    result.path = folder;
    result.error = DecodeBytes(reason, LocaleCharset());  // the system's text, in the locale's set
    return result;
  };

  // When memory runs out for one path, that path is reported as out of memory and the next one
  // follows. The report must take no memory itself: the end of its line is made here, and the
  // path's shown form before the path is inspected; without even that, a fixed line is written.
  FileResult no_memory;
  no_memory.error = EOutOfMemory().Message();
  const std::string no_memory_tail =
      options.json ? JsonLine(no_memory).substr(std::string_view("{\"path\":\"\"").size())
                   : *ErrorLine(no_memory);
  auto report_no_memory = [&](const std::optional<std::string>& shown) {
    line.Clear();
    ReportNoMemory(shown, no_memory_tail, options.json, out, err);
    all_inspected = false;
    line.Done();
  };
  auto shown_form = [&](const std::string& path) {
    return options.json ? JsonString(PathFromNative(path)) : Escaped(path);
  };
  auto guarded = [&](const std::string& path, const auto& action) {
    std::optional<std::string> shown;
    try {
      shown = shown_form(path);
      action();
    } catch (const std::bad_alloc&) {
      report_no_memory(shown);
    } catch (const EOutOfMemory&) {
      report_no_memory(shown);
    }
  };

  const unsigned jobs = options.recursive ? JobsFor(options) : 1;
  if (jobs == 1) {
    auto inspect = [&](const std::string& path) {
      line.Found();
      guarded(path, [&] { report(InspectFile(path)); });
    };
    auto folder_failed = [&](const std::string& folder, const std::string& reason) {
      report(folder_failure(folder, reason));
    };
    for (const std::string& path : options.paths) {
      guarded(path, [&] {
        if (options.recursive && IsFolder(path)) {
          WalkFolder(path, inspect, folder_failed);
        } else {
          line.Found();
          report(InspectFile(path));
        }
      });
    }
  } else {
    // The threads only inspect; every report is made one at a time, in order.
    OrderedPool pool(
        jobs,
        [&](const std::string& path) {
          Outcome outcome;
          try {
            outcome.shown = shown_form(path);
            outcome.result = InspectFile(path);
          } catch (const std::bad_alloc&) {
          } catch (const EOutOfMemory&) {
          }
          return outcome;
        },
        [&](const Outcome& outcome) {
          if (outcome.result) {
            report(*outcome.result);
          } else {
            report_no_memory(outcome.shown);
          }
        });
    for (const std::string& path : options.paths) {
      std::optional<std::string> shown;
      try {
        shown = shown_form(path);
        auto queue = [&](const std::string& file) {
          line.Found();
          pool.Inspect(file);
        };
        if (IsFolder(path)) {
          WalkFolder(path, queue, [&](const std::string& folder, const std::string& reason) {
            pool.Add({folder_failure(folder, reason), std::nullopt});
          });
        } else {
          queue(path);
        }
      } catch (const std::bad_alloc&) {
        pool.Add({std::nullopt, std::move(shown)});
      } catch (const EOutOfMemory&) {
        pool.Add({std::nullopt, std::move(shown)});
      }
    }
    pool.Finish();
  }
  line.Clear();

  if (!out.Flush()) {
    err.Write("orvanta-scan: the output could not be written\n");
    return kExitSomeFailed;
  }
  return all_inspected ? kExitInspected : kExitSomeFailed;
}

}  // namespace

int Run(const Options& options, Output& out, Output& err, bool progress) {
  try {
    return RunInspections(options, out, err, progress);
  } catch (const std::bad_alloc&) {
    ReportNoMemory(std::nullopt, {}, false, out, err);  // before any path could be inspected
    return kExitSomeFailed;
  }
}

}  // namespace orvanta::scan
