// A small XML reader: elements, attributes, text and character references.
#include "xml_reader.h"

#include <orvanta/text.h>

#include <charconv>
#include <stdexcept>

namespace orvanta::platform::xml {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view xml) : xml_(xml) {}

  std::unique_ptr<Element> Document() {
    SkipProlog();
    if (!At("<")) Malformed("no root element", pos_);
    auto root = ReadElement();
    SkipMisc();
    if (pos_ != xml_.size()) Malformed("text after the root element", pos_);
    return root;
  }

 private:
  bool At(std::string_view text) const { return xml_.substr(pos_, text.size()) == text; }

  void SkipBlanks() {
    while (pos_ < xml_.size() && (xml_[pos_] == ' ' || xml_[pos_] == '\t' || xml_[pos_] == '\r' || xml_[pos_] == '\n')) ++pos_;
  }

  void SkipPast(std::string_view end) {
    const std::size_t found = xml_.find(end, pos_);
    if (found == std::string_view::npos) Malformed("unterminated markup", pos_);
    pos_ = found + end.size();
  }

  // Comments, processing instructions and blanks, which may stand around the root element.
  void SkipMisc() {
    while (true) {
      SkipBlanks();
      if (At("<!--")) {
        SkipPast("-->");
      } else if (At("<?")) {
        SkipPast("?>");
      } else {
        return;
      }
    }
  }

  void SkipProlog() {
    if (At("\xEF\xBB\xBF")) pos_ += 3;
    SkipMisc();
    if (At("<!DOCTYPE")) Malformed("document type declarations are not read", pos_);
  }

  std::string ReadName() {
    const std::size_t start = pos_;
    while (pos_ < xml_.size()) {
      const char c = xml_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '=' || c == '<') break;
      ++pos_;
    }
    if (pos_ == start) Malformed("name expected", pos_);
    return std::string(xml_.substr(start, pos_ - start));
  }

  // Decodes the entity or character reference at pos_ (which is at '&').
  void ReadReference(std::string& out) {
    const std::size_t end = xml_.find(';', pos_);
    if (end == std::string_view::npos || end - pos_ > 12) Malformed("bad reference", pos_);
    const std::string_view ref = xml_.substr(pos_ + 1, end - pos_ - 1);
    if (ref == "lt") {
      out += '<';
    } else if (ref == "gt") {
      out += '>';
    } else if (ref == "amp") {
      out += '&';
    } else if (ref == "quot") {
      out += '"';
    } else if (ref == "apos") {
      out += '\'';
    } else if (ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      std::uint32_t value = 0;
      const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
      if (ec != std::errc() || ptr != digits.data() + digits.size() || value == 0 || value > 0x10FFFF ||
          (value >= 0xD800 && value <= 0xDFFF)) {
        Malformed("bad character reference", pos_);
      }
      AppendUtf8(out, static_cast<char32_t>(value));
    } else {
      Malformed("unknown entity", pos_);
    }
    pos_ = end + 1;
  }

  std::string ReadAttributeValue() {
    if (pos_ >= xml_.size() || (xml_[pos_] != '"' && xml_[pos_] != '\'')) Malformed("quoted value expected", pos_);
    const char quote = xml_[pos_++];
    std::string value;
    while (true) {
      if (pos_ >= xml_.size()) Malformed("unterminated value", pos_);
      const char c = xml_[pos_];
      if (c == quote) break;
      if (c == '<') Malformed("'<' in a value", pos_);
      if (c == '&') {
        ReadReference(value);
      } else {
        value += c;
        ++pos_;
      }
    }
    ++pos_;
    return value;
  }

  std::unique_ptr<Element> ReadElement() {
    if (++depth_ > 64) Malformed("elements nested too deeply", pos_);
    ++pos_;  // '<'
    auto element = std::make_unique<Element>();
    element->name = ReadName();
    while (true) {
      SkipBlanks();
      if (At("/>")) {
        pos_ += 2;
        --depth_;
        return element;
      }
      if (At(">")) {
        ++pos_;
        break;
      }
      std::string attribute = ReadName();
      SkipBlanks();
      if (!At("=")) Malformed("'=' expected", pos_);
      ++pos_;
      SkipBlanks();
      element->attributes[std::move(attribute)] = ReadAttributeValue();
    }
    while (true) {
      if (pos_ >= xml_.size()) Malformed("unterminated element <" + element->name + ">", pos_);
      if (At("</")) {
        pos_ += 2;
        if (ReadName() != element->name) Malformed("mismatched end tag of <" + element->name + ">", pos_);
        SkipBlanks();
        if (!At(">")) Malformed("'>' expected", pos_);
        ++pos_;
        --depth_;
        return element;
      }
      if (At("<!--")) {
        SkipPast("-->");
      } else if (At("<![CDATA[")) {
        const std::size_t start = pos_ + 9;
        SkipPast("]]>");
        element->text.append(xml_.substr(start, pos_ - 3 - start));
      } else if (At("<?")) {
        SkipPast("?>");
      } else if (At("<")) {
        element->children.push_back(ReadElement());
      } else if (At("&")) {
        ReadReference(element->text);
      } else {
        element->text += xml_[pos_++];
      }
    }
  }

  std::string_view xml_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

[[noreturn]] void Malformed(std::string_view what, std::size_t at) {
  throw std::runtime_error("form description: " + std::string(what) + " at byte " + std::to_string(at));
}

std::unique_ptr<Element> ReadDocument(std::string_view xml) { return Reader(xml).Document(); }

}  // namespace orvanta::platform::xml
