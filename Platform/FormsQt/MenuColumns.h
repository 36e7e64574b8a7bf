// Menus whose items start new columns (`Menu::ColumnBreak`, the links grid's long
// source menus): Qt's menus break columns only where the screen ends, so such a menu
// shows its items as a grid of menu-item cells, one column per break.
#pragma once

#include <QMenu>

#include "Platform/Forms/Menu.h"

namespace formsqt {

// Whether an item of the menu starts a new column.
bool hasColumnBreaks(forms::Menu& menu);
// Fills `qmenu` with the menu's items in columns. Each item is a QAction (its data the
// model's item) that `qmenu` and the menus above it report through `triggered`, as
// a chosen item of an ordinary menu is.
void fillMenuInColumns(QMenu& qmenu, forms::Menu& menu);

}  // namespace formsqt
