/*
 * Answers the model's requests for modal forms, menus, folders and clipboard text with Qt windows.
 * Each request opens its window without blocking and then waits in one shared loop, which keeps
 * the model's events and timers running until a condition holds. A hook set on the session is
 * taken before that wait and acts on the open window in a person's place. The services are
 * installed on construction, and those they replaced come back on destruction.
 */
#include "Platform/FormsQt/ViewServices.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMenu>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/Timer.h"
#include "Platform/FormsQt/FormWindow.h"
#include "Platform/FormsQt/ViewSession.h"
#include "Platform/System/Clock.h"

namespace formsqt {

void pumpUntil(const std::function<bool()>& ended) {
  // The condition is asked again after DoEvents because the events just handled may have met it;
  // the wait then lasts no longer than the next timer allows.
  while (!ended()) {
    forms::DoEvents();
    if (ended()) break;
    sys::clock().waitFor(ended, forms::Timer::msUntilNextDue());
  }
}

// Qt gives an empty string when the clipboard holds no text, such as a picture.
std::string QtClipboard::text() const { return modelText(QGuiApplication::clipboard()->text()); }

void QtClipboard::setText(const std::string& text) { QGuiApplication::clipboard()->setText(qtText(text)); }

// The header declares metrics_, clipboard_ and dialogs_ before the previous pointers, so they are
// already built when their addresses are handed out here. Reordering those members would break
// this.
ViewServices::ViewServices(ViewSession& session)
    : session_(session),
      previousDriver_(forms::setModalDriver(this)),
      previousPopups_(forms::setPopupMenus(this)),
      previousFolders_(forms::setFolderDialogs(this)),
      previousMetrics_(forms::setScreenMetrics(&metrics_)),
      previousClipboard_(forms::setClipboard(&clipboard_)),
      previousDialogs_(&sys::dialogs()) {
  sys::setDialogs(&dialogs_);
}

ViewServices::~ViewServices() {
  forms::setModalDriver(previousDriver_);
  forms::setPopupMenus(previousPopups_);
  forms::setFolderDialogs(previousFolders_);
  forms::setScreenMetrics(previousMetrics_);
  forms::setClipboard(previousClipboard_);
  sys::setDialogs(previousDialogs_);
}

void ViewServices::runModal(forms::Form& form, const std::function<bool()>& ended) {
  // Holds a reference so that the form outlives handlers that drop theirs while it is up.
  rt::Ref<forms::Form> keep(&form);
  session_.syncAll();
  if (auto hook = session_.takeModalHook()) {
    FormWindow* w = session_.windowOf(form, true);
    QCoreApplication::processEvents();
    hook(*w, &form);
  }
  pumpUntil(ended);
  // Brings the windows in line with the ended form before the caller goes on.
  session_.syncAll();
}

forms::Menu* ViewServices::choose(forms::Form& form, forms::Menu& menu, int16_t, forms::Menu* defaultItem) {
  return popup(form, menu, defaultItem, std::nullopt);
}

forms::Menu* ViewServices::chooseAt(forms::Form& form, forms::Menu& menu, int16_t, forms::Menu* defaultItem, float x,
                                    float y) {
  FormWindow* w = session_.windowOf(form, false);
  // With no window there is nothing to map the point from, so the menu opens as choose would open
  // it.
  if (!w) return popup(form, menu, defaultItem, std::nullopt);
  QPoint local(pxX(static_cast<int32_t>(x)), pxY(static_cast<int32_t>(y)));
  return popup(form, menu, defaultItem, w->client()->mapToGlobal(local));
}

forms::Menu* ViewServices::popup(forms::Form& form, forms::Menu& menu, forms::Menu* defaultItem,
                                 std::optional<QPoint> place) {
  QMenu q;
  fillMenu(q, menu);
  // Looks at the top level only: a default item inside a submenu is not marked.
  for (QAction* a : q.actions()) {
    if (defaultItem && a->data().value<void*>() == defaultItem) q.setDefaultAction(a);
  }
  if (q.actions().isEmpty()) return nullptr;
  // Stays null when the menu is dismissed without a choice.
  forms::Menu* chosen = nullptr;
  QObject::connect(&q, &QMenu::triggered, &q, [&](QAction* a) {
    chosen = static_cast<forms::Menu*>(a->data().value<void*>());
  });
  QPoint at = place ? *place : QCursor::pos();
  if (FormWindow* w = session_.windowOf(form, false); !place && w && !w->rect().contains(w->mapFromGlobal(at))) {
    at = w->mapToGlobal(w->rect().center());  // a menu asked for by the keyboard opens on its window
  }
  q.popup(at);
  if (auto hook = session_.takePopupHook()) {
    QCoreApplication::processEvents();
    hook(q);
    q.close();
    // A hooked menu reports no choice, even if the hook triggered an item.
    return nullptr;
  }
  pumpUntil([&] { return !q.isVisible(); });
  return chosen;
}

namespace {

// The folder list shows every column whole: the size, type and date columns as wide as
// what they hold, the name column the rest (else the date is cut at the dialog's edge).
void fitFolderColumns(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>("treeView");
  if (!list) return;
  QHeaderView* header = list->header();
  // A stretched last section would ignore the resize mode set for it below.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

}  // namespace

std::optional<std::string> ViewServices::browse(const forms::FolderRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), qtText(request.title));
  // Qt's own dialog is needed: fitFolderColumns looks for its tree view, which a native dialog
  // lacks.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setDirectory(QDir::homePath());  // the request names no start folder; the person's own is nearest
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setViewMode(QFileDialog::Detail);
  fitFolderColumns(dialog);
  bool done = false;
  bool accepted = false;
  QObject::connect(&dialog, &QDialog::finished, &dialog, [&](int result) {
    done = true;
    accepted = result == QDialog::Accepted;
  });
  dialog.open();
  if (auto hook = session_.takeModalHook()) {
    QCoreApplication::processEvents();
    hook(dialog, nullptr);
    // The hook may have finished the dialog itself; otherwise it is cancelled, so the wait below
    // ends at once.
    if (!done) dialog.reject();
  }
  pumpUntil([&] { return done; });
  if (!accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return modelText(dialog.selectedFiles().front());
}

rt::Ref<rt::Object> ViewServices::browseForFolderObject(const forms::FolderRequest& request) {
  std::optional<std::string> path = browse(request);
  if (!path) return {};
  return forms::makeFolderObject(*path, true);
}

std::optional<std::string> ViewServices::browseForFolderPath(const forms::FolderRequest& request) {
  return browse(request);
}

}  // namespace formsqt
