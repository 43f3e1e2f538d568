// Header inspection: reads the version texts out of an .ai or .eps file's PostScript header.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The outcome of one header scan.
struct HeaderInfo {
  bool found = false;
  std::optional<std::u16string> fileVersion;
  std::optional<std::u16string> creatorVersion;

  friend bool operator==(const HeaderInfo&, const HeaderInfo&) = default;
};

// A failure that carries the text meant for the user.
class Exception : public std::exception {
 public:
  explicit Exception(std::u16string message);

  // Returns the message as UTF-16 text.
  const std::u16string& Message() const noexcept { return message_; }

  // Returns the message as UTF-8 text.
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::u16string message_;
  std::string utf8_;
};

// The file cannot be opened.
class EFOpenError : public Exception {
  using Exception::Exception;
};
// A read failed or delivered fewer bytes than the file's size.
class EReadError : public Exception {
  using Exception::Exception;
};
// No memory could be had.
class EOutOfMemory : public Exception {
  using Exception::Exception;
};
// The file is too large for the in-memory image.
class EStreamError : public Exception {
  using Exception::Exception;
};
// A line of a list was asked for that the list does not have.
class EStringListError : public Exception {
  using Exception::Exception;
};
// The system refused a resource, such as a timer.
class EOutOfResources : public Exception {
  using Exception::Exception;
};

// The text shown when IsCandidateFile refuses a path.
inline constexpr std::u16string_view kRefusalMessage =
    u".aiファイル又は.epsファイルをドロップしてください";

// Returns true when the path's extension is .ai or .eps in any ASCII letter case.
bool IsCandidateFile(std::u16string_view path);

// Reads the file whole and scans its header; throws an Exception on a load failure.
HeaderInfo ScanHeader(std::u16string_view path);

// Scans a file image already in memory, decoding the header with the given character set.
HeaderInfo ScanBytes(std::span<const std::byte> image, const std::string& charset);

// Returns the position of the first header marker that the search examines, if any.
std::optional<std::size_t> FindMarker(std::span<const std::byte> image);

// Turns the bytes after the marker into the outcome (the zero cut, decoding and the line rule).
HeaderInfo HeaderFromBlock(std::span<const std::byte> block, const std::string& charset);

// Splits text into lines; CR LF, a lone LF and a lone CR each end one line.
std::vector<std::u16string> SplitLines(std::u16string_view text);

// Decodes bytes of the character set into UTF-16; undecodable bytes become U+FFFD.
std::u16string DecodeBytes(std::string_view bytes, const std::string& charset);

// Returns the character set of the user's locale, read once per process.
const std::string& AnsiCodePage();

// Converts a file name's bytes to UTF-16; bytes that are not UTF-8 become U+DC80..U+DCFF.
std::u16string PathFromNative(std::string_view bytes);

// Converts UTF-16 to UTF-8; lone surrogates U+DC80..U+DCFF become the bytes they stand for.
// Returns nothing for other lone surrogates.
std::optional<std::string> NativeFromPath(std::u16string_view path);

// Appends the UTF-8 encoding of one Unicode scalar value.
void AppendUtf8(std::string& out, char32_t c);

// Converts UTF-16 to UTF-8 for display; lone surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

}  // namespace orvanta
