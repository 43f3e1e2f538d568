// Form descriptions: the widgets, properties and tab order of a Designer form file, read
// through the XML reader.
#include "form_description.h"
#include "xml_reader.h"

#include <orvanta/text.h>

#include <charconv>
#include <memory>
#include <stdexcept>

namespace orvanta::platform {
namespace {

using xml::Element;
using xml::Malformed;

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
  const std::unique_ptr<Element> root = xml::ReadDocument(xml);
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
