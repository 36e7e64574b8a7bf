// Command buttons, check boxes and option buttons. A click reaches the model as the
// person's click (the model moves the focus, toggles and raises Click); the widget
// then shows the model's value, whatever Qt did with the click.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/OptionButton.h"
#include "Platform/FormsQt/ControlView.h"
#include "Platform/FormsQt/Metrics.h"

namespace formsqt {
namespace {

// Check boxes and option buttons answer a click anywhere on the control, as the
// original ones do (Qt's only on the box and the caption's text).
template <class Base>
class WholeAreaButton : public Base {
 public:
  using Base::Base;

 protected:
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

// The window system's symbol font draws its arrows for digits; the pack's buttons
// use "3" to "6" (left, right, up, down), which are shown with their Unicode twins.
QString captionText(const forms::CommandButton& b) {
  if (b.font().Name != "Marlett") return accessCaption(b.Caption());
  QString out;
  for (QChar ch : qtText(b.Caption())) {
    switch (ch.unicode()) {
      case '3': out += QChar(0x25C0); break;
      case '4': out += QChar(0x25B6); break;
      case '5': out += QChar(0x25B2); break;
      case '6': out += QChar(0x25BC); break;
      default: out += ch; break;
    }
  }
  return out;
}

class CommandButtonView : public ControlView {
 public:
  CommandButtonView(FormWindow& w, forms::CommandButton& c, QWidget* parent) : ControlView(w, c), button_(c) {
    auto* b = new QPushButton(parent);
    setWidget(b);
    QObject::connect(b, &QPushButton::clicked, b, [this] { act([this] { button_.userClickAction(); }); });
  }

 protected:
  void syncKind() override {
    auto* b = static_cast<QPushButton*>(widget());
    QString text = captionText(button_);
    if (b->text() != text) b->setText(text);
    b->setDefault(button_.Default());
    b->setAutoDefault(false);
  }
  bool usesColors() const override { return false; }

 private:
  forms::CommandButton& button_;
};

class CheckBoxView : public ControlView {
 public:
  CheckBoxView(FormWindow& w, forms::CheckBox& c, QWidget* parent) : ControlView(w, c), box_(c) {
    auto* b = new WholeAreaButton<QCheckBox>(parent);
    b->setTristate(true);
    setWidget(b);
    QObject::connect(b, &QCheckBox::clicked, b, [this] { act([this] { box_.userClickAction(); }); });
  }

 protected:
  void syncKind() override {
    auto* b = static_cast<QCheckBox*>(widget());
    QString text = accessCaption(box_.Caption());
    if (b->text() != text) b->setText(text);
    Qt::CheckState s = box_.Value() == forms::checkValue::Checked  ? Qt::Checked
                       : box_.Value() == forms::checkValue::Grayed ? Qt::PartiallyChecked
                                                                   : Qt::Unchecked;
    if (b->checkState() != s) b->setCheckState(s);
  }

 private:
  forms::CheckBox& box_;
};

class OptionButtonView : public ControlView {
 public:
  OptionButtonView(FormWindow& w, forms::OptionButton& c, QWidget* parent) : ControlView(w, c), option_(c) {
    auto* b = new WholeAreaButton<QRadioButton>(parent);
    b->setAutoExclusive(false);  // the model keeps one option per container on
    setWidget(b);
    QObject::connect(b, &QRadioButton::clicked, b, [this] { act([this] { option_.userClickAction(); }); });
  }

 protected:
  void syncKind() override {
    auto* b = static_cast<QRadioButton*>(widget());
    QString text = accessCaption(option_.Caption());
    if (b->text() != text) b->setText(text);
    if (b->isChecked() != option_.Value()) b->setChecked(option_.Value());
  }

 private:
  forms::OptionButton& option_;
};

}  // namespace

std::unique_ptr<ControlView> makeButtonView(FormWindow& window, forms::Control& control, QWidget* parent) {
  if (auto* b = dynamic_cast<forms::CommandButton*>(&control)) return std::make_unique<CommandButtonView>(window, *b, parent);
  if (auto* c = dynamic_cast<forms::CheckBox*>(&control)) return std::make_unique<CheckBoxView>(window, *c, parent);
  if (auto* o = dynamic_cast<forms::OptionButton*>(&control)) return std::make_unique<OptionButtonView>(window, *o, parent);
  return nullptr;
}

}  // namespace formsqt
