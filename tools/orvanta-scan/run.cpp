// The run: the paths one after another, or a folder walk's files on the ordered pool.
#include "run.h"

#include "archive_members.h"
#include "descriptors.h"
#include "exit_codes.h"
#include "inspect.h"
#include "input.h"
#include "ordered_pool.h"
#include "output_lines.h"
#include "path_list.h"
#include "path_text.h"
#include "report.h"
#include "walk.h"
#include "walk_system.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::scan {
namespace {

// What became of one path, or a line of advice that follows the path before it.
struct Outcome {
  std::optional<FileResult> result;  // nothing when memory ran out
  std::optional<std::string> shown;  // the path's shown form, made before it was inspected
  std::optional<std::string> note;   // a standard-error line in its place, and nothing else
  std::string line;                  // the result's line, made by the worker; empty if not made
};

Reading ReadingFor(const Options& options) {
  return options.fast ? Reading::kUntilHeader : Reading::kWholeFile;
}

// Returns whether -z opens the file as an archive.
bool OpensAsArchive(const Options& options, const FileToInspect& file) {
  return options.archives && IsArchiveName(PathText(file.path));
}

// Returns whether the path names an archive that only -z, not given, would open.
bool NeedsArchives(const Options& options, const std::string& path) {
  return !options.archives && IsArchiveName(PathText(path));
}

// Inspects a file, or with -z each member of an archive, giving each outcome in turn.
template <typename Give>
void InspectEach(const Options& options, const FileToInspect& file, Give&& give) {
  if (OpensAsArchive(options, file)) {
    InspectArchive(file, ReadingFor(options), [&](FileResult result) { give(std::move(result)); });
  } else {
    give(InspectFile(file, ReadingFor(options)));
  }
}

// Takes the step; returns false when memory ran out in it, however the shortage was told.
template <typename Step>
bool EnoughMemory(Step&& step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const EOutOfMemory&) {
  }
  return false;
}

// Makes a path's shown form, then takes the step for it. When memory runs out on the way, the
// path is to be reported as out of memory and the next one follows: returns false, with the
// shown form in `shown` if it was made.
template <typename Step>
bool Attempt(const Reporter& reporter, const std::string& path, std::optional<std::string>& shown,
             Step&& step) {
  return EnoughMemory([&] {
    shown = reporter.ShownForm(path);
    step();
  });
}

// Takes the step for each path, with whether it stands for standard input: the arguments', then
// the list's, in order; "-" among the arguments is standard input. A listed path that memory
// cannot hold is `lost` in its place, as an argument that memory runs out on is reported, and
// the next one follows. A list that cannot be read ends there: returns the line that reports it,
// for after the paths before it.
template <typename Step, typename Lost>
std::optional<std::string> ForEachPath(const Options& options, Step&& step, Lost&& lost) {
  for (const std::string& path : options.paths) step(path, path == "-");
  if (!options.filesFrom) return std::nullopt;
  const std::string& list = *options.filesFrom;
  try {
    InputFile input(list);
    PathList paths(input, options.nullSeparated ? '\0' : '\n');
    for (;;) {
      std::optional<std::string> path;
      if (!EnoughMemory([&] { path = paths.Next(); })) {
        lost();
        continue;
      }
      if (!path) break;
      step(*path, false);
    }
  } catch (const InputError& e) {
    return ListFailureLine(list, e.reason);
  }
  return std::nullopt;
}

// Counts the files a walk passes over, and among them the archives -z would have opened; the
// thread that walks is the one that reports.
std::function<void(std::u16string_view)> CountPassedOver(const Options& options, Reporter& reporter) {
  return [&options, &reporter](std::u16string_view path) {
    reporter.PassedOver(!options.archives && IsArchiveName(path));
  };
}

// Inspects and reports each file in turn, on this thread.
void RunOneAtATime(const Options& options, Reporter& reporter) {
  auto inspect = [&](const FileToInspect& file) {
    reporter.Found();
    std::optional<std::string> shown;
    if (!Attempt(reporter, file.path, shown,
                 [&] { InspectEach(options, file, [&](const FileResult& result) { reporter.Report(result); }); })) {
      reporter.ReportNoMemory(shown);
    }
  };
  auto folder_failed = [&](const std::string& folder, const std::string& reason) {
    reporter.Report(FolderFailure(folder, reason));
  };
  const auto passed = CountPassedOver(options, reporter);
  const std::optional<std::string> list_failure = ForEachPath(options, [&](const std::string& path, bool standard_input) {
    std::optional<std::string> shown;
    bool folder_refused = false, archive_refused = false;
    const bool done = Attempt(reporter, path, shown, [&] {
      const FileToInspect given = standard_input ? FileToInspect::StandardInput() : FileToInspect(path);
      const bool folder = !standard_input && IsFolder(path);
      if (options.recursive && folder) {
        WalkFolder(path, inspect, folder_failed, options.archives, passed);
      } else if (OpensAsArchive(options, given)) {
        inspect(given);
      } else {
        reporter.Found();
        const FileResult result = InspectFile(given, ReadingFor(options));
        folder_refused = result.error && !options.recursive && folder;
        archive_refused = result.errorKind == ErrorKind::kRefused && NeedsArchives(options, path);
        reporter.Report(result);
      }
    });
    if (!done) {
      reporter.ReportNoMemory(shown);
    } else if (folder_refused) {
      // Advice only: without the memory for it, the run goes on without it.
      EnoughMemory([&] { reporter.Note(FolderHintLine(path)); });
    } else if (archive_refused) {
      EnoughMemory([&] { reporter.Note(ArchiveHintLine(path)); });
    }
  }, [&] { reporter.ReportNoMemory(std::nullopt); });
  if (list_failure) reporter.Fail(*list_failure);
}

// Inspects the paths, and with -r the files of the folders among them, on `jobs` threads; the
// threads only inspect, and every report is made one at a time, in the paths' and the walk's
// order.
void RunPooled(const Options& options, unsigned jobs, Reporter& reporter) {
  using Pool = OrderedPool<FileToInspect, Outcome>;
  // However many threads are asked for and however slow the reads, the run stays within the
  // descriptors it may open: every file in flight may keep its folder open.
  const PoolSize size =
      PoolSizeWithin(jobs, Pool::kJobsPerThread, DescriptorsLeft(), walk_system::FoldersKeptOpen());
  Pool pool(
      size.threads,
      [&](FileToInspect& file, std::vector<Outcome>& outcomes) {
        Outcome outcome;
        if (!Attempt(reporter, file.path, outcome.shown, [&] {
              // An archive's members each give a record, in its order; a shortage follows the
              // records made before it.
              InspectEach(options, file, [&](FileResult result) {
                outcomes.push_back({std::move(result), std::nullopt, std::nullopt, {}});
                // The line is made here, off the thread that walks and writes; without the memory
                // for it, that thread makes it when it writes.
                EnoughMemory([&] { outcomes.back().line = reporter.Line(*outcomes.back().result); });
              });
            })) {
          outcomes.push_back(std::move(outcome));  // room for one is kept in every slot
        }
      },
      [&](const Outcome& outcome) {
        if (outcome.note) {
          reporter.Note(*outcome.note);
        } else if (outcome.result && !outcome.line.empty()) {
          reporter.Report(*outcome.result, outcome.line);
        } else if (outcome.result) {
          reporter.Report(*outcome.result);
        } else {
          reporter.ReportNoMemory(outcome.shown);
        }
      },
      {}, size.inFlight);
  auto queue = [&](FileToInspect file) {
    reporter.Found();
    pool.Submit(std::move(file));
  };
  auto folder_failed = [&](const std::string& folder, const std::string& reason) {
    pool.Add({FolderFailure(folder, reason), std::nullopt, std::nullopt, {}});
  };
  const auto passed = CountPassedOver(options, reporter);
  const std::optional<std::string> list_failure = ForEachPath(options, [&](const std::string& path, bool standard_input) {
    std::optional<std::string> shown;
    const bool done = Attempt(reporter, path, shown, [&] {
      if (standard_input) {
        queue(FileToInspect::StandardInput());
      } else if (!IsFolder(path)) {
        queue(path);
        if (NeedsArchives(options, path)) {
          EnoughMemory([&] { pool.Add({std::nullopt, std::nullopt, ArchiveHintLine(path), {}}); });
        }
      } else if (options.recursive) {
        WalkFolder(path, queue, folder_failed, options.archives, passed);
      } else {
        // Refused as any other name, then the advice, in its place.
        queue(path);
        EnoughMemory([&] { pool.Add({std::nullopt, std::nullopt, FolderHintLine(path), {}}); });
      }
    });
    if (!done) pool.Add({std::nullopt, std::move(shown), std::nullopt, {}});
  }, [&] { pool.Add({std::nullopt, std::nullopt, std::nullopt, {}}); });
  pool.Finish();
  if (list_failure) reporter.Fail(*list_failure);
}

int RunInspections(const Options& options, Output& out, Output& err, ProgressTerminal* progress, bool summary) {
  if (options.help || options.version) {
    out.Write(options.help ? HelpText() : VersionText());
    if (out.Flush()) return kExitInspected;
    err.Write(WriteErrorLine(out));
    return kExitSomeFailed;
  }
  // Without the memory to choose the code page, the first file is reported as out of memory,
  // and the choice is made again for it.
  EnoughMemory([&] {
    if (CodePageSettingIgnored()) err.Write(CodePageWarning(std::getenv(kCodePageVariable)));
  });
  Reporter reporter(options, out, err, progress, summary);
  const unsigned jobs = options.recursive || options.jobs != 0 ? JobsFor(options) : 1;
  try {
    if (jobs == 1) {
      RunOneAtATime(options, reporter);
    } else {
      RunPooled(options, jobs, reporter);
    }
  } catch (const OutputGone&) {
    // Nothing more can reach the output: the walk and the paths left end here.
  }
  return reporter.Finish();
}

}  // namespace

bool ShowsProgress(const Options& options, bool errorIsTerminal, bool outputIsPipe) {
  return options.recursive && errorIsTerminal && !outputIsPipe && !options.quiet;
}

bool ShowsSummary(const Options& options, bool errorIsTerminal) { return errorIsTerminal && !options.quiet; }

int Run(const Options& options, Output& out, Output& err, ProgressTerminal* progress, bool summary) {
  try {
    return RunInspections(options, out, err, progress, summary);
  } catch (const std::bad_alloc&) {
    ReportNoMemoryAtAll(out, err);  // before any path could be inspected
    return kExitSomeFailed;
  }
}

}  // namespace orvanta::scan
