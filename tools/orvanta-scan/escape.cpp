// The text escaping of orvanta-scan's text output and standard error, its inverse, and its JSON
// strings.
#include "escape.h"

#include "path_text.h"

#include <orvanta/messages.h>

#include <orvanta/text.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace orvanta::scan {
namespace {

// C0 controls, DEL and C1 controls: what a terminal would act on instead of showing.
constexpr bool IsTerminalControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Where the backslash separates a path's folders (Windows) it stands for itself, so that paths
// show as the user writes them. A backslash in a header's text then reads like the start of a
// form, and --json is the exact form.
bool BackslashEscaped() { return !BackslashSeparatesFolders(); }

// Returns the value of `digits` hexadecimal digits at the start of text, nothing when they are
// not there.
std::optional<char16_t> HexValue(std::string_view text, std::size_t digits) {
  if (text.size() < digits) return std::nullopt;
  char16_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = static_cast<char16_t>(value << 4 | digit);
  }
  return value;
}

// One form read back: the code unit it stands for and the bytes it takes.
struct ReadForm {
  char16_t unit;
  std::size_t length;
};

// Returns the form that starts at the backslash at the start of text, nothing when none does.
std::optional<ReadForm> FormAt(std::string_view text) {
  const char kind = text.size() > 1 ? text[1] : '\0';
  switch (kind) {
    case '\\':
      if (BackslashEscaped()) return ReadForm{u'\\', 2};
      return std::nullopt;
    case 't': return ReadForm{u'\t', 2};
    case 'n': return ReadForm{u'\n', 2};
    case 'r': return ReadForm{u'\r', 2};
    case 'x':
      // Only a byte that UTF-8 cannot hold alone, as a name carries it.
      if (const auto byte = HexValue(text.substr(2), 2); byte && *byte >= 0x80) {
        return ReadForm{static_cast<char16_t>(0xDC00 + *byte), 4};
      }
      return std::nullopt;
    case 'u':
      if (const auto unit = HexValue(text.substr(2), 4)) return ReadForm{*unit, 6};
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Appends the text of UTF-8 that stands for itself; false when it is not UTF-8.
bool AppendRun(std::u16string& out, std::string_view run) {
  const std::u16string text = PathFromNative(run);
  if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; })) return false;
  out += text;
  return true;
}

constexpr EscapeForm kEscapeForms[] = {
    {"\\\\", ToTranslate("a backslash")},
    {"\\t, \\n, \\r", ToTranslate("tab, line feed, carriage return")},
    {"\\xHH", ToTranslate("a byte of a name that is not part of UTF-8")},
    {"\\u00HH", ToTranslate("any other control character: C0, DEL, C1")},
    {"\\uHHHH", ToTranslate("a lone UTF-16 surrogate, which has no UTF-8 form")},
};

}  // namespace

std::span<const EscapeForm> EscapeForms() {
  return std::span<const EscapeForm>(kEscapeForms).subspan(BackslashEscaped() ? 0 : 1);
}

std::string Escaped(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const bool backslash_escaped = BackslashEscaped();
  std::string out;
  // Most paths and versions are printable ASCII, which stands for itself, byte for byte: that
  // start is copied as it is, and the rest goes on from there.
  const auto stands_for_itself = [&](char16_t c) { return c >= 0x20 && c < 0x7F && (c != u'\\' || !backslash_escaped); };
  out.resize(text.size());
  std::size_t plain = 0;
  for (; plain < text.size() && stands_for_itself(text[plain]); ++plain) out[plain] = static_cast<char>(text[plain]);
  if (plain == text.size()) return out;
  out.resize(plain);
  auto hex = [&out](char32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
  };
  // Runs of characters that stand for themselves go to UTF-8 in one piece.
  std::size_t run = plain;
  for (std::size_t i = plain; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;  // a surrogate pair stands for itself
      continue;
    }
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    const bool control = IsTerminalControl(c);
    if (!surrogate && !control && (c != u'\\' || !backslash_escaped)) continue;
    out += ToUtf8(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case u'\\': out += "\\\\"; break;
      case u'\t': out += "\\t"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      default:
        if (c >= 0xDC80 && c <= 0xDCFF) {
          out += "\\x";  // a byte of a name that is not UTF-8
          hex(c - 0xDC00u, 2);
        } else if (surrogate) {
          out += "\\u";
          hex(c, 4);
        } else {
          out += "\\u00";
          hex(c, 2);
        }
    }
  }
  out += ToUtf8(text.substr(run));
  return out;
}

std::string Escaped(std::string_view bytes) { return Escaped(PathText(bytes)); }

std::optional<std::u16string> Unescaped(std::string_view shown) {
  const bool backslash_escaped = BackslashEscaped();
  std::u16string text;
  text.reserve(shown.size());
  std::size_t run = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') continue;
    const std::optional<ReadForm> form = FormAt(shown.substr(i));
    if (!form) {
      if (backslash_escaped) return std::nullopt;
      continue;  // a backslash that starts no form stands for itself
    }
    if (!AppendRun(text, shown.substr(run, i - run))) return std::nullopt;
    text.push_back(form->unit);
    i += form->length - 1;
    run = i + 1;
  }
  if (!AppendRun(text, shown.substr(run))) return std::nullopt;
  return text;
}

std::string JsonString(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  // Escaping works on code units; the UTF-8 conversion then joins surrogate pairs and turns a
  // lone surrogate, which has no UTF-8 form and no portable \u escape, into U+FFFD.
  std::u16string escaped;
  escaped.reserve(text.size() + 2);
  for (const char16_t c : text) {
    switch (c) {
      case u'"': escaped += u"\\\""; break;
      case u'\\': escaped += u"\\\\"; break;
      case u'\b': escaped += u"\\b"; break;
      case u'\f': escaped += u"\\f"; break;
      case u'\n': escaped += u"\\n"; break;
      case u'\r': escaped += u"\\r"; break;
      case u'\t': escaped += u"\\t"; break;
      default:
        // DEL and the C1 controls are valid JSON as they are, but would drive a terminal.
        if (IsTerminalControl(c)) {
          escaped += u"\\u00";
          escaped.push_back(kHex[c >> 4]);
          escaped.push_back(kHex[c & 0xF]);
        } else {
          escaped.push_back(c);
        }
    }
  }
  return '"' + ToUtf8(escaped) + '"';
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

std::string CsvField(std::string_view escaped) {
  std::string field;
  if (!escaped.empty() && std::string_view("=+-@'").find(escaped.front()) != std::string_view::npos) field = "'";
  field += escaped;
  if (field.find_first_of(",\"\n\r") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace orvanta::scan
