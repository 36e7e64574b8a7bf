// List boxes (file lists too), tree views, vertical scroll bars and up-down arrows.
// A person's pick, step or drag reaches the model as that action; the widget then
// shows the model's selection or value.
#include <QGuiApplication>
#include <QIcon>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Platform/Forms/ImageList.h"
#include "Platform/Forms/ListBox.h"
#include "Platform/Forms/Picture.h"
#include "Platform/Forms/TreeView.h"
#include "Platform/Forms/UpDown.h"
#include "Platform/Forms/VScrollBar.h"
#include "Platform/FormsQt/ControlView.h"
#include "Platform/FormsQt/Metrics.h"
#include "Platform/FormsQt/Pictures.h"

namespace formsqt {
namespace {

class ListBoxView : public ControlView {
 public:
  ListBoxView(FormWindow& w, forms::ListBox& c, QWidget* parent) : ControlView(w, c), list_(c) {
    auto* l = new QListWidget(parent);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    setWidget(l);
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int row) {
      if (row >= 0 && row != list_.ListIndex()) act([this, row] { list_.userSelect(row); });
    });
  }

 protected:
  void syncKind() override {
    auto* l = static_cast<QListWidget*>(widget());
    QStringList items;
    for (int32_t i = 0; i < list_.ListCount(); ++i) items << qtText(list_.List(i));
    bool same = l->count() == items.size();
    for (int i = 0; same && i < l->count(); ++i) same = l->item(i)->text() == items[i];
    if (!same) {
      l->clear();
      l->addItems(items);
    }
    if (l->currentRow() != list_.ListIndex()) l->setCurrentRow(list_.ListIndex());
  }

 private:
  forms::ListBox& list_;
};

class ScrollBarView : public ControlView {
 public:
  ScrollBarView(FormWindow& w, forms::VScrollBar& c, QWidget* parent) : ControlView(w, c), bar_(c) {
    auto* s = new QScrollBar(Qt::Vertical, parent);
    setWidget(s);
    QObject::connect(s, &QScrollBar::actionTriggered, s, [this](int action) { action_ = action; });
    QObject::connect(s, &QScrollBar::valueChanged, s, [this](int value) {
      if (!fromPerson()) return;
      int action = std::exchange(action_, 0);
      act([this, action, value] {
        switch (action) {
          case QAbstractSlider::SliderSingleStepAdd: return bar_.userLine(1);
          case QAbstractSlider::SliderSingleStepSub: return bar_.userLine(-1);
          case QAbstractSlider::SliderPageStepAdd: return bar_.userPage(1);
          case QAbstractSlider::SliderPageStepSub: return bar_.userPage(-1);
          default: return bar_.userDrag(value);
        }
      });
    });
  }

 protected:
  void syncKind() override {
    auto* s = static_cast<QScrollBar*>(widget());
    bool inverted = bar_.Min() > bar_.Max();
    s->setInvertedAppearance(inverted);
    s->setRange(std::min(bar_.Min(), bar_.Max()), std::max(bar_.Min(), bar_.Max()));
    s->setSingleStep(bar_.SmallChange());
    s->setPageStep(bar_.LargeChange());
    if (s->value() != bar_.Value()) s->setValue(bar_.Value());
  }

 private:
  forms::VScrollBar& bar_;
  int action_ = 0;
};

class UpDownView : public ControlView {
 public:
  UpDownView(FormWindow& w, forms::UpDown& c, QWidget* parent) : ControlView(w, c), upDown_(c) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int direction : {1, -1}) {
      auto* b = new QToolButton(box);
      b->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      b->setFocusPolicy(Qt::NoFocus);
      b->setAutoRepeat(true);
      layout->addWidget(b);
      QObject::connect(b, &QToolButton::clicked, b, [this, direction] {
        act([this, direction] { upDown_.userStep(direction); });
      });
    }
    setWidget(box);
  }

 protected:
  void syncKind() override {}

 private:
  forms::UpDown& upDown_;
};

class TreeViewView : public ControlView {
 public:
  TreeViewView(FormWindow& w, forms::TreeView& c, QWidget* parent) : ControlView(w, c), tree_(c) {
    auto* t = new QTreeWidget(parent);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    t->setRootIsDecorated(true);
    setWidget(t);
    t->setFocusPolicy(Qt::ClickFocus);  // a press on the tree's empty area focuses it too
    QObject::connect(t, &QTreeWidget::itemPressed, t, [this](QTreeWidgetItem* item) { pressed(item); });
    QObject::connect(t, &QTreeWidget::itemExpanded, t, [this](QTreeWidgetItem* item) { expanded(item, true); });
    QObject::connect(t, &QTreeWidget::itemCollapsed, t, [this](QTreeWidgetItem* item) { expanded(item, false); });
  }

 protected:
  // A press on a node is the node's whole click (userClickNode raises the mouse events).
  bool routesMouse() const override { return false; }
  void syncKind() override {
    auto* t = static_cast<QTreeWidget*>(widget());
    std::string signature;
    describe(tree_.Nodes().roots(), signature);
    if (signature != signature_) {
      signature_ = signature;
      t->clear();
      nodes_.clear();
      for (forms::TreeNode* n : tree_.Nodes().roots()) t->addTopLevelItem(itemOf(*n));
    }
    for (auto& [item, node] : nodes_) {
      if (item->isExpanded() != node->Expanded()) item->setExpanded(node->Expanded());
    }
    QTreeWidgetItem* current = nullptr;
    for (auto& [item, node] : nodes_) {
      if (node.get() == tree_.SelectedItem()) current = item;
    }
    if (t->currentItem() != current) t->setCurrentItem(current);
  }

 private:
  void describe(const std::vector<forms::TreeNode*>& nodes, std::string& out) const {
    for (forms::TreeNode* n : nodes) {
      out += n->Key() + "\x1f" + n->Text() + "\x1f" + rt::CStr(n->Image()) + "{";
      describe(n->children(), out);
      out += "}";
    }
  }

  QTreeWidgetItem* itemOf(forms::TreeNode& node) {
    auto* item = new QTreeWidgetItem(QStringList{qtText(node.Text())});
    nodes_.emplace_back(item, rt::Ref<forms::TreeNode>(&node));
    QIcon icon = nodeIcon(node);
    if (!icon.isNull()) item->setIcon(0, icon);
    for (forms::TreeNode* child : node.children()) item->addChild(itemOf(*child));
    return item;
  }

  // The node's image from the tree's image list, by key or 1-based index.
  QIcon nodeIcon(forms::TreeNode& node) const {
    auto* images = dynamic_cast<forms::ImageList*>(tree_.ImageList().get());
    if (!images || node.Image().isEmpty()) return {};
    try {
      return QIcon(pixmapOf(images->Item(node.Image()).picture.get(), widget()));
    } catch (const rt::Error&) {
      return {};
    }
  }

  forms::TreeNode* nodeOf(QTreeWidgetItem* item) const {
    for (auto& [i, node] : nodes_) {
      if (i == item) return node.get();
    }
    return nullptr;
  }

  void pressed(QTreeWidgetItem* item) {
    forms::TreeNode* node = nodeOf(item);
    if (!node) return;
    rt::Ref<forms::TreeNode> keep(node);
    int16_t b = (QGuiApplication::mouseButtons() & Qt::RightButton) ? forms::button::Right : forms::button::Left;
    act([this, node, b] { tree_.userClickNode(*node, b); });
  }

  void expanded(QTreeWidgetItem* item, bool on) {
    forms::TreeNode* node = nodeOf(item);
    if (!node || node->Expanded() == on) return;
    rt::Ref<forms::TreeNode> keep(node);
    act([node, on] { node->setExpanded(on); });
  }

  forms::TreeView& tree_;
  std::string signature_;
  std::vector<std::pair<QTreeWidgetItem*, rt::Ref<forms::TreeNode>>> nodes_;
};

}  // namespace

std::unique_ptr<ControlView> makeListView(FormWindow& window, forms::Control& control, QWidget* parent) {
  if (auto* l = dynamic_cast<forms::ListBox*>(&control)) return std::make_unique<ListBoxView>(window, *l, parent);
  if (auto* s = dynamic_cast<forms::VScrollBar*>(&control)) return std::make_unique<ScrollBarView>(window, *s, parent);
  if (auto* u = dynamic_cast<forms::UpDown*>(&control)) return std::make_unique<UpDownView>(window, *u, parent);
  if (auto* t = dynamic_cast<forms::TreeView*>(&control)) return std::make_unique<TreeViewView>(window, *t, parent);
  return nullptr;
}

}  // namespace formsqt
