// StreamScan: the marker search over bytes handed in, with ScanHeader's rules at both ends.
#include <orvanta/stream_scan.h>

#include <orvanta/text.h>

#include "marker_search.h"
#include "os.h"
#include "scan.h"

#include <algorithm>
#include <limits>
#include <new>

namespace orvanta {

namespace {

// Wherever memory runs out, the caller hears what ScanHeader's callers hear.
template <typename Step>
auto OutOfMemoryAsEOutOfMemory(Step&& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

}  // namespace

StreamScan::StreamScan(std::optional<std::uint64_t> size) : sized_(size.has_value()) {
  if (size && *size >= kLargestFileSize) throw TooLargeError();
  // With the size unknown, every start is examined: the first marker found is the header's
  // unless the bytes end within 30 bytes of it, and then no later one can be.
  search_ = OutOfMemoryAsEOutOfMemory(
      [&] { return std::make_unique<HeaderSearch>(size.value_or(std::numeric_limits<std::uint64_t>::max())); });
}

StreamScan::~StreamScan() = default;

void StreamScan::Take(std::span<const std::byte> piece) {
  if (!search_->Complete()) search_->Take(piece);
  taken_ += piece.size();
}

bool StreamScan::TooLarge() const { return taken_ >= kLargestFileSize; }

bool StreamScan::Complete() const { return search_->Complete(); }

HeaderInfo StreamScan::Finish() {
  if (!sized_) {
    if (taken_ >= kLargestFileSize) throw TooLargeError();
    if (search_->Found() && *search_->Found() + kTailMargin >= taken_) return {};
  }
  return OutOfMemoryAsEOutOfMemory([&] { return HeaderFromSearch(*search_); });
}

EReadError ReadFailure() { return EReadError(std::u16string(os::kReadErrorText)); }

}  // namespace orvanta

namespace orvanta {

SeekableFile::SeekableFile(std::u16string_view path)
    : file_(OutOfMemoryAsEOutOfMemory([&] { return std::make_unique<os::ReadOnlyFile>(path); })) {}

#ifndef _WIN32
SeekableFile::SeekableFile(int folder, std::string_view name, std::u16string_view shown)
    : file_(OutOfMemoryAsEOutOfMemory([&] { return std::make_unique<os::ReadOnlyFile>(folder, name, shown); })) {}
#endif

SeekableFile::~SeekableFile() = default;

std::uint64_t SeekableFile::Size() const { return file_->Size(); }

std::size_t SeekableFile::Read(std::byte* buffer, std::size_t size) {
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, Size() - std::min(position_, Size())));
  if (wanted == 0) return 0;
  const std::size_t got = file_->Read(buffer, wanted);
  position_ += got;
  return got;
}

void SeekableFile::Seek(std::uint64_t offset) {
  if (offset > Size()) throw EReadError(std::u16string(os::kReadErrorText));
  file_->Seek(offset);
  position_ = offset;
}

}  // namespace orvanta
