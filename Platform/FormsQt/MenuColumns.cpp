#include "Platform/FormsQt/MenuColumns.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <map>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "Platform/Forms/AccessKeys.h"
#include "Platform/FormsQt/ControlView.h"
#include "Platform/FormsQt/FormWindow.h"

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

class MenuCell;

// The keyboard in an open column menu: a letter marked with "&" chooses its item;
// the arrows move the highlight down and up a column (on into the next column at its
// foot) and across the columns; Enter or Space chooses the highlighted item, or opens
// its submenu as Right does. Left in the first column and Right in the last are the
// menu's own (back to the menu it opened from, or the menu bar's next title).
class ColumnKeys : public QObject {
 public:
  explicit ColumnKeys(QMenu& menu) : QObject(&menu), menu_(menu) { menu.installEventFilter(this); }
  void newColumn() { columns_.emplace_back(); }
  void add(MenuCell* cell) { columns_.back().push_back(cell); }
  void highlight(MenuCell* cell);
  MenuCell* current() const { return current_; }
  bool eventFilter(QObject*, QEvent* event) override;

 private:
  bool move(int dx, int dy);
  std::pair<int, int> placeOf(MenuCell* cell) const;

  QMenu& menu_;
  std::vector<std::vector<MenuCell*>> columns_;
  MenuCell* current_ = nullptr;
};

// One item of a column menu, drawn by the style as a menu item; a click chooses it,
// or opens its submenu.
class MenuCell : public QWidget {
 public:
  MenuCell(QMenu& menu, ColumnKeys& keys, QAction* action, QMenu* submenu)
      : menu_(menu), keys_(keys), action_(action), submenu_(submenu) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setEnabled(action->isEnabled());
    setAccessibleName(QString(action->text()).remove('&'));
  }

  QAction* action() const { return action_; }
  bool choosable() const { return action_->isEnabled(); }
  void choose() {
    if (!choosable()) return;
    if (!submenu_) return formsqt::choose(menu_, action_);
    submenu_->popup(mapToGlobal(QPoint(width(), 0)));
    // The submenu takes the keyboard at its first item, as an ordinary one opened by key.
    if (auto* first = submenu_->findChild<MenuCell*>()) {
      if (auto* keys = submenu_->findChild<ColumnKeys*>()) keys->highlight(first);
    } else if (!submenu_->actions().isEmpty()) {
      submenu_->setActiveAction(submenu_->actions().front());
    }
  }
  bool opensSubmenu() const { return submenu_ != nullptr; }

  QSize sizeHint() const override {
    QStyleOptionMenuItem opt = option();
    QSize text(textWidth(), fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_MenuItem, &opt, text, this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionMenuItem opt = option();
    style()->drawControl(QStyle::CE_MenuItem, &opt, &p, this);
  }
  void enterEvent(QEnterEvent*) override { keys_.highlight(this); }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint())) choose();
  }

 private:
  int textWidth() const { return fontMetrics().horizontalAdvance(QString(action_->text()).remove('&')); }

  QStyleOptionMenuItem option() const {
    QStyleOptionMenuItem opt;
    opt.initFrom(this);
    opt.text = action_->text();
    // A cell narrower than its caption (a menu wider than the screen) shows it cut short.
    int natural = style()->sizeFromContents(QStyle::CT_MenuItem, &opt, QSize(textWidth(), 1), this).width();
    if (width() < natural) {
      QString plain = QString(action_->text()).remove('&');
      opt.text = fontMetrics().elidedText(plain, Qt::ElideRight, std::max(0, textWidth() - (natural - width())));
    }
    opt.menuItemType = submenu_ ? QStyleOptionMenuItem::SubMenu : QStyleOptionMenuItem::Normal;
    opt.checkType = action_->isCheckable() ? QStyleOptionMenuItem::NonExclusive : QStyleOptionMenuItem::NotCheckable;
    opt.checked = action_->isChecked();
    opt.menuRect = rect();
    opt.maxIconWidth = 0;
    opt.reservedShortcutWidth = 0;
    if (keys_.current() == this && action_->isEnabled()) opt.state |= QStyle::State_Selected;
    return opt;
  }

  QMenu& menu_;
  ColumnKeys& keys_;
  QAction* action_;
  QMenu* submenu_;
};

void ColumnKeys::highlight(MenuCell* cell) {
  MenuCell* before = std::exchange(current_, cell);
  if (before) before->update();
  if (cell) cell->update();
}

std::pair<int, int> ColumnKeys::placeOf(MenuCell* cell) const {
  for (size_t c = 0; c < columns_.size(); ++c) {
    for (size_t r = 0; r < columns_[c].size(); ++r) {
      if (columns_[c][r] == cell) return {static_cast<int>(c), static_cast<int>(r)};
    }
  }
  return {-1, -1};
}

// Moves the highlight; false when the key is left to the menu itself.
bool ColumnKeys::move(int dx, int dy) {
  std::vector<MenuCell*> order;  // every choosable cell, column after column
  for (const auto& column : columns_) {
    for (MenuCell* cell : column) {
      if (cell->choosable()) order.push_back(cell);
    }
  }
  if (order.empty()) return dx == 0;
  auto [col, row] = placeOf(current_);
  if (col < 0 || !current_->choosable()) {
    if (dx != 0) return false;
    highlight(dy > 0 ? order.front() : order.back());
    return true;
  }
  if (dy != 0) {
    auto at = std::find(order.begin(), order.end(), current_) - order.begin();
    auto n = static_cast<std::ptrdiff_t>(order.size());
    highlight(order[static_cast<size_t>((at + dy + n) % n)]);
    return true;
  }
  // Across: the nearest choosable cell of the next column, at or above the same row.
  for (int c = col + dx; c >= 0 && c < static_cast<int>(columns_.size()); c += dx) {
    const auto& column = columns_[static_cast<size_t>(c)];
    for (int r = std::min(row, static_cast<int>(column.size()) - 1); r >= 0; --r) {
      if (column[static_cast<size_t>(r)]->choosable()) {
        highlight(column[static_cast<size_t>(r)]);
        return true;
      }
    }
  }
  return false;
}

bool ColumnKeys::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
  switch (key->key()) {
    case Qt::Key_Down: return move(0, 1);
    case Qt::Key_Up: return move(0, -1);
    case Qt::Key_Left: return move(-1, 0);
    case Qt::Key_Right:
      if (current_ && current_->opensSubmenu()) {
        current_->choose();
        return true;
      }
      return move(1, 0);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (current_) current_->choose();
      return current_ != nullptr;
    default: break;
  }
  for (const auto& column : columns_) {
    for (MenuCell* cell : column) {
      if (cell->choosable() && forms::accessKeyOf(cell->action()->text().toStdString()) == key->key()) {
        highlight(cell);
        cell->choose();
        return true;
      }
    }
  }
  return false;
}

// The room a column menu has for its cells: the screen's usable area where the menu
// opens, less the menu's own frame.
QRect usableArea(QMenu& qmenu) {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QStyle* style = qmenu.style();
  int panel = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &qmenu);
  int h = panel + style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, &qmenu);
  int v = panel + style->pixelMetric(QStyle::PM_MenuVMargin, nullptr, &qmenu);
  QMargins margins = qmenu.contentsMargins();
  return area.adjusted(h + margins.left(), v + margins.top(), -h - margins.right(), -v - margins.bottom());
}
int usableHeight(QMenu& qmenu) { return usableArea(qmenu).height(); }
int usableWidth(QMenu& qmenu) { return usableArea(qmenu).width(); }

}  // namespace

bool hasColumnBreaks(forms::Menu& menu) {
  for (forms::Menu* item : menu.items()) {
    if (item->ColumnBreak()) return true;
  }
  return false;
}

void fillMenuInColumns(QMenu& qmenu, forms::Menu& menu) {
  // The model's columns, each a list of items (a separator being an item of caption "-").
  std::vector<std::vector<forms::Menu*>> modelColumns;
  for (forms::Menu* item : menu.items()) {
    if (modelColumns.empty() || item->ColumnBreak()) modelColumns.emplace_back();
    modelColumns.back().push_back(item);
  }
  auto* keys = new ColumnKeys(qmenu);
  std::map<forms::Menu*, QWidget*> widgets;
  int naturalRow = 0;
  for (const auto& column : modelColumns) {
    for (forms::Menu* item : column) {
      if (item->Caption() == "-") {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        widgets[item] = line;
        continue;
      }
      auto* action = new QAction(accessCaption(item->Caption()), &qmenu);
      action->setData(QVariant::fromValue<void*>(item));
      action->setCheckable(item->Checked());
      action->setChecked(item->Checked());
      action->setEnabled(item->Enabled());
      QMenu* submenu = nullptr;
      if (!item->items().empty()) {
        // A chosen item of the submenu is reported through this menu too (its parent).
        submenu = new QMenu(&qmenu);
        fillMenu(*submenu, *item);
        if (!hasColumnBreaks(*item)) {
          // An ordinary menu reports its choice itself only; this menu and those above pass it on.
          QObject::connect(submenu, &QMenu::triggered, &qmenu, [&qmenu](QAction* a) { choose(qmenu, a); });
        }
      }
      auto* cell = new MenuCell(qmenu, *keys, action, submenu);
      naturalRow = std::max(naturalRow, cell->sizeHint().height());
      widgets[item] = cell;
    }
  }

  // The model breaks its columns by the screen's height; the rows are drawn no taller
  // than lets its longest column fit on the screen, down to a row the text still fits.
  // Where even that is too tall (a font or screen other than the model reckoned
  // with), a column goes on in the next one, as the window system's menus wrap.
  size_t longest = 0;
  for (const auto& column : modelColumns) longest = std::max(longest, column.size());
  int usable = usableHeight(qmenu);
  int row = naturalRow;
  if (longest > 0) row = std::min(row, usable / static_cast<int>(longest));
  row = std::max(row, qmenu.fontMetrics().height() + 2);
  size_t perColumn = static_cast<size_t>(std::max(1, usable / std::max(row, 1)));

  auto* grid = new QWidget;
  auto* columns = new QHBoxLayout(grid);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(0);
  for (const auto& modelColumn : modelColumns) {
    QVBoxLayout* column = nullptr;
    for (size_t i = 0; i < modelColumn.size(); ++i) {
      if (i % perColumn == 0) {
        if (column) column->addStretch();
        column = new QVBoxLayout;
        column->setSpacing(0);
        columns->addLayout(column);
        keys->newColumn();
      }
      QWidget* w = widgets[modelColumn[i]];
      if (auto* cell = dynamic_cast<MenuCell*>(w)) {
        cell->setFixedHeight(row);
        keys->add(cell);
      } else {
        w->setFixedHeight(std::min(row, w->sizeHint().height()));
      }
      column->addWidget(w);
    }
    if (column) column->addStretch();
  }
  // The columns side by side no wider than the screen: where they would be, each
  // column gets an equal share, and its captions are cut short.
  int shown = columns->count();
  int wide = 0;
  for (int i = 0; i < shown; ++i) {
    if (QLayout* column = columns->itemAt(i)->layout()) wide += column->sizeHint().width();
  }
  if (shown > 0 && wide > usableWidth(qmenu)) {
    for (const auto& [item, w] : widgets) w->setMaximumWidth(usableWidth(qmenu) / shown);
  }
  auto* holder = new QWidgetAction(&qmenu);
  holder->setDefaultWidget(grid);
  qmenu.addAction(holder);
}

}  // namespace formsqt
