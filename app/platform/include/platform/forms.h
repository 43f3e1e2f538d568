// The form and its controls: thin handles onto the window system's widgets.
#pragma once

#include "exceptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvanta::platform {

// The window handle of a form, opaque to the code that uses it.
using HWND = struct HWND__*;

// The base of everything that can be the sender of an event.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// A window message as the form's message handlers receive it.
struct TMessage {
  unsigned Msg = 0;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
};

class TForm;

// A static text of a form.
class TLabel : public TObject {
 public:
  // Binds the label that the form's description names `name`.
  TLabel(TForm& owner, std::string_view name);
  ~TLabel() override;

  // Returns the label's text.
  std::u16string Caption() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A single-line edit box of a form.
class TEdit : public TObject {
 public:
  // Binds the edit box that the form's description names `name`.
  TEdit(TForm& owner, std::string_view name);
  ~TEdit() override;

  // Returns the box's text.
  std::u16string Text() const;
  // Replaces the box's text.
  void SetText(std::u16string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The status line of a form, one simple panel wide.
class TStatusBar : public TObject {
 public:
  // Binds the status bar that the form's description names `name`.
  TStatusBar(TForm& owner, std::string_view name);
  ~TStatusBar() override;

  // Returns the text of the simple panel.
  std::u16string SimpleText() const;
  // Replaces the text of the simple panel.
  void SetSimpleText(std::u16string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A timer whose ticks arrive through the message loop of the user-interface thread.
class TTimer : public TObject {
 public:
  // Binds the timer that the form's description names `name`, with its interval and state.
  TTimer(TForm& owner, std::string_view name);
  ~TTimer() override;

  // Returns true while the timer delivers ticks.
  bool Enabled() const;
  // Arms the timer (the first tick comes one interval later) or stops it; setting the value
  // it already has changes nothing. Throws EOutOfResources when the system refuses a timer.
  void SetEnabled(bool enabled);
  // Returns the interval in milliseconds.
  int Interval() const;
  // Sets the interval in milliseconds; an armed timer starts a fresh period.
  void SetInterval(int milliseconds);

  // Runs on every tick.
  TNotifyEvent OnTimer;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A top-level window made from a form description carried by the program.
class TForm : public TObject {
 public:
  // Makes the window from the description named `resource`; the window stays hidden.
  explicit TForm(std::string_view resource);
  ~TForm() override;

  // Returns the window's handle.
  HWND Handle() const;
  // Returns the window's caption.
  std::u16string Caption() const;
  // Shows the window.
  void Show();
  // Closes the window; closing the main form ends the application.
  void Close();
  // Paints what has changed now, without waiting for the message loop.
  void Repaint();

  // Runs once, when the application has created the form and before it is shown.
  TNotifyEvent OnCreate;

 protected:
  // Routes the window message `msg` to `handler`.
  void BindMessage(unsigned msg, std::function<void(TMessage&)> handler);

 private:
  friend class TApplication;
  friend class TLabel;
  friend class TEdit;
  friend class TStatusBar;
  friend class TTimer;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvanta::platform
