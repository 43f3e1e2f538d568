// The layer's boxes on Qt Widgets: plain-text message boxes with one button.
#include "boxes_backend.h"

#include "failure_texts.h"
#include "text_qt.h"

#include <platform/application.h>

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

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

// The text of a box that would not fit the screen, in the room the box can give it: wrapped,
// anywhere in a word when it must, and scrolled when it is taller than that room. The box sizes
// itself again from its layout whenever the layout changes, so the room is the view's size hint.
class TextRoom : public QTextEdit {
 public:
  TextRoom(const QLabel& label, int width, int max_height) : QTextEdit(label.parentWidget()) {
    setReadOnly(true);
    setTextInteractionFlags(label.textInteractionFlags());
    setFocusPolicy(Qt::NoFocus);  // Enter and Esc still reach the button
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    viewport()->setAutoFillBackground(false);
    setFont(label.font());
    QPalette colours = palette();
    colours.setColor(QPalette::Text, label.palette().color(QPalette::WindowText));
    setPalette(colours);
    document()->setDocumentMargin(0);
    setPlainText(label.text());
    // Measured on a document of its own: the view lays its own out at its own width, as it
    // changes.
    QTextDocument measure;
    measure.setDefaultFont(font());
    measure.setDefaultTextOption(document()->defaultTextOption());
    measure.setDocumentMargin(0);
    measure.setPlainText(label.text());
    measure.setTextWidth(width);
    const int height = static_cast<int>(std::ceil(measure.size().height()));
    room_ = QSize(width, std::min(height, max_height));
    // A text that fits needs no scroll bar, and must not get one while the view is laid out:
    // the bar would narrow the text, and the narrower text would then need the bar.
    if (height <= max_height) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }

  QSize sizeHint() const override { return room_; }
  QSize minimumSizeHint() const override { return room_; }

 private:
  QSize room_;
};

// A message box never larger than the screen. The toolkit wraps a long text but lets the box
// grow as tall as the text, and its frame past the screen's edge: a box that does not fit is
// narrowed to the screen and shows its text in a view of the room that is left. The label
// stays, hidden, so that the box's copy command still copies the text as it is.
class ScreenFitBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sizes the box to its text
    if (!event->spontaneous() && FitToScreen()) {
      adjustPosition(parentWidget());  // centred again, as the dialog centres itself
      setAttribute(Qt::WA_Moved, false);
    }
  }

 private:
  // Returns true when the box had to change.
  bool FitToScreen() {
    const QScreen* shown_on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (shown_on == nullptr || label == nullptr || grid == nullptr || !label->isVisible()) return false;
    const QRect area = shown_on->availableGeometry();
    // On X11 the window manager frames the box only after it is first shown, so its frame may
    // not be known yet: room is kept for a title bar and borders of the style's own size.
    const int border = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int frame_width = std::max(frameGeometry().width() - width(), border);
    const int frame_height =
        std::max(frameGeometry().height() - height(), style()->pixelMetric(QStyle::PM_TitleBarHeight) + border);
    const int max_width = area.width() - frame_width;
    const int max_height = area.height() - frame_height;
    if (width() <= max_width && height() <= max_height) return false;

    const int box_width = std::min(width(), max_width);
    const int other_height = height() - label->height();
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    auto* view = new TextRoom(*label, label->width() - (width() - box_width), max_height - other_height);
    label->hide();
    grid->addWidget(view, row, column, rows, columns);
    view->show();  // a child made after the box was shown is hidden until it is shown itself
    setFixedSize(box_width, other_height + view->sizeHint().height());
    return true;
  }
};

// A box with plain text only: file names in messages must never be read as markup.
void ShowBox(QMessageBox::Icon icon, std::u16string_view caption, std::u16string_view text,
             std::u16string_view button_text) {
  ScreenFitBox box(icon, qt::FromU16(caption), qt::FromU16(text), QMessageBox::NoButton);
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
