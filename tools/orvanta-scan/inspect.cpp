// One file through the file-name rule and the header scan, as the window takes it.
#include "inspect.h"

#include "path_text.h"
#include "walk.h"

#include <orvanta/boxes.h>
#include <orvanta/header.h>
#include <orvanta/text.h>

#include <new>

namespace orvanta::scan {

FileResult InspectFile(const FileToInspect& file, Reading reading) {
  FileResult result;
  result.path = file.path;
  const std::u16string path = PathText(file.path);
  if (!IsCandidateFile(path)) {
    result.error = std::u16string(kRefusalMessage);
    return result;
  }
  try {
    const HeaderInfo info = ScanFound(file, path, reading);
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

}  // namespace orvanta::scan
