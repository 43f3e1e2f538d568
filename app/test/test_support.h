// Helpers for the window's tests: the live widgets behind a form, and forms made as start-up does.
#pragma once

#include "Unit1.h"
#include "form_window.h"

#include <platform/application.h>
#include <platform/command_line.h>

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace orvanta::test {

inline QString Q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string U(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

inline QWidget* WindowOf(const platform::TForm& form) {
  return platform::qt::FormWindow::FromHandle(form.Handle());
}

template <class Widget>
Widget* ChildOf(const platform::TForm& form, const char* name) {
  return WindowOf(form)->findChild<Widget*>(QString::fromUtf8(name));
}

// Makes the main form as start-up does, with the given arguments on the command line: the
// form is stored in Form1 before its creation handler runs under the application's guard.
inline std::unique_ptr<TForm1> CreateMainForm(std::vector<std::u16string> arguments = {}) {
  platform::SetParams(std::move(arguments));
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  platform::Application->Guard([&] { form->OnCreate(form.get()); });
  return form;
}

}  // namespace orvanta::test
