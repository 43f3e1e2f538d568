// The parts of the application object that do not depend on the window system.
#include <platform/application.h>

#include <orvanta/header.h>

#include <new>
#include <stdexcept>

namespace orvanta::platform {

TApplication* Application = nullptr;

void TApplication::SetMainFormOnTaskBar(bool value) { mainFormOnTaskbar_ = value; }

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
    ShowException(EOutOfMemory());
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(std::runtime_error(""));
  }
}

}  // namespace orvanta::platform
