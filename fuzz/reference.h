// A deliberately plain, byte-by-byte statement of the header scan, for the fuzz targets to compare.
#pragma once

#include <orvanta/header.h>

#include <cstddef>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::reference {

// How the reference turns one byte into text; only single-byte character sets are modelled.
enum class Charset { kLatin1, kAscii };

inline const char* CharsetName(Charset charset) {
  return charset == Charset::kLatin1 ? "ISO-8859-1" : "ANSI_X3.4-1968";
}

// Returns the first p with p < n - 30 (compared as signed numbers) at which the marker stands.
inline std::optional<std::size_t> Find(const std::uint8_t* data, std::size_t n) {
  const char marker[] = "PS-Adobe-3.0";
  const long long last = static_cast<long long>(n) - 30;
  for (long long p = 0; p < last; ++p) {
    int k = 0;
    while (k < 12 && data[p + k] == static_cast<std::uint8_t>(marker[k])) ++k;
    if (k == 12) return static_cast<std::size_t>(p);
  }
  return std::nullopt;
}

// Splits text: a line ends at CR, at LF or at the end; then one CR and then one LF are skipped.
inline std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::u16string line;
    while (i < text.size() && text[i] != u'\r' && text[i] != u'\n') line += text[i++];
    lines.push_back(line);
    if (i < text.size() && text[i] == u'\r') ++i;
    if (i < text.size() && text[i] == u'\n') ++i;
  }
  return lines;
}

// Decodes a single-byte character set: Latin-1 maps each byte to itself, ASCII marks high bytes.
inline std::u16string Decode(const std::uint8_t* data, std::size_t n, Charset charset) {
  std::u16string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (charset == Charset::kAscii && data[i] >= 0x80) {
      text += u'\uFFFD';
    } else {
      text += static_cast<char16_t>(data[i]);
    }
  }
  return text;
}

// Decodes with the system's converter straight to UTF-16, one call for the whole input: an
// undecodable byte, or a sequence cut off by the end, becomes U+FFFD and the call goes on after it.
inline std::u16string DecodeWithSystem(const std::uint8_t* data, std::size_t n, const char* charset) {
  std::u16string text;
  iconv_t cd = iconv_open("UTF-16LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::size_t i = 0;
  while (i < n) {
    char16_t unit[8];
    auto* in = const_cast<char*>(reinterpret_cast<const char*>(data + i));
    std::size_t in_left = n - i;
    auto* out = reinterpret_cast<char*>(unit);
    std::size_t out_left = sizeof unit;
    const std::size_t result = iconv(cd, &in, &in_left, &out, &out_left);
    const int error = errno;
    text.append(unit, (sizeof unit - out_left) / sizeof(char16_t));
    i = n - in_left;
    if (result != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    text += u'\uFFFD';
    if (error == EINVAL) break;
    ++i;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return text;
}

// Decodes with the recorded table of Windows' decoding (header/data/README.md gives its format),
// read here from the file itself, not through the library's compiled-in copy.
inline std::u16string DecodeWithTable(const std::uint8_t* data, std::size_t n, unsigned code_page) {
  static const std::vector<std::uint16_t> units = [] {
    std::FILE* file = std::fopen(ORVANTA_CODE_PAGE_TABLE, "rb");
    if (file == nullptr) std::abort();
    std::vector<std::uint16_t> read;
    for (int low; (low = std::fgetc(file)) != EOF;) {
      const int high = std::fgetc(file);
      if (high == EOF) std::abort();
      read.push_back(static_cast<std::uint16_t>(low | (high << 8)));
    }
    std::fclose(file);
    return read;
  }();
  std::size_t at = 0;
  while (at < units.size() && units[at] != code_page) at += 2 + 256 + units[at + 1] * 257u;
  if (at >= units.size()) std::abort();
  const std::size_t singles = at + 2;
  const std::size_t leads = singles + 256;
  const std::size_t lead_count = units[at + 1];
  std::u16string text;
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<std::size_t> row;
    for (std::size_t r = 0; r < lead_count; ++r) {
      if (units[leads + r * 257] == data[i]) row = leads + r * 257 + 1;
    }
    if (row && i + 1 < n && data[i + 1] != 0) {
      text += static_cast<char16_t>(units[*row + data[i + 1]]);
      ++i;
    } else {
      text += static_cast<char16_t>(units[singles + data[i]]);
    }
  }
  return text;
}

// Cuts a text's first `prefix` code units off, leaving the empty text when the line is shorter.
inline std::u16string Without(const std::u16string& line, std::size_t prefix) {
  std::u16string rest;
  for (std::size_t i = prefix; i < line.size(); ++i) rest += line[i];
  return rest;
}

// The outcome for the bytes that follow a marker, given its lines.
inline HeaderInfo FromLines(const std::vector<std::u16string>& lines) {
  HeaderInfo info;
  info.found = true;
  if (lines.size() >= 2) info.fileVersion = Without(lines[1], 11);
  if (lines.size() >= 3) info.creatorVersion = Without(lines[2], 22);
  return info;
}

// Returns the length of a block before its first zero byte.
inline std::size_t BeforeZero(const std::uint8_t* block, std::size_t n) {
  std::size_t cut = 0;
  while (cut < n && block[cut] != 0) ++cut;
  return cut;
}

// The outcome for the bytes that follow a marker, decoded with a single-byte character set.
inline HeaderInfo FromBlock(const std::uint8_t* block, std::size_t n, Charset charset) {
  return FromLines(Lines(Decode(block, BeforeZero(block, n), charset)));
}

// The outcome for a whole file image.
inline HeaderInfo Scan(const std::uint8_t* data, std::size_t n, Charset charset) {
  const std::optional<std::size_t> p = Find(data, n);
  if (!p) return {};
  const std::size_t begin = *p + 12;
  const std::size_t end = *p + 92 < n ? *p + 92 : n;
  return FromBlock(data + begin, end - begin, charset);
}

// Stops the run with a message when the library and the reference disagree.
inline void Expect(bool agree, const char* what) {
  if (!agree) {
    std::fprintf(stderr, "mismatch with the reference: %s\n", what);
    std::abort();
  }
}

}  // namespace orvanta::reference
