// UTF-8/UTF-16 conversions, the decoder of last resort and the line rule.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "decode.h"
#include "scan.h"

#include <algorithm>
#include <cstdint>

namespace orvanta {

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is not well-formed.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c, bool surrogates = false) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t length = 0;
  char32_t minimum = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, c = b0 & 0x1Fu, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, c = b0 & 0x0Fu, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, c = b0 & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3Fu);
  }
  if (c < minimum || c > 0x10FFFF || (!surrogates && c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// Walks UTF-16 text, handing each scalar value or lone surrogate to the callback.
template <class Visit>
void ForEachCodePoint(std::u16string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
      visit(c, false);
    } else {
      visit(c, IsHighSurrogate(c) || IsLowSurrogate(c));
    }
  }
}

// Copies the ASCII characters at the start of `text` to `out`, one unit each, and returns how
// many: the whole of most paths and versions, without decoding one sequence at a time.
template <typename Out, typename Text>
std::size_t CopyLeadingAscii(Out& out, Text text) {
  std::size_t n = 0;
  while (n < text.size() && static_cast<std::uint32_t>(text[n]) < 0x80) ++n;
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<typename Out::value_type>(text[i]);
  return n;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  auto byte = [&out](char32_t b) { out.push_back(static_cast<char>(static_cast<unsigned char>(b))); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

std::u16string DecodeAscii(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto u = static_cast<unsigned char>(bytes[i]);
    out[i] = u < 0x80 ? char16_t{u} : kReplacement;
  }
  return out;
}

std::u16string PathFromNative(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = CopyLeadingAscii(out, bytes); i < bytes.size();) {
    char32_t c = 0;
    if (const std::size_t length = DecodeUtf8(bytes, i, c)) {
      AppendUtf16(out, c);
      i += length;
    } else {
      out.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
      ++i;
    }
  }
  return out;
}

std::optional<std::string> NativeFromPath(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  bool valid = true;
  ForEachCodePoint(path.substr(CopyLeadingAscii(out, path)), [&](char32_t c, bool lone) {
    if (!lone) {
      AppendUtf8(out, c);
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      out.push_back(static_cast<char>(static_cast<unsigned char>(c - 0xDC00)));
    } else {
      valid = false;
    }
  });
  if (!valid) return std::nullopt;
  return out;
}

std::u16string TextFromUtf8KeepingSurrogates(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    if (const std::size_t length = DecodeUtf8(bytes, i, c, true)) {
      AppendUtf16(out, c);
      i += length;
    } else {
      out.push_back(kReplacement);
      ++i;
    }
  }
  return out;
}

std::string Utf8KeepingSurrogates(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c, bool) { AppendUtf8(out, c); });
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text.substr(CopyLeadingAscii(out, text)), [&](char32_t c, bool lone) { AppendUtf8(out, lone ? kReplacement : c); });
  return out;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size() && text[pos] == u'\r') ++pos;
    if (pos < text.size() && text[pos] == u'\n') ++pos;
  }
  return lines;
}

}  // namespace orvanta
