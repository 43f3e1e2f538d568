// The name and the plain colours of a style sheet, for backends that draw the style themselves.
#include "style_sheet.h"

#include <orvanta/text.h>

#include <algorithm>
#include <charconv>

namespace orvanta::platform {
namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Removes the comments, so that they can stand anywhere between rules and declarations.
std::string WithoutComments(std::string_view sheet) {
  std::string out;
  std::size_t pos = 0;
  while (pos < sheet.size()) {
    const std::size_t open = sheet.find("/*", pos);
    if (open == std::string_view::npos) {
      out.append(sheet.substr(pos));
      break;
    }
    out.append(sheet.substr(pos, open - pos));
    const std::size_t close = sheet.find("*/", open + 2);
    if (close == std::string_view::npos) break;
    pos = close + 2;
  }
  return out;
}

char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

bool StyleSheetIsNamed(std::string_view sheet, std::u16string_view name) {
  const std::optional<std::string> stored = StyleSheetName(sheet);
  if (!stored) return false;
  const std::u16string stored_name = PathFromNative(*stored);
  return std::ranges::equal(stored_name, name, {}, FoldCase, FoldCase);
}

std::optional<std::string> StyleSheetName(std::string_view sheet) {
  const std::string_view first_line = Trim(sheet.substr(0, sheet.find('\n')));
  if (first_line.size() < 4 || !first_line.starts_with("/*") || !first_line.ends_with("*/")) return std::nullopt;
  const std::string_view name = Trim(first_line.substr(2, first_line.size() - 4));
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::optional<std::uint32_t> StyleSheetColour(std::string_view sheet, std::string_view selector,
                                              std::string_view property) {
  const std::string plain = WithoutComments(sheet);
  const std::string_view text = plain;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    const std::string_view rule_selector = Trim(text.substr(pos, open - pos));
    std::string_view body = text.substr(open + 1, close - open - 1);
    pos = close + 1;
    if (rule_selector != selector) continue;
    while (!body.empty()) {
      const std::size_t end = body.find(';');
      const std::string_view declaration = body.substr(0, end);
      body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
      const std::size_t colon = declaration.find(':');
      if (colon == std::string_view::npos || Trim(declaration.substr(0, colon)) != property) continue;
      const std::string_view value = Trim(declaration.substr(colon + 1));
      if (value.size() != 7 || value[0] != '#') return std::nullopt;
      std::uint32_t colour = 0;
      const auto [ptr, ec] = std::from_chars(value.data() + 1, value.data() + 7, colour, 16);
      if (ec != std::errc() || ptr != value.data() + 7) return std::nullopt;
      return colour;
    }
  }
  return std::nullopt;
}

}  // namespace orvanta::platform
