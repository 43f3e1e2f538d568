// The main form's design as tables, checked by both backends' tests.
#pragma once

#include <array>
#include <ostream>
#include <string_view>

namespace orvanta::test {

// A control's designed place, in client pixels.
struct DesignedRect {
  int x;
  int y;
  int width;
  int height;
};

// A read-only box of the main form.
struct EditDesign {
  const char* name;
  DesignedRect rect;
};

inline constexpr std::array<EditDesign, 3> kEditDesigns{{
    {"E_fn", {185, 8, 429, 21}},
    {"E_Ver", {185, 40, 325, 21}},
    {"E_Creator", {185, 67, 325, 21}},
}};

// A label of the main form and the box it names.
struct LabelDesign {
  const char* name;
  std::u16string_view caption;
  DesignedRect rect;
  const char* box;
};

inline constexpr std::array<LabelDesign, 3> kLabelDesigns{{
    {"Label1", u"ファイル名：", {127, 8, 52, 13}, "E_fn"},
    {"Label2", u"ファイルバージョン：", {94, 43, 85, 13}, "E_Ver"},
    {"Label3", u"ファイルを作成したソフトのバージョン：", {8, 70, 171, 13}, "E_Creator"},
}};

inline void PrintTo(const EditDesign& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const LabelDesign& c, std::ostream* os) { *os << c.name; }

}  // namespace orvanta::test
