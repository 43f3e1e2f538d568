// The parts of the application object that do not depend on the window system.
#include <platform/application.h>

#include "application_backend.h"
#include "boxes_backend.h"
#include "failure_texts.h"
#include "style_sheet.h"

#include <orvanta/header.h>
#include <orvanta/messages.h>
#include <orvanta/text.h>

#include <cstdio>
#include <new>
#include <stdexcept>

namespace orvanta::platform {

TApplication* Application = nullptr;

TApplication::TApplication() = default;

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  AnsiCodePage();  // the code page is read once, at start-up
  backend::Initialize();
}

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

void TApplication::ShowException(const std::exception& error) noexcept {
  try {
    ShowErrorBox(title_, ErrorBoxText(MessageOf(error)));
  } catch (...) {
    std::fprintf(stderr, "orvanta: %s\n", Translated("could not show an error"));
  }
}

bool TStyleManager::TrySetStyle(std::u16string_view name, bool show_error) {
  for (const std::string& sheet : backend::CarriedStyleSheets()) {
    if (!StyleSheetIsNamed(sheet, name)) continue;
    backend::ApplyStyleSheet(sheet);
    return true;
  }
  if (show_error) ShowStyleErrorBox(StyleNotFoundText(name));
  return false;
}

int RunProgram(int argc, char** argv, const std::function<void()>& startup) {
  if (!backend::CanStart()) return 1;
  const ApplicationHost host(argc, argv);
  try {
    startup();
  } catch (...) {
    ShowStartupFailureBox(CurrentFailureMessage());
    return 1;
  }
  return 0;
}

}  // namespace orvanta::platform
