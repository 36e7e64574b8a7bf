// Modal windows, waits and the services through real windows: a modal Show keeps
// running the thread's queue and the model's timers; message boxes, pop-up menus and
// the folder dialog are answered in real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <thread>

#include "Platform/Forms/FolderDialog.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Forms/Timer.h"
#include "Platform/FormsQt/tests/LongMenu.h"
#include "Platform/FormsQt/tests/SampleForm.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/DialogService.h"

namespace formsqt::test {
namespace {

using namespace forms;

class ViewModalTest : public testing::Test {
 protected:
  void SetUp() override { form->Show(); }
  void TearDown() override {
    Unload(*dialog);
    Unload(*form);
  }
  // Runs `act` once the event loop turns (inside the modal window, the menu...).
  static void soon(std::function<void()> act) { QTimer::singleShot(0, qApp, std::move(act)); }

  formsqt::View view;
  rt::Ref<SampleForm> form = rt::make<SampleForm>();
  rt::Ref<SampleForm> dialog = rt::make<SampleForm>();
};

TEST_F(ViewModalTest, AModalDialogBlocksItsHandlerWhileACrossThreadCallStillRuns) {
  auto owner = rt::Apartment::current();
  std::vector<std::string> order;
  std::thread other;
  form->cmdOK.Click = [&] {
    order.push_back("show");
    dialog->Show(vbModal);
    order.push_back("after the dialog");
  };
  dialog->Activate = [&] {
    other = std::thread([&] {
      owner->callSync([&] {
        order.push_back("cross-thread call");
        EXPECT_TRUE(formsqt::windowOf(*dialog)->isVisible());
        dialog->Hide();
      });
    });
  };
  QTest::mouseClick(widget<QPushButton>(form->cmdOK), Qt::LeftButton);
  other.join();
  EXPECT_EQ(order, (std::vector<std::string>{"show", "cross-thread call", "after the dialog"}));
  EXPECT_FALSE(formsqt::windowOf(*dialog)->isVisible());
}

TEST_F(ViewModalTest, ATimerFiresWhileAModalWindowIsUp) {
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  auto& timer = dialog->add<Timer>("tmrPoll");
  timer.setInterval(500);
  int fired = 0;
  timer.TimerEvent = [&] {
    ++fired;
    dialog->Hide();
  };
  soon([&] { clock->advance(500); });
  dialog->Show(vbModal);
  EXPECT_EQ(fired, 1);
}

TEST_F(ViewModalTest, AModalWindowIsAnsweredThroughItsRealButtons) {
  dialog->cmdCancel.Click = [&] { dialog->Hide(); };
  soon([&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_EQ(modal, formsqt::windowOf(*dialog));
    QTest::mouseClick(widget<QPushButton>(dialog->cmdCancel), Qt::LeftButton);
  });
  dialog->Show(vbModal);
  EXPECT_FALSE(dialog->isShown());
}

QPushButton* buttonOf(QWidget* window, const QString& text) {
  for (auto* b : window->findChildren<QPushButton*>()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

TEST_F(ViewModalTest, MessageBoxesAreRealWindowsWithTheirButtonsAndEsc) {
  soon([] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Release Setup");
    QTest::mouseClick(buttonOf(box, "&No"), Qt::LeftButton);
  });
  EXPECT_EQ(sys::dialogs().messageBox("Save the changes?", sys::mb::YesNoCancel | sys::mb::Question, "Release Setup"),
            7);  // No
  soon([] { QTest::keyClick(QApplication::activeModalWidget()->focusWidget(), Qt::Key_Escape); });
  EXPECT_EQ(sys::dialogs().messageBox("Save the changes?", sys::mb::YesNoCancel, "Release Setup"), 2);  // Cancel
  soon([] { QTest::keyClick(QApplication::activeModalWidget()->focusWidget(), Qt::Key_Return); });
  EXPECT_EQ(sys::dialogs().messageBox("Retry?", sys::mb::RetryCancel, ""), 4);  // Retry, the default
  soon([] { QTest::keyClick(QApplication::activeModalWidget()->focusWidget(), Qt::Key_N); });
  EXPECT_EQ(sys::dialogs().messageBox("Save the changes?", sys::mb::YesNo, "Release Setup"), 7);  // N: No
}

TEST_F(ViewModalTest, AFailureOfAHandlerReachesThePersonAsAMessage) {
  form->cmdOK.Click = [] { rt::raise(53, "cmdOK_Click", "File not found"); };
  std::string shown;
  soon([&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    for (auto* label : box->findChildren<QLabel*>()) shown += label->text().toStdString();
    QTest::keyClick(box->focusWidget(), Qt::Key_Return);
  });
  QTest::mouseClick(widget<QPushButton>(form->cmdOK), Qt::LeftButton);
  EXPECT_EQ(shown, "Run-time error '53':\n\nFile not found");
  EXPECT_TRUE(form->isShown());  // the window goes on
}

TEST_F(ViewModalTest, TheInputBoxGivesWhatWasTyped) {
  soon([] {
    QWidget* box = QApplication::activeModalWidget();
    QTest::keyClicks(box->focusWidget(), "Invoices");
    QTest::keyClick(box->focusWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(sys::dialogs().inputBox("Name:", "New", "old"), std::optional<std::string>("Invoices"));
}

TEST_F(ViewModalTest, APopupMenuChoiceReachesTheModelsMenuItem) {
  auto& mnuContext = form->add<Menu>("mnuContext");
  mnuContext.setVisible(false);
  auto& mnuOpen = form->add<Menu>("mnuOpen", &mnuContext);
  mnuOpen.setCaption("&Open");
  auto& mnuDelete = form->add<Menu>("mnuDelete", &mnuContext);
  mnuDelete.setCaption("&Delete");
  std::vector<std::string> chosen;
  mnuOpen.Click = [&] { chosen.push_back("open"); };
  mnuDelete.Click = [&] { chosen.push_back("delete"); };
  soon([] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 2);
    QAction* remove = popup->actions()[1];
    EXPECT_EQ(remove->text(), "&Delete");
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(remove).center());
  });
  form->PopupMenu(mnuContext);
  EXPECT_EQ(chosen, (std::vector<std::string>{"delete"}));
  soon([] { QApplication::activePopupWidget()->close(); });
  form->PopupMenu(mnuContext);  // dismissed: nothing chosen
  EXPECT_EQ(chosen.size(), 1u);
  // At a point of the form: the menu's top left is there.
  QPoint expected = formsqt::windowOf(*form)->mapToGlobal(QPoint(20, 10));
  soon([&] {
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup->pos(), expected);
    popup->close();
  });
  form->PopupMenu(mnuContext, 0, nullptr, 300, 150);
}

TEST_F(ViewModalTest, APopupMenusColumnBreaksStartNewColumnsAndAChoiceStillReachesTheModel) {
  auto& mnuFields = form->add<Menu>("mnuFields");
  mnuFields.setVisible(false);
  std::vector<Menu*> items;
  std::vector<std::string> chosen;
  for (const char* name : {"Amount", "Batch", "Customer", "Date", "Invoice"}) {
    Menu& item = form->add<Menu>(std::string("mnu") + name, &mnuFields);
    item.setCaption(name);
    item.Click = [&chosen, name] { chosen.push_back(name); };
    items.push_back(&item);
  }
  items[2]->setColumnBreak(true);  // Customer starts the second column, Invoice the third
  items[4]->setColumnBreak(true);
  soon([&] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // Each item's place in the pop-up, by its caption's cell.
    auto placeOf = [&](const char* caption) {
      for (QWidget* cell : popup->findChildren<QWidget*>()) {
        if (cell->accessibleName() == caption) {
          return cell->mapTo(popup, QPoint(0, 0));
        }
      }
      ADD_FAILURE() << caption << " has no cell";
      return QPoint(-1, -1);
    };
    QPoint amount = placeOf("Amount"), batch = placeOf("Batch"), customer = placeOf("Customer"),
           date = placeOf("Date"), invoice = placeOf("Invoice");
    EXPECT_EQ(batch.x(), amount.x());
    EXPECT_GT(batch.y(), amount.y());
    EXPECT_GT(customer.x(), amount.x());
    EXPECT_EQ(customer.y(), amount.y());
    EXPECT_EQ(date.x(), customer.x());
    EXPECT_GT(invoice.x(), customer.x());
    EXPECT_EQ(invoice.y(), amount.y());
    EXPECT_GT(popup->width(), popup->height());  // three short columns, not one long one
    QTest::mouseClick(popup->childAt(date + QPoint(5, 5)), Qt::LeftButton, {}, QPoint(5, 5));
  });
  form->PopupMenu(mnuFields);
  EXPECT_EQ(chosen, (std::vector<std::string>{"Date"}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // A letter an item marks with "&" chooses it, as in an ordinary menu.
  items[4]->setCaption("&Invoice");
  soon([] {
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_I);
    if (QWidget* left = QApplication::activePopupWidget()) left->close();  // not chosen: no hang
  });
  form->PopupMenu(mnuFields);
  EXPECT_EQ(chosen, (std::vector<std::string>{"Date", "Invoice"}));
}

TEST_F(ViewModalTest, ALongColumnMenuHasEveryItemOnTheScreen) {
  // 102 fields in columns of as many items as the screen's height holds at the
  // model's line height: taller than the screen at the style's own item height, and
  // with long captions, three columns wider than the screen.
  for (std::string suffix : {"", " of the accounts payable department's scanned invoice documents"}) {
    SCOPED_TRACE(suffix);
    rt::Ref<SampleForm> host = rt::make<SampleForm>();
    host->Show();
    LongMenu menu = addLongMenu(*host, 102, suffix);
    ASSERT_GT(menu.perColumn, 10);
    int chosen = 0;
    host->control<Menu>("mnuField102").Click = [&] { ++chosen; };
    soon([&] {
      auto* top = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(top, nullptr);
      QAction* fields = top->actions().value(1);
      ASSERT_NE(fields, nullptr);
      top->setActiveAction(fields);
      QTest::keyClick(top, Qt::Key_Right);  // opens the submenu
      QWidget* sub = QApplication::activePopupWidget();
      ASSERT_NE(sub, top);
      EXPECT_EQ(expectEveryItemOnScreen(*sub), 102);
      // The last item is still there to be chosen.
      for (QWidget* cell : sub->findChildren<QWidget*>()) {
        if (cell->accessibleName().startsWith("Field 102")) QTest::mouseClick(cell, Qt::LeftButton);
      }
      while (QWidget* left = QApplication::activePopupWidget()) left->close();  // never a hang
    });
    host->PopupMenu(*menu.top);
    EXPECT_EQ(chosen, 1);
    Unload(*host);
  }
}

TEST_F(ViewModalTest, TheFolderDialogIsARealDirectoryChooser) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("Released");
  QString chosen = dir.path() + "/Released";
  soon([&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
    chooser->setDirectory(chosen);
    chooser->selectFile(chosen);
    QMetaObject::invokeMethod(chooser, "accept");
  });
  FolderRequest request;
  request.title = "Select a folder";
  EXPECT_EQ(folderDialogs().browseForFolderPath(request), std::optional<std::string>(chosen.toStdString()));
  soon([] { qobject_cast<QFileDialog*>(QApplication::activeModalWidget())->reject(); });
  EXPECT_FALSE(folderDialogs().browseForFolderObject(request));
}

TEST_F(ViewModalTest, TheFolderDialogShowsEveryColumnOfItsListWhole) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("Released documents of the accounts department");
  bool looked = false;
  soon([&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    auto* list = chooser->findChild<QTreeView*>("treeView");
    ASSERT_NE(list, nullptr);
    // Column widths as the dialog's saved state may bring them from an earlier, wider
    // dialog: a wide name column, a narrow date.
    list->header()->resizeSection(0, 600);
    list->header()->resizeSection(3, 30);
    chooser->setDirectory(dir.path());
    // The folder list fills in the background: wait (bounded) for the folder's row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 5000));
    QModelIndex root = list->rootIndex();
    QCoreApplication::processEvents();
    (void)root;
    QHeaderView* header = list->header();
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      SCOPED_TRACE(list->model()->headerData(column, Qt::Horizontal).toString().toStdString());
      int left = header->sectionViewportPosition(column), width = header->sectionSize(column);
      EXPECT_GE(left, 0);
      EXPECT_LE(left + width, list->viewport()->width());  // not cut at the dialog's edge
      // The row's text with the cell's margins, as the list's delegate measures it.
      QString text = list->model()->index(0, column, root).data().toString();
      if (column > 0) {
        auto* view = static_cast<QAbstractItemView*>(list);
        EXPECT_GE(width, view->sizeHintForColumn(column)) << text.toStdString();
      }
    }
    looked = true;
    chooser->reject();
  });
  FolderRequest request;
  request.title = "Select a folder";
  EXPECT_FALSE(folderDialogs().browseForFolderPath(request));
  EXPECT_TRUE(looked);
}

TEST_F(ViewModalTest, TheScreenIsTheRealOneAndTheHourglassShowsOverEveryWindow) {
  EXPECT_EQ(screen().TwipsPerPixelX(), 15);  // 96 dots per inch
  EXPECT_EQ(screen().Width(), QApplication::primaryScreen()->geometry().width() * 15);
  screen().setMousePointer(pointer::Hourglass);
  formsqt::syncWindows();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  screen().setMousePointer(pointer::Default);
  formsqt::syncWindows();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A modal window takes the keyboard when it comes up: it is the active window and its
// focused control has the focus, also when the same dialog comes up again at once
// (a refused entry asked for again).
TEST_F(ViewModalTest, AModalWindowHasTheKeyboardEachTimeItComesUp) {
  std::vector<std::pair<QWidget*, QWidget*>> seen;  // active window, focused widget
  dialog->cmdOK.Click = [&] { dialog->Hide(); };
  dialog->Activate = [&] { dialog->txtName.SetFocus(); };
  for (int shown = 0; shown < 2; ++shown) {
    soon([&] {
      // The window system's activation comes through the event queue.
      for (int turn = 0; turn < 10 && QApplication::activeWindow() != formsqt::windowOf(*dialog); ++turn) {
        QCoreApplication::processEvents();
      }
      seen.emplace_back(QApplication::activeWindow(), QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : formsqt::windowOf(*dialog),
                      Qt::Key_Return);
    });
    dialog->Show(vbModal);
  }
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& [active, focus] : seen) {
    EXPECT_EQ(active, formsqt::windowOf(*dialog));
    EXPECT_EQ(focus, widget<QWidget>(dialog->txtName));
  }
}

// A modal window unloaded while it is the active window (a login dialog ended by its
// owner): the window hides at once and goes when Qt's loop is back, after the change of
// the active window it set off; meanwhile nothing of it reaches the unloaded form.
TEST_F(ViewModalTest, AnUnloadedActiveWindowHidesAtOnceAndGoesWhenTheLoopIsBack) {
  QPointer<QWidget> gone;
  int activations = 0;
  dialog->Activate = [&] { ++activations; };
  dialog->cmdOK.Click = [&] {
    gone = formsqt::windowOf(*dialog);
    Unload(*dialog);
    formsqt::windowOf(*form)->activateWindow();  // the next window's activation is queued
    ASSERT_FALSE(gone.isNull());
    EXPECT_FALSE(gone->isVisible());
  };
  soon([&] {
    for (int turn = 0; turn < 10 && QApplication::activeWindow() != formsqt::windowOf(*dialog); ++turn) {
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(QApplication::activeWindow(), formsqt::windowOf(*dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  dialog->Show(vbModal);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(formsqt::windowOf(*dialog), nullptr);
  for (int turn = 0; turn < 10 && !gone.isNull(); ++turn) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(QApplication::activeWindow(), formsqt::windowOf(*form));
}

TEST_F(ViewModalTest, DoEventsAndEveryWaitRunTheWindows) {
  int turns = 0;
  soon([&] { ++turns; });
  rt::DoEvents();
  EXPECT_EQ(turns, 1);
  // A pause of the pack repaints and serves the windows meanwhile.
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  soon([&] {
    ++turns;
    clock->advance(1000);
  });
  sys::clock().pause(1000);
  EXPECT_EQ(turns, 2);
}

}  // namespace
}  // namespace formsqt::test
