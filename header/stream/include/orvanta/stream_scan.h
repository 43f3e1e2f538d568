// The header scan of bytes that arrive from elsewhere than a file the library opens (a member of
// an archive, a pipe), a piece at a time, for programs that read such sources. The outcome and
// the texts are ScanHeader's for a file of the same bytes. It is not installed.
#pragma once

#include <orvanta/header.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace orvanta {

class HeaderSearch;

class StreamScan {
 public:
  // `size` is the number of bytes to come when it is known beforehand; a size of 2 GiB or more
  // throws EStreamError here, before any byte, as ScanHeader refuses such a file.
  explicit StreamScan(std::optional<std::uint64_t> size);
  ~StreamScan();
  StreamScan(const StreamScan&) = delete;
  StreamScan& operator=(const StreamScan&) = delete;

  // Takes the next piece; with a known size, all pieces together are at most that size.
  void Take(std::span<const std::byte> piece);

  // Returns true once no later piece can change the outcome (with an unknown size, only the
  // 2 GiB rule still can, which Finish applies).
  bool Complete() const;

  // Returns the outcome once the bytes have ended. With an unknown size, the bytes taken are the
  // size: 2 GiB or more throws EStreamError, and a marker too near the end is not a header.
  HeaderInfo Finish();

  // Returns true once the bytes taken are 2 GiB or more, which Finish refuses: no later piece can
  // change that outcome.
  bool TooLarge() const;

  // Returns the bytes taken so far.
  std::uint64_t Taken() const { return taken_; }

 private:
  std::unique_ptr<HeaderSearch> search_;
  bool sized_;
  std::uint64_t taken_ = 0;
};

// Returns the failure ScanHeader reports when a read fails, with its text, for a program whose
// own read of such bytes failed.
EReadError ReadFailure();

}  // namespace orvanta

namespace orvanta {

namespace os {
class ReadOnlyFile;
}

// A file opened by ScanHeader's rules (an existing regular file; the same failures and texts)
// whose bytes the program reads itself, such as an archive.
class SeekableFile {
 public:
  // Throws EFOpenError.
  explicit SeekableFile(std::u16string_view path);
#ifndef _WIN32
  // The file `name` of the open folder `folder`; messages name it by `shown`, its whole path.
  SeekableFile(int folder, std::string_view name, std::u16string_view shown);
#endif
  ~SeekableFile();
  SeekableFile(const SeekableFile&) = delete;
  SeekableFile& operator=(const SeekableFile&) = delete;

  // Returns the file's size in bytes, as it was when opened.
  std::uint64_t Size() const;

  // Reads at most `size` bytes and returns how many; 0 at the end of the file. Throws
  // EReadError when a read fails or the file ends before its size.
  std::size_t Read(std::byte* buffer, std::size_t size);

  // Moves the next read to `offset` (at most the size); throws EReadError.
  void Seek(std::uint64_t offset);

  // Returns the position of the next read.
  std::uint64_t Position() const { return position_; }

 private:
  std::unique_ptr<os::ReadOnlyFile> file_;
  std::uint64_t position_ = 0;
};

}  // namespace orvanta
