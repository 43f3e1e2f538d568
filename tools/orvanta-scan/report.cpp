// The reports of a run, the out-of-memory ones made from parts prepared beforehand.
#include "report.h"

#include "path_text.h"

#include "escape.h"
#include "exit_codes.h"
#include "output_lines.h"
#include "tool_texts.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

namespace orvanta::scan {
namespace {

// Returns what follows a path's shown form in the out-of-memory report.
std::string NoMemoryTail(OutputFormat format) {
  FileResult no_memory;
  no_memory.error = EOutOfMemory().Message();
  no_memory.errorKind = ErrorKind::kOutOfMemory;
  switch (format) {
    case OutputFormat::kJson: return JsonLine(no_memory).substr(1 + JsonPathMembers("").size());
    case OutputFormat::kCsv: return CsvLine(no_memory).substr(CsvPathField("").size());
    case OutputFormat::kText: break;
  }
  return *ErrorLine(no_memory);
}

OutputFormat FormatOf(const Options& options) {
  return options.json ? OutputFormat::kJson : options.csv ? OutputFormat::kCsv : OutputFormat::kText;
}

}  // namespace

Reporter::Reporter(const Options& options, Output& out, Output& err, ProgressTerminal* terminal, bool summary)
    : format_(FormatOf(options)),
      outputOnTerminal_(terminal != nullptr && terminal->SharesOutput()),
      out_(out),
      err_(err),
      line_(terminal),
      summary_(summary),
      noMemoryTail_(NoMemoryTail(format_)) {
  if (format_ == OutputFormat::kCsv) out_.Write(CsvHeader());
}

std::string Reporter::ShownForm(const std::string& path) const {
  switch (format_) {
    case OutputFormat::kJson: return JsonPathMembers(path);
    case OutputFormat::kCsv: return CsvPathField(path);
    case OutputFormat::kText: break;
  }
  return Escaped(path);
}

std::string Reporter::Line(const FileResult& result) const {
  switch (format_) {
    case OutputFormat::kJson: return JsonLine(result);
    case OutputFormat::kCsv: return CsvLine(result);
    case OutputFormat::kText: break;
  }
  return result.error ? *ErrorLine(result) : *TextLine(result);
}

void Reporter::Report(const FileResult& result, const std::string& line) {
  if (result.error) allInspected_ = false;
  ++(!result.error ? inspected_ : result.errorKind == ErrorKind::kRefused ? passedOver_ : failed_);
  if (format_ != OutputFormat::kText || !result.error) {
    // The progress line makes way only for output that shows on its terminal: redrawn for every
    // file, it would cost more than the files.
    if (outputOnTerminal_) line_.Clear();
    out_.Write(line);
    if (outputOnTerminal_) out_.Flush();  // the progress line goes after what is already shown
  } else {
    line_.Clear();
    out_.Flush();  // keeps the two streams in order when they share a terminal
    err_.Write(line);
  }
  line_.Done();
}

void Reporter::Note(const std::string& line) {
  line_.Clear();
  out_.Flush();
  err_.Write(line);
}

void Reporter::Fail(const std::string& line) {
  allInspected_ = false;
  Note(line);
}

void Reporter::ReportNoMemory(const std::optional<std::string>& shown) {
  const bool on_output = format_ != OutputFormat::kText;
  if (!on_output || !shown || outputOnTerminal_) line_.Clear();
  allInspected_ = false;
  ++failed_;
  if (!shown) {
    ReportNoMemoryAtAll(out_, err_);
  } else if (on_output) {
    if (format_ == OutputFormat::kJson) out_.Write("{");
    out_.Write(*shown);
    out_.Write(noMemoryTail_);
  } else {
    out_.Flush();
    err_.Write(*shown);
    err_.Write(noMemoryTail_);
  }
  line_.Done();
}

int Reporter::Finish() {
  line_.Clear();
  const bool written = out_.Flush();
  if (!written) err_.Write(WriteErrorLine(out_));
  if (summary_) {
    err_.Write("orvanta-scan: " +
               messages::Fill(Translated(inspected_ == 1 ? messages::kSummaryOne : messages::kSummary),
                              {std::to_string(inspected_), std::to_string(failed_), std::to_string(passedOver_)}) +
               "\n");
    if (archivesPassedOver_ > 0) {
      err_.Write("orvanta-scan: " +
                 messages::Fill(Translated(archivesPassedOver_ == 1 ? messages::kArchivesPassedOverOne
                                                                    : messages::kArchivesPassedOver),
                                {std::to_string(archivesPassedOver_)}) +
                 "\n");
    }
  }
  return written && allInspected_ ? kExitInspected : kExitSomeFailed;
}

std::string WriteErrorLine(const Output& out) {
  const std::string reason = out.FailureReason();
  return "orvanta-scan: " + std::string(Translated(messages::kWriteError)) + (reason.empty() ? "" : ": " + reason) + "\n";
}

FileResult FolderFailure(const std::string& folder, const std::string& reason) {
  FileResult result;
  result.path = folder;
  result.error = DecodeBytes(reason, "UTF-8");
  result.errorKind = ErrorKind::kFolder;
  return result;
}

void ReportNoMemoryAtAll(Output& out, Output& err) {
  out.Flush();
  err.Write("orvanta-scan: ");
  err.Write(EOutOfMemory().what());
  err.Write("\n");
}

}  // namespace orvanta::scan
