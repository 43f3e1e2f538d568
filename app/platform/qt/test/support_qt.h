// Helpers for the window's tests: the live widgets behind a form.
#pragma once

#include "Unit1.h"
#include "main_form.h"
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

}  // namespace orvanta::test
