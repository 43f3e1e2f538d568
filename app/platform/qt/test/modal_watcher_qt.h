// Finds the modal boxes a test's action opens, records what they show, and closes them.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

namespace orvanta::test {

struct BoxSeen {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
  QString escapeButton;
  Qt::TextFormat textFormat = Qt::AutoText;
  QRect geometry;
};

// While alive, polls for a modal message box; each one found is recorded, handed to `inspect`
// while it is still open, and closed by its escape button (or its default one) as soon as
// `inspect` answers true.
class ModalWatcher {
 public:
  explicit ModalWatcher(std::function<bool(QMessageBox*)> inspect = {}) : inspect_(std::move(inspect)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(5);
  }

  const std::vector<BoxSeen>& Seen() const { return seen_; }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    if (box != current_) {
      current_ = box;
      BoxSeen seen;
      seen.caption = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
      if (box->defaultButton() != nullptr) seen.defaultButton = box->defaultButton()->text();
      if (box->escapeButton() != nullptr) seen.escapeButton = box->escapeButton()->text();
      seen.textFormat = box->textFormat();
      seen.geometry = box->frameGeometry();
      seen_.push_back(seen);
    }
    if (inspect_ && !inspect_(box)) return;
    current_ = nullptr;
    QAbstractButton* button = box->escapeButton() != nullptr ? box->escapeButton() : box->defaultButton();
    if (button != nullptr) {
      button->click();
    } else {
      box->reject();
    }
  }

  std::function<bool(QMessageBox*)> inspect_;
  QTimer timer_;
  std::vector<BoxSeen> seen_;
  QMessageBox* current_ = nullptr;
};

}  // namespace orvanta::test
