// A small XML reader for form descriptions: elements, attributes, text and character references.
#include "form_description.h"

#include <orvanta/text.h>

#include <charconv>
#include <memory>
#include <stdexcept>

namespace orvanta::platform {
namespace {

struct Element {
  std::string name;
  std::map<std::string, std::string, std::less<>> attributes;
  std::vector<std::unique_ptr<Element>> children;
  std::string text;  // the element's own character data, decoded

  const Element* Child(std::string_view child_name) const {
    for (const auto& child : children) {
      if (child->name == child_name) return child.get();
    }
    return nullptr;
  }
  std::string Attribute(std::string_view attribute) const {
    const auto found = attributes.find(attribute);
    return found == attributes.end() ? std::string() : found->second;
  }
};

[[noreturn]] void Malformed(std::string_view what, std::size_t at) {
  throw std::runtime_error("form description: " + std::string(what) + " at byte " + std::to_string(at));
}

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

int ToInt(const std::string& text, std::size_t at) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) Malformed("number expected", at);
  return value;
}

WidgetDescription ReadWidget(const Element& widget) {
  WidgetDescription out;
  out.className = widget.Attribute("class");
  out.name = widget.Attribute("name");
  for (const auto& child : widget.children) {
    if (child->name != "property") continue;
    const std::string name = child->Attribute("name");
    if (child->children.empty()) continue;
    const Element& value = *child->children.front();
    if (value.name == "rect") {
      if (name != "geometry") continue;
      const auto field = [&](std::string_view field_name) {
        const Element* e = value.Child(field_name);
        return e == nullptr ? 0 : ToInt(e->text, 0);
      };
      out.geometry = {field("x"), field("y"), field("width"), field("height")};
    } else if (value.name == "string" || value.name == "number" || value.name == "bool" ||
               value.name == "enum" || value.name == "set" || value.name == "cstring") {
      out.properties[name] = PathFromNative(value.text);
    } else if (value.name == "font") {
      if (const Element* family = value.Child("family")) out.properties[name] = PathFromNative(family->text);
    }
  }
  return out;
}

}  // namespace

std::optional<std::u16string> WidgetDescription::Text(std::string_view property) const {
  const auto found = properties.find(property);
  if (found == properties.end()) return std::nullopt;
  return found->second;
}

int WidgetDescription::Number(std::string_view property, int fallback) const {
  const auto text = Text(property);
  if (!text || text->empty()) return fallback;
  int value = 0;
  bool negative = false;
  std::size_t i = 0;
  if ((*text)[0] == u'-') {
    negative = true;
    i = 1;
  }
  if (i == text->size()) return fallback;
  for (; i < text->size(); ++i) {
    const char16_t c = (*text)[i];
    if (c < u'0' || c > u'9' || value > 100000000) return fallback;
    value = value * 10 + (c - u'0');
  }
  return negative ? -value : value;
}

bool WidgetDescription::Flag(std::string_view property) const { return Text(property) == u"true"; }

const WidgetDescription* FormDescription::Control(std::string_view name) const {
  for (const WidgetDescription& control : controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

FormDescription ParseFormDescription(std::string_view xml) {
  const std::unique_ptr<Element> root = Reader(xml).Document();
  if (root->name != "ui") throw std::runtime_error("form description: the root element is not <ui>");
  const Element* top = root->Child("widget");
  if (top == nullptr) throw std::runtime_error("form description: no top-level widget");
  FormDescription out;
  if (const Element* formClass = root->Child("class")) out.formClass = formClass->text;
  out.form = ReadWidget(*top);
  for (const auto& child : top->children) {
    if (child->name == "widget") out.controls.push_back(ReadWidget(*child));
  }
  if (const Element* tabstops = root->Child("tabstops")) {
    for (const auto& tabstop : tabstops->children) {
      if (tabstop->name == "tabstop") out.tabOrder.push_back(tabstop->text);
    }
  }
  return out;
}

}  // namespace orvanta::platform
