// The boxes' texts for an outcome: the one rule of the window's order.
#include <orvanta/boxes.h>

namespace orvanta {

std::u16string MissingLineMessage(int index) {
  std::u16string digits;
  for (int rest = index; digits.empty() || rest > 0; rest /= 10) {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
  }
  return u"リストのインデックスが範囲を超えています (" + digits + u")";
}

BoxTexts FillBoxes(const HeaderInfo& info) {
  BoxTexts boxes;
  if (!info.found) {
    boxes.fileVersion = std::u16string(kUnknownText);
    boxes.creatorVersion = std::u16string(kUnknownText);
    return boxes;
  }
  if (!info.fileVersion) {
    boxes.missingLine = MissingLineMessage(1);
    return boxes;
  }
  boxes.fileVersion = info.fileVersion;
  if (!info.creatorVersion) {
    boxes.missingLine = MissingLineMessage(2);
    return boxes;
  }
  boxes.creatorVersion = info.creatorVersion;
  return boxes;
}

}  // namespace orvanta
