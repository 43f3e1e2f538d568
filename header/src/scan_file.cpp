// ScanHeader: reads a file to its end through one small buffer, searching each piece as it arrives.
#include <orvanta/fast_scan.h>
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "marker_search.h"
#include "scan.h"
#include "os.h"

#include <algorithm>
#include <new>

namespace orvanta {

namespace {

// 256 KiB: the piece is searched right after the read has written it, while it is still in the
// core's own cache (half a megabyte here); 128 KiB to 1 MiB measured the same.
constexpr std::size_t kDefaultPieceSize = std::size_t{1} << 18;

std::size_t g_piece_size = kDefaultPieceSize;

}  // namespace

std::size_t& ReadPieceSize() { return g_piece_size; }

EStreamError TooLargeError() { return EStreamError(std::u16string(kTooLargeText)); }

HeaderInfo ScanOpenFile(os::ReadOnlyFile& file, ReadExtent extent) {
  const std::uint64_t size = file.Size();
  if (size >= kLargestFileSize) throw TooLargeError();
  if (size == 0) return {};

  const os::ReadBuffer buffer =
      os::AllocateReadBuffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, g_piece_size)));
  HeaderSearch search(size);
  // Every byte up to the size is read, even after the outcome is known, so that a file that
  // cannot be read whole fails as it always has.
  for (std::uint64_t done = 0; done < size;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
    const std::size_t got = file.Read(buffer.get(), wanted);
    if (!search.Complete()) search.Take({buffer.get(), got});
    done += got;
    if (extent == ReadExtent::kUntilHeader && search.Complete()) break;
  }
  file.Close();
  return HeaderFromSearch(search);
}

HeaderInfo ScanFile(std::u16string_view path, ReadExtent extent) {
  try {
    os::ReadOnlyFile file(path);
    return ScanOpenFile(file, extent);
  } catch (const std::bad_alloc&) {
    // Wherever memory ran out, building a message included, the caller hears the same.
    throw EOutOfMemory();
  }
}

HeaderInfo ScanHeader(std::u16string_view path) { return ScanFile(path, ReadExtent::kWholeFile); }

HeaderInfo ScanHeaderFast(std::u16string_view path) { return ScanFile(path, ReadExtent::kUntilHeader); }

}  // namespace orvanta
