// Text conversions of the header library: file names, UTF-8 and the locale's character set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// Converts a file name's bytes to UTF-16; bytes that are not UTF-8 become U+DC80..U+DCFF.
std::u16string PathFromNative(std::string_view bytes);

// Converts UTF-16 to UTF-8; lone surrogates U+DC80..U+DCFF become the bytes they stand for.
// Returns nothing for other lone surrogates.
std::optional<std::string> NativeFromPath(std::u16string_view path);

// Converts UTF-16 to UTF-8 for display; lone surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Converts UTF-16 to UTF-8 in which a lone surrogate keeps the three bytes of its value, so that
// every UTF-16 name survives the trip through bytes.
std::string Utf8KeepingSurrogates(std::u16string_view text);

// Converts what Utf8KeepingSurrogates makes back to UTF-16; bytes that are not such UTF-8
// become U+FFFD, one at a time.
std::u16string TextFromUtf8KeepingSurrogates(std::string_view bytes);

// Appends the UTF-8 encoding of one Unicode scalar value.
void AppendUtf8(std::string& out, char32_t c);

// Decodes bytes of the character set into UTF-16; undecodable bytes become U+FFFD.
std::u16string DecodeBytes(std::string_view bytes, const std::string& charset);

// The environment variable that names the code page headers are decoded with, where the system
// has no ANSI code page of its own.
inline constexpr const char* kCodePageVariable = "ORVANTA_CODEPAGE";

// Returns the character set of the user's locale (LC_CTYPE), the one the system's own texts are
// in; read once per process.
const std::string& LocaleCharset();

// Returns the character set headers are decoded with, read once per process: the system's ANSI
// code page. A system without one takes the code page that kCodePageVariable names, else the one
// Windows gives the language of the user's locale (LC_CTYPE), else the locale's character set.
const std::string& AnsiCodePage();

// Returns true when the variable is set but names no code page headers can be decoded with,
// so that AnsiCodePage() has followed the locale; always false where the variable is not read.
bool CodePageSettingIgnored();

}  // namespace orvanta
