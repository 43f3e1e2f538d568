// Writes each file's outcome where it belongs, in turn, around the progress line.
#pragma once

#include "arguments.h"
#include "inspect.h"
#include "output.h"
#include "progress_line.h"

#include <optional>
#include <string>

namespace orvanta::scan {

// Thrown by Reporter::Found once standard output is known to be lost: the run ends there.
struct OutputGone {};

// How outcomes are written: text lines, JSON objects or CSV records.
enum class OutputFormat { kText, kJson, kCsv };

// The reports of one run, one at a time: text lines on standard output, refusals and failures
// on standard error (with --json or --csv, every outcome as an object or a record on standard
// output, after the CSV header row); counts what
// is done for the progress line and keeps whether every file was inspected.
class Reporter {
 public:
  // Draws a progress line on the terminal, when there is one.
  // With `summary`, Finish ends with the line that counts the outcomes.
  Reporter(const Options& options, Output& out, Output& err, ProgressTerminal* terminal, bool summary = false);

  // Returns the form in which a path is shown. It is made before the path is inspected, so that
  // reporting the path as out of memory takes no memory.
  std::string ShownForm(const std::string& path) const;

  // Counts one more file found, on the thread that reports; throws OutputGone instead when
  // standard output is known to be lost, so that no more is walked or inspected for it.
  void Found() {
    if (out_.Lost()) throw OutputGone();
    line_.Found();
  }

  // Returns the line that reports the outcome, on standard output or standard error as Report
  // puts it; touches nothing of the run, so any thread may make it.
  std::string Line(const FileResult& result) const;

  // Reports one outcome.
  void Report(const FileResult& result) { Report(result, Line(result)); }

  // Reports one outcome by the line Line made for it.
  void Report(const FileResult& result, const std::string& line);

  // Adds a standard-error line after a path's report.
  void Note(const std::string& line);

  // Counts a file a walk passed over by its name; `archive` when -z would have looked inside it.
  void PassedOver(bool archive) {
    ++passedOver_;
    if (archive) ++archivesPassedOver_;
  }

  // Reports a failure of the run itself, as a standard-error line: the exit status tells it.
  void Fail(const std::string& line);

  // Reports a path as out of memory, by its shown form, or with a fixed line when even that
  // could not be made; takes no memory.
  void ReportNoMemory(const std::optional<std::string>& shown);

  // Ends the run: clears the progress line, hands the output on, writes the summary line when
  // asked, and returns the exit status.
  int Finish();

 private:
  const OutputFormat format_;
  const bool outputOnTerminal_;  // standard output shows on the progress line's terminal
  Output& out_;
  Output& err_;
  ProgressLine line_;
  bool allInspected_ = true;
  const bool summary_;
  std::size_t inspected_ = 0, failed_ = 0, passedOver_ = 0;  // the outcomes reported
  std::size_t archivesPassedOver_ = 0;  // of those passed over, archives a walk met without -z
  const std::string noMemoryTail_;  // what follows a path's shown form when memory ran out
};

// Returns the standard-error line for standard output that could not be written, with the
// system's reason ("orvanta-scan: write error: No space left on device").
std::string WriteErrorLine(const Output& out);

// Returns the result that reports a folder the walk cannot read, with the reason (UTF-8).
FileResult FolderFailure(const std::string& folder, const std::string& reason);

// Writes the tool's one fixed out-of-memory line after what standard output holds, for when no
// path can be named in it (the arguments, the run's set-up); takes no memory.
void ReportNoMemoryAtAll(Output& out, Output& err);

}  // namespace orvanta::scan
