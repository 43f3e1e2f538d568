// One file through the file-name rule and the header scan, as the window takes it.
#include "inspect.h"

#include "input.h"
#include "path_text.h"
#include "tool_texts.h"
#include "walk.h"

#include <orvanta/boxes.h>
#include <orvanta/header.h>
#include <orvanta/stream_scan.h>
#include <orvanta/text.h>

#include <new>
#include <vector>

namespace orvanta::scan {

ErrorKind KindOf(const Exception& failure) {
  if (dynamic_cast<const EFOpenError*>(&failure)) return ErrorKind::kOpen;
  if (dynamic_cast<const EReadError*>(&failure)) return ErrorKind::kRead;
  if (dynamic_cast<const EStreamError*>(&failure)) return ErrorKind::kStream;
  if (dynamic_cast<const EOutOfMemory*>(&failure)) return ErrorKind::kOutOfMemory;
  return ErrorKind::kStringList;
}

void SetOutcome(FileResult& result, const HeaderInfo& info) {
  result.found = info.found;
  if (!info.found) return;
  // What the window's boxes would get, in its order: a missing line is the result's error.
  BoxTexts boxes = FillBoxes(info);
  result.fileVersion = std::move(boxes.fileVersion);
  result.creatorVersion = std::move(boxes.creatorVersion);
  result.error = std::move(boxes.missingLine);
  if (result.error) result.errorKind = ErrorKind::kStringList;
}

namespace {

// The piece standard input is read in, as a file is.
constexpr std::size_t kStandardInputPiece = std::size_t{1} << 18;

// Standard input through the search of bytes whose number is known only at their end; it stops
// at 2 GiB, where the outcome is known to be the refusal of a file that large.
HeaderInfo ScanStandardInput() {
  StreamScan scan(std::nullopt);
  std::vector<std::byte> buffer(kStandardInputPiece);
  InputFile input("-");
  try {
    while (!scan.TooLarge()) {
      const std::size_t got = input.Read(buffer.data(), buffer.size());
      if (got == 0) break;
      scan.Take({buffer.data(), got});
    }
  } catch (const InputError&) {
    throw ReadFailure();
  }
  return scan.Finish();
}

// Fills the result with the scan's outcome, or its failure.
template <typename Scan>
void SetScanned(FileResult& result, Scan&& scan) {
  try {
    SetOutcome(result, scan());
  } catch (const Exception& e) {
    result.error = e.Message();
    result.errorKind = KindOf(e);
  } catch (const std::bad_alloc&) {
    result.error = EOutOfMemory().Message();
    result.errorKind = ErrorKind::kOutOfMemory;
  }
}

}  // namespace

FileResult InspectFile(const FileToInspect& file, Reading reading) {
  FileResult result;
  result.path = file.path;
  if (file.standardInput) {
    SetScanned(result, [] { return ScanStandardInput(); });
    return result;
  }
  const std::u16string path = PathText(file.path);
  // A name that leads nowhere (a mistyped folder given to -r, say) gets the open failure, which
  // says so, rather than a refusal of its name.
  if (!IsCandidateFile(path) && !NamesNothing(file.path)) {
    result.error = TextFromUtf8KeepingSurrogates(Translated(messages::kNotADrawing));
    result.errorKind = ErrorKind::kRefused;
    return result;
  }
  SetScanned(result, [&] { return ScanFound(file, path, reading); });
  return result;
}

std::string_view ErrorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kOpen: return "EFOpenError";
    case ErrorKind::kRead: return "EReadError";
    case ErrorKind::kStream: return "EStreamError";
    case ErrorKind::kOutOfMemory: return "EOutOfMemory";
    case ErrorKind::kStringList: return "EStringListError";
    case ErrorKind::kRefused: return "ERefused";
    case ErrorKind::kDamagedMember: return "EDamagedMember";
    case ErrorKind::kFolder: return "EFolderError";
  }
  return "";
}

}  // namespace orvanta::scan
