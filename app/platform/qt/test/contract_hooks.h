// The desktop layer's contract seen through Qt: the widgets behind a form read back, events
// handled, and the modal boxes recorded and closed.
#pragma once

#include "Unit1.h"
#include "drop_files.h"
#include "form_settings.h"
#include "form_window.h"
#include "modal_watcher_qt.h"
#include "text_qt.h"

#include <orvanta/text.h>

#include <platform/forms.h>
#include <platform/shell.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::test::contract {

inline QWidget* WindowOf(const platform::TForm& form) { return platform::qt::FormWindow::FromHandle(form.Handle()); }

inline QWidget* ControlOf(const platform::TForm& form, std::string_view name) {
  return WindowOf(form)->findChild<QWidget*>(platform::qt::FromUtf8(name));
}

// Handles the events waiting now.
inline void ProcessPending() { QCoreApplication::processEvents(); }

// Handles events until `done` answers true or the time is up; returns the last answer.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    if (elapsed.elapsed() > limit.count()) return false;
    QTest::qWait(1);
  }
  return true;
}

inline void PumpFor(std::chrono::milliseconds time) { QTest::qWait(static_cast<int>(time.count())); }

// Returns the control's place in the client area.
inline platform::FormRect PlaceOf(const platform::TForm& form, std::string_view name) {
  const QRect r = ControlOf(form, name)->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

inline platform::FormRect ClientArea(const platform::TForm& form) {
  const QRect r = WindowOf(form)->rect();
  return {r.x(), r.y(), r.width(), r.height()};
}

// Gives the window a client area of the size asked for, as the user's dragging of its frame would.
inline void ResizeClient(platform::TForm& form, int width, int height) {
  WindowOf(form)->resize(width, height);
  ProcessPending();
}

inline bool IsReadOnly(const platform::TForm& form, std::string_view name) {
  auto* edit = qobject_cast<QLineEdit*>(ControlOf(form, name));
  return edit != nullptr && edit->isReadOnly();
}

// Returns the control's font: its first family and its height as the description gives one.
inline platform::FormFont FontOf(const platform::TForm& form, std::string_view name) {
  const QFont font = ControlOf(form, name)->font();
  return {-font.pixelSize(), platform::qt::ToU16(font.families().value(0))};
}

inline platform::BorderIcons FrameButtons(const platform::TForm& form) {
  const Qt::WindowFlags flags = WindowOf(form)->windowFlags();
  return {flags.testFlag(Qt::WindowSystemMenuHint) && flags.testFlag(Qt::WindowCloseButtonHint),
          flags.testFlag(Qt::WindowMinimizeButtonHint), flags.testFlag(Qt::WindowMaximizeButtonHint)};
}

inline bool IsResizable(const platform::TForm& form) {
  return WindowOf(form)->minimumSize() != WindowOf(form)->maximumSize();
}

inline bool IsShown(const platform::TForm& form) { return WindowOf(form)->isVisible(); }

// Makes the system refuse the form's next timer: the toolkit refuses a negative period.
inline void MakeTheSystemRefuseTimers(TForm1& form) { form.Timer1.SetInterval(-1); }

// Returns the colour (0xRRGGBB) a box's background is painted with.
inline std::uint32_t BoxBackground(const platform::TForm& form, std::string_view name) {
  QWidget* box = ControlOf(form, name);
  box->ensurePolished();
  return box->palette().color(QPalette::Base).rgb() & 0xFFFFFFu;
}

inline void UseNoStyle() { qApp->setStyleSheet(QString()); }
inline bool StyleInUse() { return !qApp->styleSheet().isEmpty(); }

// Drops the files on the form as a file manager's drag does: over the window, then dropped.
inline void DropFiles(const platform::TForm& form, const std::vector<std::u16string>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::u16string& path : paths) urls << QUrl::fromLocalFile(platform::qt::FromU16(path));
  data.setUrls(urls);
  QWidget* window = WindowOf(form);
  const QPoint at(300, 50);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
}

// The system's reason for a file that is not there, in the test's locale.
inline std::u16string NoSuchFileReason() { return PathFromNative(std::strerror(ENOENT)); }

// A drop as the toolkit hands it to the form: the names the drag carried.
class Drop {
 public:
  explicit Drop(std::vector<std::u16string> names) : files_{std::move(names)} {}
  platform::HDROP Handle() { return reinterpret_cast<platform::HDROP>(&files_); }

 private:
  platform::qt::DropFiles files_;
};

// What a box showed while it was open.
struct BoxSeen {
  std::u16string caption;
  std::vector<std::u16string> texts;
  bool icon = false;
  std::vector<std::u16string> buttons;
};

// While alive, records each modal box the test's actions open, and closes it.
class BoxWatcher {
 public:
  std::vector<BoxSeen> Seen() const {
    std::vector<BoxSeen> seen;
    for (const test::BoxSeen& box : watcher_.Seen()) {
      BoxSeen read{platform::qt::ToU16(box.caption), {}, box.icon != QMessageBox::NoIcon, {}};
      if (!box.text.isEmpty()) read.texts.push_back(platform::qt::ToU16(box.text));
      for (const QString& button : box.buttons) read.buttons.push_back(platform::qt::ToU16(button));
      seen.push_back(read);
    }
    return seen;
  }

 private:
  ModalWatcher watcher_;
};

}  // namespace orvanta::test::contract
