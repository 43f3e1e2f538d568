// Header inspection: reads the version texts out of an .ai or .eps file's PostScript header.
#pragma once

#include <exception>
#include <memory>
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

// A failure that carries the text meant for the user. Copies share the text, so copying one
// never fails.
class Exception : public std::exception {
 public:
  explicit Exception(std::u16string message);

  // Returns the message as UTF-16 text, valid as long as the exception or a copy of it lives.
  std::u16string_view Message() const noexcept { return texts_->message; }

  // Returns the message as UTF-8 text; a NUL or a lone surrogate in it shows as U+FFFD, so
  // nothing after it is lost.
  const char* what() const noexcept override { return texts_->utf8; }

 protected:
  // The two forms of the message; they point into storage that lives as long as the texts.
  struct Texts {
    std::u16string_view message;
    const char* utf8;
  };
  explicit Exception(std::shared_ptr<const Texts> texts) noexcept : texts_(std::move(texts)) {}

 private:
  std::shared_ptr<const Texts> texts_;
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
 public:
  using Exception::Exception;
  // Carries "メモリが足りません", a constant of the program: raising it takes no memory, and
  // nothing needs memory for it before the program starts.
  EOutOfMemory() noexcept;

 private:
  static const Texts kTexts;
};
// The file is 2 GiB or larger.
class EStreamError : public Exception {
  using Exception::Exception;
};

// The text shown when IsCandidateFile refuses a path.
inline constexpr std::u16string_view kRefusalMessage =
    u".aiファイル又は.epsファイルをドロップしてください";

// Returns true when the path's extension is .ai or .eps in any ASCII letter case.
bool IsCandidateFile(std::u16string_view path);

// Reads the file to its end, a piece at a time, and scans its header; throws an Exception on a
// load failure.
HeaderInfo ScanHeader(std::u16string_view path);

}  // namespace orvanta
