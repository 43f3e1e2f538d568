// The parts of the application object that do not depend on the window system.
#include <platform/application.h>

#include <orvanta/header.h>

#include <new>
#include <stdexcept>

namespace orvanta::platform {

TApplication* Application = nullptr;

std::u16string ErrorBoxText(std::u16string_view message) {
  std::u16string text(message);
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

std::u16string MessageOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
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

void TApplication::SetMainFormOnTaskBar(bool value) { main_form_on_taskbar_ = value; }

void TApplication::SetTitle(std::u16string title) { title_ = std::move(title); }

TForm* TApplication::MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  TForm& created = *form;
  forms_.push_back(std::move(form));
  // A failure in the creation handler is reported, and creation goes on as if it had succeeded.
  if (created.OnCreate) Guard([&] { created.OnCreate(&created); });
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    HandleException();
  }
}

void TApplication::HandleException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    ShowException(EOutOfMemory(u"メモリが足りません"));
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(std::runtime_error(""));
  }
}

}  // namespace orvanta::platform
