// ScanHeader: loads a file whole and scans the image.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "marker_search.h"
#include "scan.h"
#include "os.h"

#include <new>

namespace orvanta {

namespace {

HeaderInfo LoadAndScan(std::u16string_view path) {
  os::ReadOnlyFile file(path);
  const std::uint64_t size = file.Size();
  // The image's length is a signed 32-bit count; a larger file is never truncated to fit.
  if (size >= (std::uint64_t{1} << 31)) {
    throw EStreamError(u"メモリーストリームを拡張しているときにメモリーが不足しました");
  }
  const auto length = static_cast<std::size_t>(size);
  if (length == 0) return {};

  const os::ImageBuffer image = os::AllocateImage(length);
  // The search follows the reads so that each piece is examined while it is still cached; the
  // outcome is the same as searching after the last read, which still has to succeed.
  MarkerSearch search(length);
  file.ReadExactly(image.get(), length,
                   [&](std::size_t arrived) { search.Advance(image.get(), arrived); });
  file.Close();

  const std::optional<std::size_t> marker = search.Found();
  if (!marker) return {};
  return HeaderFromBlock(HeaderBlock({image.get(), length}, *marker), AnsiCodePage());
}

}  // namespace

HeaderInfo ScanHeader(std::u16string_view path) {
  try {
    return LoadAndScan(path);
  } catch (const std::bad_alloc&) {
    // Wherever memory ran out, building a message included, the caller hears the same.
    throw EOutOfMemory();
  }
}

}  // namespace orvanta
