// A small XML reader: elements, attributes, text and character references, enough for the form
// descriptions a program carries.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform::xml {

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

// Throws std::runtime_error naming what is wrong and the byte where it was found.
[[noreturn]] void Malformed(std::string_view what, std::size_t at);

// Reads a whole document; throws as Malformed does when the text is not well-formed.
std::unique_ptr<Element> ReadDocument(std::string_view xml);

}  // namespace orvanta::platform::xml
