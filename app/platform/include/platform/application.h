// The application object: start-up, the message loop, and the error box for escaped failures.
#pragma once

#include "forms.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

class TApplication {
 public:
  TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Prepares the application; reads the user's code page once.
  void Initialize();
  // Lets the main window itself carry the taskbar button.
  void SetMainFormOnTaskBar(bool value);
  bool MainFormOnTaskBar() const { return mainFormOnTaskbar_; }
  // Sets the caption of the error box and of the message box.
  void SetTitle(std::u16string title);
  const std::u16string& Title() const { return title_; }

  // Creates a form, stores it in `reference`, then runs its OnCreate handler.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    reference = form.get();
    AdoptForm(std::move(form));
  }

  // Returns the first form created, which is the main window.
  TForm* MainForm() const;
  // Shows the main form and runs the message loop until it is closed.
  void Run();

  // Runs a handler; a failure that escapes it is shown in the error box.
  void Guard(const std::function<void()>& handler) noexcept;
  // Shows the current exception in the error box; call it only inside a catch block.
  void HandleException() noexcept;
  // Shows a failure in the error box.
  void ShowException(const std::exception& error) noexcept;

 private:
  void AdoptForm(std::unique_ptr<TForm> form);

  std::u16string title_;
  bool mainFormOnTaskbar_ = false;
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object, alive while the program runs.
extern TApplication* Application;

// Shows a text with one OK button and returns when the user has closed it.
void ShowMessage(std::u16string_view text);

// Selects one of the styles the program carries, matched by name in any letter case. When
// none has that name and `show_error` is set, says so in a dialog. Returns whether one matched.
class TStyleManager {
 public:
  static bool TrySetStyle(std::u16string_view name, bool show_error = true);
};

// Brings up the window system's application object and the one TApplication, and takes the
// process's arguments; both go when it goes.
class ApplicationHost {
 public:
  ApplicationHost(int argc, char** argv);
  ApplicationHost(const ApplicationHost&) = delete;
  ApplicationHost& operator=(const ApplicationHost&) = delete;
  ~ApplicationHost();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs the program's start-up under the last-resort guard; returns the exit code: 0 after the
// main window closed, 1 when a failure escaped start-up itself.
int RunProgram(int argc, char** argv, const std::function<void()>& startup);

}  // namespace orvanta::platform
