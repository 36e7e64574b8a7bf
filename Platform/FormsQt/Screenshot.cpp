/*
 * Writes PNG pictures of forms, modal windows and open menus from inside the running application.
 * startScreenshotView comes first: it settles the mode that the other calls share and starts the
 * view whose session they need. The save functions show a form, sync it and grab it at once, while
 * the capture functions leave a hook with the session and so have to be called before the window
 * or menu opens. With --show no picture is written: saveScreenshot waits for the person to close
 * the form, and the others return at once.
 */
#include "Platform/FormsQt/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

#include "Platform/Forms/Form.h"
#include "Platform/FormsQt/FormWindow.h"
#include "Platform/FormsQt/Metrics.h"
#include "Platform/FormsQt/View.h"
#include "Platform/FormsQt/ViewServices.h"
#include "Platform/FormsQt/ViewSession.h"
#include "Platform/Runtime/Error.h"

namespace formsqt {
namespace {

// The window as a person sees it on a desktop: the offscreen platform has no window
// manager, so the frame and the caption bar (title and close box) are drawn here.
QImage framed(QWidget& window, forms::WindowFrame frame) {
  window.repaint();
  QPixmap client = window.grab();
  const int kBorderPx = frame.borderPx, kCaptionPx = frame.captionPx;
  // With a border of 3 and a caption of 18, a client of 200 by 100 gives an image of 206 by 124.
  int w = client.width() + 2 * kBorderPx;
  int h = client.height() + 2 * kBorderPx + kCaptionPx;
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QPalette pal = QApplication::palette();
  p.fillRect(image.rect(), pal.color(QPalette::Window));
  p.setPen(pal.color(QPalette::Shadow));
  // A one-pixel pen outlines one pixel beyond the given width and height, so w - 1 and h - 1 keep
  // the line inside the image.
  p.drawRect(0, 0, w - 1, h - 1);
  p.setPen(pal.color(QPalette::Light));
  p.drawRect(1, 1, w - 3, h - 3);
  if (kCaptionPx == 0) {
    p.drawPixmap(kBorderPx, kBorderPx, client);
    return image;
  }
  QRect bar(kBorderPx, kBorderPx, w - 2 * kBorderPx, kCaptionPx - 1);
  QLinearGradient g(bar.topLeft(), bar.topRight());
  g.setColorAt(0, QColor(10, 36, 106));
  g.setColorAt(1, QColor(166, 202, 240));
  p.fillRect(bar, g);
  QFont title = window.font();
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  QRect close(bar.right() - kCaptionPx + 3, bar.top() + 2, kCaptionPx - 4, kCaptionPx - 5);
  // The title's area ends three pixels left of the close box, so a long title does not run under
  // it.
  p.drawText(bar.adjusted(4, 0, -kCaptionPx, 0), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
  p.fillRect(close, pal.color(QPalette::Button));
  p.setPen(pal.color(QPalette::ButtonText));
  p.drawLine(close.topLeft() + QPoint(4, 3), close.bottomRight() - QPoint(4, 3));
  p.drawLine(close.topRight() + QPoint(-4, 3), close.bottomLeft() + QPoint(4, -3));
  p.drawPixmap(kBorderPx, kBorderPx + kCaptionPx, client);
  return image;
}

void save(const QImage& image, const std::string& name) {
  QString dir = QString::fromStdString(screenshotDir());
  // The result is not looked at here: a directory that could not be made shows up as the failed
  // write below, raised as error 75.
  QDir().mkpath(dir);
  QString path = dir + "/" + QString::fromStdString(name) + ".png";
  if (!image.save(path, "PNG")) rt::raise(75, "saveScreenshot", "Cannot write " + path.toStdString());
}

ViewSession& session() {
  ViewSession* s = ViewSession::current();
  if (!s) rt::raise(91, "saveScreenshot", "The view has not been started");
  return *s;
}

}  // namespace

namespace {
bool forPerson = false;
}  // namespace

void startScreenshotView(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--show") forPerson = true;
  }
  // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
  // when its application object is created, so it is set before the view starts.
  if (!forPerson) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  startView(argc, argv);
}

bool showingToPerson() { return forPerson; }

std::string screenshotDir() {
  const char* dir = std::getenv("QOR_SCREENSHOT_DIR");
  // A variable that is set but empty counts as unset; the default is relative to the working
  // directory.
  return dir && *dir ? dir : "screenshots";
}

void saveScreenshot(forms::Form& form, const std::string& name) {
  ViewSession& s = session();
  if (forPerson) {
    // The person looks at the window and closes it.
    if (!form.isShown()) form.Show();
    pumpUntil([&] { return !form.isShown(); });
    return;
  }
  if (!form.isShown()) form.Show();
  s.syncAll();
  QCoreApplication::processEvents();
  FormWindow* w = s.windowOf(form, true);
  // Handling events can run form code that changes the model, so this window is synced once more
  // just before it is grabbed.
  w->sync();
  save(framed(*w, forms::windowFrame(form.BorderStyle())), name);
}

void captureNextModal(const std::string& name, std::function<void(forms::Form*)> then) {
  if (forPerson) return;  // the person answers the window
  // The hook runs after this function has returned, so it holds its own copies of the name and the
  // callback.
  session().setNextModalHook([name, then](QWidget& window, forms::Form* form) {
    QCoreApplication::processEvents();
    // A modal window without a form is framed as a fixed dialog.
    save(framed(window, forms::windowFrame(form ? form->BorderStyle() : forms::borderStyle::FixedDialog)), name);
    // A given callback takes over entirely, closing the window included; the default close below
    // is then skipped.
    if (then) return then(form);
    if (form) {
      form->userClose();
      // A form may still be shown after userClose, and is then hidden outright.
      if (form->isShown()) form->Hide();
    }
  });
}

namespace {

// The action of a menu whose caption, without "&", is `caption`.
QAction* actionCaptioned(const QWidget& menu, const std::string& caption) {
  for (QAction* a : menu.actions()) {
    if (modelText(QString(a->text()).remove('&')) == caption) return a;
  }
  return nullptr;
}

// The open pop-up menus as one picture, each at its place on the screen, over
// `under` (a window's picture, placed at `underAt` on the screen) when given.
QImage openMenus(const QImage& under = {}, QPoint underAt = {}) {
  std::vector<QWidget*> menus;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMenu*>(w) && w->isVisible()) menus.push_back(w);
  }
  // Uniting with a null rectangle gives the other one, so without `under` the area is just the
  // menus' bounds. Menus of 80 by 60 at (100, 50) and (180, 70) make an image of 160 by 80, the
  // second drawn at (80, 20).
  QRect area = under.isNull() ? QRect() : QRect(underAt, under.size());
  for (QWidget* m : menus) area |= m->frameGeometry();
  QImage image(area.size(), QImage::Format_RGB32);
  image.fill(QApplication::palette().color(QPalette::Dark));
  QPainter p(&image);
  if (!under.isNull()) p.drawImage(underAt - area.topLeft(), under);
  for (QWidget* m : menus) {
    m->repaint();
    p.drawPixmap(m->frameGeometry().topLeft() - area.topLeft(), m->grab());
  }
  return image;
}

}  // namespace

void captureNextPopupMenu(const std::string& name, std::vector<std::string> open) {
  if (forPerson) return;
  session().setNextPopupHook([name, open](QWidget& menu) {
    QCoreApplication::processEvents();
    QWidget* current = &menu;
    // Each caption is looked up in the menu the one before it opened; an empty list saves the
    // first menu alone.
    for (const std::string& caption : open) {
      if (QAction* a = actionCaptioned(*current, caption); a && a->menu()) {
        // An ordinary submenu: opened as the keyboard opens it.
        static_cast<QMenu*>(current)->setActiveAction(a);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(current, &right);
        current = a->menu();
      } else {
        // An item of a column menu: a click on its cell.
        QWidget* cell = nullptr;
        // A column menu holds its cells in one widget action, so its items are not among its
        // actions; a cell is known by its accessible name, which is its caption without "&".
        for (QWidget* c : current->findChildren<QWidget*>()) {
          if (modelText(c->accessibleName()) == caption) cell = c;
        }
        if (!cell) rt::raise(5, "captureNextPopupMenu", "No submenu " + caption + " to open");
        QPointF centre = QRectF(cell->rect()).center();
        // A cell acts on the release alone, if it falls inside its bounds, so no press is sent.
        QMouseEvent release(QEvent::MouseButtonRelease, centre, cell->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &release);
        // The cell pops its submenu up itself, so the submenu is picked up as the popup now
        // active.
        current = QApplication::activePopupWidget();
      }
      QCoreApplication::processEvents();
      // Clicking an item without a submenu chooses it and hides its menus, which ends here as an
      // error.
      if (!current || !current->isVisible()) rt::raise(5, "captureNextPopupMenu", "No submenu " + caption + " to open");
    }
    save(openMenus(), name);
  });
}

void saveMenuBarDropDown(forms::Form& form, const std::string& title, const std::string& name) {
  if (forPerson) return;
  ViewSession& s = session();
  if (!form.isShown()) form.Show();
  s.syncAll();
  QCoreApplication::processEvents();
  FormWindow* w = s.windowOf(form, true);
  w->sync();
  auto* bar = w->findChild<QMenuBar*>();
  QAction* a = bar ? actionCaptioned(*bar, title) : nullptr;
  if (!a || !a->menu()) rt::raise(5, "saveMenuBarDropDown", "No menu " + title + " in the menu bar");
  bar->setActiveAction(a);
  QCoreApplication::processEvents();
  QImage window = framed(*w, forms::windowFrame(form.BorderStyle()));  // the title shown open
  // The window's picture lies where its client area is, less the frame drawn around it.
  forms::WindowFrame frame = forms::windowFrame(form.BorderStyle());
  // With a border of 3 and a caption of 18, a client area at (100, 100) puts the picture at (97,
  // 79).
  QPoint at = w->mapToGlobal(QPoint(0, 0)) - QPoint(frame.borderPx, frame.borderPx + frame.captionPx);
  QImage image = openMenus(window, at);
  // The menu is closed before the file is written, so a failed write does not leave it open.
  a->menu()->hide();
  bar->setActiveAction(nullptr);
  save(image, name);
}

}  // namespace formsqt
