#include "Platform/FormsQt/MenuColumns.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "Platform/Forms/AccessKeys.h"
#include "Platform/FormsQt/ControlView.h"

namespace formsqt {
namespace {

// The chosen item is reported by its menu and every menu it opened from; then they
// close, as after a choice in an ordinary menu.
void choose(QMenu& menu, QAction* action) {
  std::vector<QMenu*> chain;
  for (QObject* o = &menu; auto* m = qobject_cast<QMenu*>(o); o = o->parent()) chain.push_back(m);
  for (QMenu* m : chain) emit m->triggered(action);
  for (QMenu* m : chain) m->hide();
}

// A letter typed in an open column menu chooses the item it marks with "&".
class ColumnKeys : public QObject {
 public:
  explicit ColumnKeys(QMenu& menu) : QObject(&menu), menu_(menu) { menu.installEventFilter(this); }
  void add(QAction* action) { actions_.push_back(action); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    for (QAction* a : actions_) {
      if (a->isEnabled() && forms::accessKeyOf(a->text().toStdString()) == key->key()) {
        choose(menu_, a);
        return true;
      }
    }
    return false;
  }

 private:
  QMenu& menu_;
  std::vector<QAction*> actions_;
};

// One item of a column menu, drawn by the style as a menu item; a click chooses it.
class MenuCell : public QWidget {
 public:
  MenuCell(QMenu& menu, QAction* action) : menu_(menu), action_(action) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setEnabled(action->isEnabled());
    setAccessibleName(QString(action->text()).remove('&'));
  }

  QSize sizeHint() const override {
    QStyleOptionMenuItem opt = option();
    QSize text(fontMetrics().horizontalAdvance(QString(action_->text()).remove('&')), fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_MenuItem, &opt, text, this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionMenuItem opt = option();
    style()->drawControl(QStyle::CE_MenuItem, &opt, &p, this);
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && action_->isEnabled()) choose(menu_, action_);
  }

 private:
  QStyleOptionMenuItem option() const {
    QStyleOptionMenuItem opt;
    opt.initFrom(this);
    opt.text = action_->text();
    opt.menuItemType = QStyleOptionMenuItem::Normal;
    opt.checkType = action_->isCheckable() ? QStyleOptionMenuItem::NonExclusive : QStyleOptionMenuItem::NotCheckable;
    opt.checked = action_->isChecked();
    opt.menuRect = rect();
    opt.maxIconWidth = 0;
    opt.reservedShortcutWidth = 0;
    if (underMouse() && action_->isEnabled()) opt.state |= QStyle::State_Selected;
    return opt;
  }

  QMenu& menu_;
  QAction* action_;
};

}  // namespace

bool hasColumnBreaks(forms::Menu& menu) {
  for (forms::Menu* item : menu.items()) {
    if (item->ColumnBreak()) return true;
  }
  return false;
}

void fillMenuInColumns(QMenu& qmenu, forms::Menu& menu) {
  auto* grid = new QWidget;
  auto* columns = new QHBoxLayout(grid);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(0);
  QVBoxLayout* column = nullptr;
  auto* keys = new ColumnKeys(qmenu);
  for (forms::Menu* item : menu.items()) {
    if (!column || item->ColumnBreak()) {
      if (column) column->addStretch();
      column = new QVBoxLayout;
      column->setSpacing(0);
      columns->addLayout(column);
    }
    if (item->Caption() == "-") {
      auto* line = new QFrame;
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      column->addWidget(line);
      continue;
    }
    auto* action = new QAction(accessCaption(item->Caption()), &qmenu);
    action->setData(QVariant::fromValue<void*>(item));
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    action->setEnabled(item->Enabled());
    keys->add(action);
    column->addWidget(new MenuCell(qmenu, action));
  }
  if (column) column->addStretch();
  auto* holder = new QWidgetAction(&qmenu);
  holder->setDefaultWidget(grid);
  qmenu.addAction(holder);
}

}  // namespace formsqt
