// The reports of a run, the out-of-memory ones made from parts prepared beforehand.
#include "report.h"

#include "path_text.h"

#include "escape.h"
#include "exit_codes.h"
#include "messages.h"
#include "output_lines.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

namespace orvanta::scan {
namespace {

// Returns what follows a path's shown form in the out-of-memory report.
std::string NoMemoryTail(bool json) {
  FileResult no_memory;
  no_memory.error = EOutOfMemory().Message();
  return json ? JsonLine(no_memory).substr(std::string_view("{\"path\":\"\"").size())
              : *ErrorLine(no_memory);
}

}  // namespace

Reporter::Reporter(const Options& options, Output& out, Output& err, ProgressTerminal* terminal)
    : json_(options.json),
      outputOnTerminal_(terminal != nullptr && terminal->SharesOutput()),
      out_(out),
      err_(err),
      line_(terminal),
      noMemoryTail_(NoMemoryTail(options.json)) {}

std::string Reporter::ShownForm(const std::string& path) const {
  return json_ ? JsonString(PathText(path)) : Escaped(path);
}

void Reporter::Report(const FileResult& result) {
  if (result.error) allInspected_ = false;
  if (json_ || !result.error) {
    const std::string line = json_ ? JsonLine(result) : *TextLine(result);
    // The progress line makes way only for output that shows on its terminal: redrawn for every
    // file, it would cost more than the files.
    if (outputOnTerminal_) line_.Clear();
    out_.Write(line);
    if (outputOnTerminal_) out_.Flush();  // the progress line goes after what is already shown
  } else {
    const std::string line = *ErrorLine(result);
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
  if (!json_ || !shown || outputOnTerminal_) line_.Clear();
  allInspected_ = false;
  if (!shown) {
    ReportNoMemoryAtAll(out_, err_);
  } else if (json_) {
    out_.Write("{\"path\":");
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
  if (!out_.Flush()) {
    err_.Write(WriteErrorLine(out_));
    return kExitSomeFailed;
  }
  return allInspected_ ? kExitInspected : kExitSomeFailed;
}

std::string WriteErrorLine(const Output& out) {
  const std::string reason = out.FailureReason();
  return "orvanta-scan: " + std::string(Translated(messages::kWriteError)) + (reason.empty() ? "" : ": " + reason) + "\n";
}

FileResult FolderFailure(const std::string& folder, const std::string& reason) {
  FileResult result;
  result.path = folder;
  result.error = DecodeBytes(reason, "UTF-8");
  return result;
}

void ReportNoMemoryAtAll(Output& out, Output& err) {
  out.Flush();
  err.Write("orvanta-scan: ");
  err.Write(EOutOfMemory().what());
  err.Write("\n");
}

}  // namespace orvanta::scan
