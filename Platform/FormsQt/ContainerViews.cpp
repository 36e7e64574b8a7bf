// Frames, tabbed dialogs and user controls: widgets that hold the widgets of the
// controls placed in them, at the controls' own coordinates inside them.
#include <QGroupBox>
#include <QTabBar>

#include "Platform/Forms/Frame.h"
#include "Platform/Forms/TabbedDialog.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/FormsQt/ControlView.h"
#include "Platform/FormsQt/Metrics.h"

namespace formsqt {
namespace {

class FrameView : public ControlView {
 public:
  FrameView(FormWindow& w, forms::Frame& c, QWidget* parent) : ControlView(w, c), frame_(c) {
    setWidget(new QGroupBox(parent));
    routeMouseClicks();
  }

 protected:
  void syncKind() override {
    auto* g = static_cast<QGroupBox*>(widget());
    QString title = accessCaption(frame_.Caption());  // the group box underlines its access key
    if (g->title() != title) g->setTitle(title);
  }

 private:
  forms::Frame& frame_;
};

// A tabbed dialog: the row of tabs on top of a raised page; the controls of every tab
// are children of the page at their coordinates from the dialog's top left, and the
// model shows only those of the current tab.
class TabbedDialogView : public ControlView {
 public:
  TabbedDialogView(FormWindow& w, forms::TabbedDialog& c, QWidget* parent) : ControlView(w, c), tabs_(c) {
    auto* box = new QWidget(parent);
    page_ = new QFrame(box);
    page_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    bar_ = new QTabBar(box);
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setFocusPolicy(Qt::NoFocus);
    setWidget(box);
    QObject::connect(bar_, &QTabBar::tabBarClicked, bar_, [this](int tab) {
      if (tab >= 0) act([this, tab] { tabs_.userClickTab(static_cast<int16_t>(tab)); });
    });
  }

  QWidget* childArea(const forms::Control&) override { return widget(); }

 protected:
  void syncKind() override {
    while (bar_->count() < tabs_.Tabs()) bar_->addTab(QString());
    while (bar_->count() > tabs_.Tabs()) bar_->removeTab(bar_->count() - 1);
    for (int16_t i = 0; i < tabs_.Tabs(); ++i) {
      QString caption = accessCaption(tabs_.TabCaption(i));
      if (bar_->tabText(i) != caption) bar_->setTabText(i, caption);
      bar_->setTabVisible(i, tabs_.TabVisible(i));
      bar_->setTabEnabled(i, tabs_.TabEnabled(i));
    }
    if (bar_->currentIndex() != tabs_.Tab()) bar_->setCurrentIndex(tabs_.Tab());
    QSize size = widget()->size();
    int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, size.width(), barHeight);
    page_->setGeometry(0, barHeight - 1, size.width(), size.height() - barHeight + 1);
    page_->lower();
  }

 private:
  forms::TabbedDialog& tabs_;
  QTabBar* bar_;
  QFrame* page_;
};

class UserControlView : public ControlView {
 public:
  UserControlView(FormWindow& w, forms::UserControl& c, QWidget* parent) : ControlView(w, c) {
    setWidget(new QWidget(parent));
    routeMouseClicks();
  }
};

}  // namespace

std::unique_ptr<ControlView> makeContainerView(FormWindow& window, forms::Control& control, QWidget* parent) {
  if (auto* f = dynamic_cast<forms::Frame*>(&control)) return std::make_unique<FrameView>(window, *f, parent);
  if (auto* t = dynamic_cast<forms::TabbedDialog*>(&control)) return std::make_unique<TabbedDialogView>(window, *t, parent);
  if (auto* u = dynamic_cast<forms::UserControl*>(&control)) return std::make_unique<UserControlView>(window, *u, parent);
  return nullptr;
}

}  // namespace formsqt
