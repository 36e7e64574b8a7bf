// A long pop-up menu for the view's tests: "Index Fields" with a submenu of many items,
// split into columns the way the links grid splits its source menus (items per
// column: the screen's height over one 8-point line of 13 pixels plus 65 twips), and
// the check that every item of an open menu lies on its screen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <string>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/Screen.h"

namespace formsqt::test {

struct LongMenu {
  forms::Menu* top = nullptr;     // the pop-up menu
  forms::Menu* fields = nullptr;  // its "Index Fields" submenu, "Field 1" ... "Field n"
  int perColumn = 0;
};

// Items "Field 1" ... "Field n", each caption followed by `suffix`.
inline LongMenu addLongMenu(forms::Form& form, int count, const std::string& suffix = {}) {
  LongMenu m;
  m.top = &form.add<forms::Menu>("mnuLinks");
  m.top->setVisible(false);
  form.add<forms::Menu>("mnuValues", m.top).setCaption("Capture Values");
  m.fields = &form.add<forms::Menu>("mnuIndexFields", m.top);
  m.fields->setCaption("&Index Fields");
  const forms::ScreenMetrics& screen = forms::screenMetrics();
  m.perColumn = static_cast<int>(
      std::nearbyint(static_cast<double>(screen.height()) / (13.0 * screen.twipsPerPixelY() + 65)));
  for (int i = 1; i <= count; ++i) {
    auto& item = form.add<forms::Menu>("mnuField" + std::to_string(i), m.fields);
    item.setCaption("Field " + std::to_string(i) + suffix);
    item.setColumnBreak((i - 1) % m.perColumn == 0 && i > 1);
  }
  return m;
}

// Every item cell of the open menu `popup` (cells carry their caption as accessible
// name) lies wholly on the popup's screen; returns how many it checked.
inline int expectEveryItemOnScreen(QWidget& popup) {
  QRect screen = popup.screen()->geometry();
  int checked = 0;
  for (QWidget* cell : popup.findChildren<QWidget*>()) {
    if (!cell->accessibleName().startsWith("Field ")) continue;
    QRect r(cell->mapToGlobal(QPoint(0, 0)), cell->size());
    EXPECT_TRUE(screen.contains(r)) << cell->accessibleName().toStdString() << " at " << r.x() << "," << r.y()
                                    << " " << r.width() << "x" << r.height() << " is off the screen " << screen.width()
                                    << "x" << screen.height();
    EXPECT_GE(r.height(), popup.fontMetrics().height()) << "the text no longer fits its row";
    ++checked;
  }
  return checked;
}

}  // namespace formsqt::test
