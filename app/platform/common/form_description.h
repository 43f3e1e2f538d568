// The form description a program carries: the subset of a Designer form file that forms use.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

// A rectangle in client pixels.
struct FormRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const FormRect&, const FormRect&) = default;
};

// One widget of the description: the form itself or one of its controls.
struct WidgetDescription {
  std::string className;
  std::string name;
  FormRect geometry;
  // Each property's value as text: strings, numbers, booleans and enumerations alike.
  std::map<std::string, std::u16string, std::less<>> properties;

  // Returns the property's text, if the widget has it.
  std::optional<std::u16string> Text(std::string_view property) const;
  // Returns the property as a whole number, or `fallback` when it is absent or not a number.
  int Number(std::string_view property, int fallback) const;
  // Returns whether the property is the boolean true.
  bool Flag(std::string_view property) const;
};

struct FormDescription {
  // The class the form is made for (the description's <class>).
  std::string formClass;
  WidgetDescription form;
  // The form's direct children, in the order in which they are created.
  std::vector<WidgetDescription> controls;
  // The names of the controls in tab order.
  std::vector<std::string> tabOrder;

  // Returns the control named `name`, or null.
  const WidgetDescription* Control(std::string_view name) const;
};

// Reads a form description from its XML text (UTF-8); throws std::runtime_error when the text is
// not well-formed or has no top-level widget.
FormDescription ParseFormDescription(std::string_view xml);

}  // namespace orvanta::platform
