// The failure texts of the desktop layer and the rules that turn a failure into a box's text.
#include "failure_texts.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

namespace orvanta::platform {

std::u16string FormNotFoundText(std::string_view resource) {
  return u"フォーム " + PathFromNative(resource) + u" が見つかりません";
}

std::u16string FormUnreadableText(std::string_view resource) {
  return u"フォーム " + PathFromNative(resource) + u" を読み込めません";
}

std::u16string MissingControlText(std::string_view name) {
  return u"コントロール " + PathFromNative(name) + u" がフォームにありません";
}

std::u16string StyleNotFoundText(std::u16string_view name) {
  return u"スタイル '" + std::u16string(name) + u"' が見つかりません";
}

std::u16string WindowClassNotRegisteredText(std::u16string_view name) {
  return u"ウィンドウクラス " + std::u16string(name) + u" を登録できません";
}

std::u16string ControlNotCreatedText(std::string_view name) {
  return u"コントロール " + PathFromNative(name) + u" を作成できません";
}

std::u16string ControlKindUnsupportedText(std::string_view name, std::string_view kind) {
  return u"コントロール " + PathFromNative(name) + u" の種類 " + PathFromNative(kind) + u" は作れません";
}

std::u16string ErrorBoxText(std::u16string_view message) {
  std::u16string text(message);
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

std::u16string MessageOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return std::u16string(own->Message());
  return DecodeBytes(error.what(), "UTF-8");
}

std::u16string CurrentFailureMessage() {
  try {
    throw;
  } catch (const std::exception& error) {
    return MessageOf(error);
  } catch (...) {
    return {};
  }
}

}  // namespace orvanta::platform
