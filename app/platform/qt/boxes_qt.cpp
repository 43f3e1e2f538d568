// The layer's boxes on Qt Widgets: plain-text message boxes with one button.
#include "boxes.h"

#include "failure_texts.h"
#include "text_qt.h"

#include <platform/application.h>

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace orvanta::platform {
namespace {

// Without an icon the toolkit still indents the text by a spacer in the icon's column, which
// puts the text right of centre; the spacer goes, so the text stands where the icon would.
void RemoveIconRoom(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  for (int i = grid->count() - 1; i >= 0; --i) {
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(i, &row, &column, &rows, &columns);
    QLayoutItem* item = grid->itemAt(i);
    if (column == 0 && columns == 1 && item->spacerItem() != nullptr) delete grid->takeAt(i);
  }
  grid->setHorizontalSpacing(0);  // nothing stands beside the text
}

// A box with plain text only: file names in messages must never be read as markup.
void ShowBox(QMessageBox::Icon icon, std::u16string_view caption, std::u16string_view text,
             std::u16string_view button_text) {
  QMessageBox box(icon, qt::FromU16(caption), qt::FromU16(text), QMessageBox::NoButton);
  box.setTextFormat(Qt::PlainText);
  if (icon == QMessageBox::NoIcon) RemoveIconRoom(box);
  QPushButton* button = box.addButton(qt::FromU16(button_text), QMessageBox::AcceptRole);
  box.setDefaultButton(button);
  box.setEscapeButton(button);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

void ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
  ShowBox(QMessageBox::Critical, caption, text, kOkButtonText);
}

void ShowStartupFailureBox(std::u16string_view text) {
  ShowBox(QMessageBox::Critical, kStartupFailureCaption, text, kOkButtonText);
}

void ShowStyleErrorBox(std::u16string_view text) {
  ShowBox(QMessageBox::Critical, kStyleErrorCaption, text, kCloseButtonText);
}

void ShowMessage(std::u16string_view text) {
  ShowBox(QMessageBox::NoIcon, Application->Title(), text, kOkButtonText);
}

}  // namespace orvanta::platform
