// The Qt widget behind a form: a top-level window made from a Designer form file.
#pragma once

#include <platform/forms.h>

#include "form_description.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvanta::platform::qt {

class FormWindow : public QWidget {
 public:
  // Loads the form file named `resource` from the program's resources; throws on failure.
  static std::unique_ptr<FormWindow> Load(std::string_view resource);

  explicit FormWindow(QWidget* parent = nullptr);

  // Returns the window as an opaque handle, and back.
  HWND Handle() { return reinterpret_cast<HWND>(this); }
  static FormWindow* FromHandle(HWND handle) { return reinterpret_cast<FormWindow*>(handle); }

  // Returns the child named `name`; throws when the form has none of that type.
  template <class Widget>
  Widget* Child(std::string_view name) {
    auto* child = findChild<Widget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (child == nullptr) ThrowMissingControl(name);
    return child;
  }

  void BindMessage(unsigned msg, std::function<void(TMessage&)> handler);
  // Handles a message the way the window system would deliver it: under the application's guard.
  void Dispatch(TMessage& message);

  // Returns the description the window was made from.
  const FormDescription& Description() const { return description_; }

  void SetAcceptFiles(bool accept);
  bool AcceptsFiles() const { return acceptFiles_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  [[noreturn]] static void ThrowMissingControl(std::string_view name);
  void ApplyDescription(FormDescription description);
  void FitLabels();
  void PlaceStatusBars();

  FormDescription description_;
  std::map<unsigned, std::function<void(TMessage&)>> handlers_;
  bool acceptFiles_ = false;
};

}  // namespace orvanta::platform::qt

namespace orvanta::platform {

// What a TForm holds: its widget, which the controls and timers of the form reach.
struct TForm::Impl {
  std::unique_ptr<qt::FormWindow> window;
};

}  // namespace orvanta::platform
