// TForm and its controls on Qt Widgets: thin handles onto the form's widget and its children.
#include "form_window.h"

#include "text_qt.h"

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace orvanta::platform {

TForm::TForm(std::string_view resource) : impl_(std::make_unique<Impl>()) {
  impl_->window = qt::FormWindow::Load(resource);
}

TForm::~TForm() = default;

HWND TForm::Handle() const { return impl_->window->Handle(); }
std::u16string TForm::Caption() const { return qt::ToU16(impl_->window->windowTitle()); }
void TForm::Show() { impl_->window->show(); }
void TForm::Close() { impl_->window->close(); }
void TForm::Repaint() { impl_->window->repaint(); }

void TForm::BindMessage(unsigned msg, std::function<void(TMessage&)> handler) {
  impl_->window->BindMessage(msg, std::move(handler));
}

struct TLabel::Impl {
  QPointer<QLabel> label;
};

TLabel::TLabel(TForm& owner, std::string_view name)
    : impl_(std::make_unique<Impl>(owner.impl_->window->Child<QLabel>(name))) {}
TLabel::~TLabel() = default;
std::u16string TLabel::Caption() const { return qt::ToU16(impl_->label->text()); }

struct TEdit::Impl {
  QPointer<QLineEdit> edit;
};

TEdit::TEdit(TForm& owner, std::string_view name)
    : impl_(std::make_unique<Impl>(owner.impl_->window->Child<QLineEdit>(name))) {}
TEdit::~TEdit() = default;
std::u16string TEdit::Text() const { return qt::ToU16(impl_->edit->text()); }
void TEdit::SetText(std::u16string_view text) {
  const QString shown = qt::FromU16(text);
  impl_->edit->setText(shown);
  impl_->edit->setCursorPosition(0);  // show the start of a long path
  // The whole text, whose end a narrow box hides; escaped, as a tooltip would read markup.
  impl_->edit->setToolTip(shown.isEmpty() ? QString() : u"<qt>"_qs + shown.toHtmlEscaped() + u"</qt>"_qs);
}

struct TStatusBar::Impl {
  QPointer<QStatusBar> bar;
};

TStatusBar::TStatusBar(TForm& owner, std::string_view name)
    : impl_(std::make_unique<Impl>(owner.impl_->window->Child<QStatusBar>(name))) {}
TStatusBar::~TStatusBar() = default;
std::u16string TStatusBar::SimpleText() const { return qt::ToU16(impl_->bar->currentMessage()); }
void TStatusBar::SetSimpleText(std::u16string_view text) { impl_->bar->showMessage(qt::FromU16(text)); }

}  // namespace orvanta::platform
