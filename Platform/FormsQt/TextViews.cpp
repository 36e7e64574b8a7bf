// Labels, text boxes and combo boxes. Typing never edits a widget directly: every key
// goes to the model (KeyDown, KeyPress that a handler may change or drop, the edit,
// Change), and the widget shows the model's text and caret. A caret or selection
// set with the mouse is told to the model.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>

#include "Platform/Forms/AccessKeys.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/FormsQt/ControlView.h"
#include "Platform/FormsQt/Metrics.h"

namespace formsqt {
namespace {

Qt::Alignment horizontal(int16_t alignment) {
  return alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// Line ends of the model's text (CR LF) as Qt shows them.
QString shownText(const std::string& text) { return qtText(text).replace("\r\n", "\n"); }

// A label's widget: it holds its caption as plain text (sizes, reading) and draws a
// caption with an access key with that letter underlined, as buttons draw theirs.
class CaptionLabel : public QLabel {
 public:
  using QLabel::QLabel;
  void setAccessCaption(const QString& caption) {
    if (caption == access_) return;
    access_ = caption;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (access_.isEmpty()) return QLabel::paintEvent(event);
    QPainter p(this);
    drawFrame(&p);
    int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextShowMnemonic;
    if (wordWrap()) flags |= Qt::TextWordWrap;
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, area, flags, palette(), isEnabled(), access_, foregroundRole());
  }

 private:
  QString access_;  // the caption with its "&", empty when it has no access key
};

class LabelView : public ControlView {
 public:
  LabelView(FormWindow& w, forms::Label& c, QWidget* parent) : ControlView(w, c), label_(c) {
    auto* l = new CaptionLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    setWidget(l);
    l->lower();  // labels lie beneath windowed controls
    routeMouseClicks();
  }

 protected:
  void syncKind() override {
    auto* l = static_cast<CaptionLabel*>(widget());
    QString text = plainCaption(label_.Caption());
    l->setAccessCaption(forms::accessKeyOf(label_.Caption()) ? accessCaption(label_.Caption()) : QString());
    if (l->text() != text) l->setText(text);
    l->setAlignment(horizontal(label_.Alignment()) | Qt::AlignTop);
  }

 private:
  forms::Label& label_;
};

// The widget's own edit menu would cut, paste and undo in the widget behind the
// model's back (and copy a masked box's text); the edit keys do it in the model.
void withoutOwnEditMenu(QWidget* editor) { editor->setContextMenuPolicy(Qt::PreventContextMenu); }

class TextBoxView : public ControlView {
 public:
  TextBoxView(FormWindow& w, forms::TextBox& c, QWidget* parent) : ControlView(w, c), box_(c) {
    if (c.MultiLine()) {
      auto* e = new QPlainTextEdit(parent);
      withoutOwnEditMenu(e);
      e->setTabChangesFocus(true);
      setWidget(e);
      QObject::connect(e, &QPlainTextEdit::cursorPositionChanged, e, [this] { caretFromPerson(); });
      return;
    }
    auto* e = new QLineEdit(parent);
    withoutOwnEditMenu(e);
    setWidget(e);
    QObject::connect(e, &QLineEdit::cursorPositionChanged, e, [this] { caretFromPerson(); });
    QObject::connect(e, &QLineEdit::selectionChanged, e, [this] { caretFromPerson(); });
  }

 protected:
  void syncKind() override {
    QString text = shownText(box_.displayText());
    if (auto* e = dynamic_cast<QLineEdit*>(widget())) {
      if (e->text() != text) e->setText(text);
      e->setAlignment(horizontal(box_.Alignment()) | Qt::AlignVCenter);
      if (box_.SelLength() > 0) {
        e->setSelection(box_.SelStart(), box_.SelLength());
      } else {
        e->setCursorPosition(box_.SelStart());
      }
    } else if (auto* p = dynamic_cast<QPlainTextEdit*>(widget())) {
      if (p->toPlainText() != text) p->setPlainText(text);
      // The model counts a line end as two characters (CR LF), the widget as one.
      QString model = qtText(box_.displayText());
      auto shown = [&](int32_t at) { return at - static_cast<int32_t>(model.left(at).count("\r\n")); };
      QTextCursor c = p->textCursor();
      c.setPosition(shown(box_.SelStart()));
      c.setPosition(shown(box_.SelStart() + box_.SelLength()), QTextCursor::KeepAnchor);
      p->setTextCursor(c);
    }
  }

 private:
  void caretFromPerson() {
    if (!fromPerson()) return;
    if (auto* p = dynamic_cast<QPlainTextEdit*>(widget())) {
      QTextCursor c = p->textCursor();
      QString shown = p->toPlainText();
      auto model = [&](int at) { return static_cast<int32_t>(at + shown.left(at).count('\n')); };
      box_.setSelStart(model(c.selectionStart()));
      box_.setSelLength(model(c.selectionEnd()) - model(c.selectionStart()));
      return;
    }
    auto* e = static_cast<QLineEdit*>(widget());
    if (e->hasSelectedText()) {
      box_.setSelStart(static_cast<int32_t>(e->selectionStart()));
      box_.setSelLength(static_cast<int32_t>(e->selectedText().size()));
    } else {
      box_.setSelStart(static_cast<int32_t>(e->cursorPosition()));
      box_.setSelLength(0);
    }
  }

  forms::TextBox& box_;
};

class ComboBoxView : public ControlView {
 public:
  ComboBoxView(FormWindow& w, forms::ComboBox& c, QWidget* parent) : ControlView(w, c), combo_(c) {
    auto* b = new QComboBox(parent);
    b->setInsertPolicy(QComboBox::NoInsert);
    setWidget(b);
    QObject::connect(b, &QComboBox::activated, b, [this](int index) {
      act([this, index] { combo_.userSelect(index); });
    });
  }

 protected:
  void keyTaken(int keyCode, int shiftState) override {
    auto* b = static_cast<QComboBox*>(widget());
    if (combo_.opensList(static_cast<int16_t>(keyCode), static_cast<int16_t>(shiftState)) && b->isVisible()) {
      b->showPopup();
    }
  }

  void syncKind() override {
    auto* b = static_cast<QComboBox*>(widget());
    if (b->isEditable() != combo_.editable()) {
      b->setEditable(combo_.editable());
      if (b->lineEdit()) withoutOwnEditMenu(b->lineEdit());
    }
    QStringList items;
    for (int32_t i = 0; i < combo_.ListCount(); ++i) items << qtText(combo_.List(i));
    QStringList shown;
    for (int i = 0; i < b->count(); ++i) shown << b->itemText(i);
    if (items != shown) {
      b->clear();
      b->addItems(items);
    }
    if (b->currentIndex() != combo_.ListIndex()) b->setCurrentIndex(combo_.ListIndex());
    if (QLineEdit* e = b->lineEdit()) {
      QString text = qtText(combo_.Text());
      if (e->text() != text) e->setText(text);
      e->setCursorPosition(combo_.SelStart());
    }
  }

 private:
  forms::ComboBox& combo_;
};

}  // namespace

std::unique_ptr<ControlView> makeTextView(FormWindow& window, forms::Control& control, QWidget* parent) {
  if (auto* l = dynamic_cast<forms::Label*>(&control)) return std::make_unique<LabelView>(window, *l, parent);
  if (auto* t = dynamic_cast<forms::TextBox*>(&control)) return std::make_unique<TextBoxView>(window, *t, parent);
  if (auto* c = dynamic_cast<forms::ComboBox*>(&control)) return std::make_unique<ComboBoxView>(window, *c, parent);
  return nullptr;
}

}  // namespace formsqt
