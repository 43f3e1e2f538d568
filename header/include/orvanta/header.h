// Header inspection: reads the version texts out of an .ai or .eps file's PostScript header.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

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

// The text shown when IsCandidateFile refuses a path.
inline constexpr std::u16string_view kRefusalMessage =
    u".aiファイル又は.epsファイルをドロップしてください";

// Returns true when the path's extension is .ai or .eps in any ASCII letter case.
bool IsCandidateFile(std::u16string_view path);

// Reads the file whole and scans its header; throws an Exception on a load failure.
HeaderInfo ScanHeader(std::u16string_view path);

}  // namespace orvanta
