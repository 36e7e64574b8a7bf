// QORLinks: the source menu of a row. Init fills its index-field, batch-field and
// capture-value submenus from the release setup; the drop-down button (or Space,
// Alt+Down) pops it up under the row; the chosen entry sets the pending choice,
// which is then applied to the row's link with its events.
//
// A custom-constant list is one text whose first character separates the
// constants; each is shown as a caption ("&" marks its access key) and stored
// without the ampersands.
#include <cmath>

#include "Common/QORLinksCtl/QORLinksCtl4Strings.h"
#include "Common/QORLinksCtl/QORLinksImpl.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Text.h"

namespace qorlinks {
namespace {

using forms::ControlArray;
using forms::Menu;

// Loaded items of a menu array, element 0 included.
int32_t loadedCount(const ControlArray<Menu>& items) { return items.Count(); }

void unloadAbove0(ControlArray<Menu>& items) {
  for (int16_t i : items.indexes()) {
    if (i > 0) items.Unload(i);
  }
}

// Rounds to the nearest whole number, halves to even, as the runtime does.
int32_t roundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The height in twips of one line of text in a font, as the screen draws it.
int32_t textHeight(const forms::Font& font) {
  int32_t pixels = roundEven(font.Size * 4.0 / 3.0 * 1.2);
  return pixels * forms::screenMetrics().twipsPerPixelY();
}

}  // namespace

void QORLinks::createMenus() {
  mnuLinks.setVisible(false);  // a pop-up menu only, never in a menu bar
  mnuCurrLink.setVisible(false);
  mnuCurrLink.setEnabled(false);
  mnuSep.setCaption("-");
  mnuDocumentID.setVisible(false);
  mnuDocumentID.setEnabled(false);
  mnuCustom.setVisible(false);
  mnuSpare.setVisible(false);
  mnuSpare.setEnabled(false);

  mnuDelete.Click = [this] { guarded([this] { menuChoice(kChoiceDelete, ""); }); };
  mnuUnlink.Click = [this] {
    guarded([this] {
      menuChoice(orvane::VRK_REL_UNDEFINED_LINK, "");
      qorlib::_QORLink& link = linkAt(m_nLinkSelected);
      link.put_Source("");
      link.put_SourceType(orvane::VRK_REL_UNDEFINED_LINK);
    });
  };
  mnuTextConst.Click = [this] {
    guarded([this] {
      menuChoice(orvane::VRK_REL_TEXTCONSTANT, "");
      startTyping();
    });
  };
  mnuIFields.wire([this](Menu& m) {
    m.Click = [this, &m] { guarded([this, &m] { menuChoice(orvane::VRK_REL_INDEXFIELD, m.Caption()); }); };
  });
  mnuOCList.wire([this](Menu& m) {
    m.Click = [this, &m] { guarded([this, &m] { menuChoice(orvane::VRK_REL_VARIABLE, m.Caption()); }); };
  });
  mnuBFields.wire([this](Menu& m) {
    m.Click = [this, &m] { guarded([this, &m] { menuChoice(orvane::VRK_REL_BATCHFIELD, m.Caption()); }); };
  });
  mnuCustomItem.wire([this](Menu& m) {
    m.Click = [this, &m] {
      guarded([this, &m] {
        menuChoice(orvane::VRK_REL_TEXTCONSTANT, m.Caption());
        startTyping();
      });
    };
  });
}

void QORLinks::menuChoice(int32_t choice, const std::string& text) {
  m_lMenuChoice = choice;
  m_strMenuChoiceText = text;
}

// The selected row's text box opens for typing, holding the link's current source.
void QORLinks::startTyping() {
  forms::TextBox& box = txtIndexData[toInt16(m_nLinkSelected - top())];
  box.setForeColor(forms::color::ButtonText);
  box.setLocked(false);
  box.setText(linkAt(m_nLinkSelected).get_Source());
}

// ---- Init ----

void QORLinks::Init(orvane::ReleaseSetupData* SetupData) {
  if (!SetupData) rt::raise(rt::err::ObjectNotSet);
  FillMenus(*SetupData);
}

void QORLinks::FillMenus(orvane::ReleaseSetupData& setup) {
  // Every Init rebuilds the submenus from the setup it is given, so a setup whose
  // fields changed never keeps the sources of an earlier one.
  std::vector<std::string> values;
  for (const rt::Variant& v : setup.CaptureValueNames()->enumerate()) values.push_back(rt::CStr(v));
  if (values.empty()) values.push_back(strings().load(3722));  // the first-time placeholder
  fillMenu(mnuOCList, values);

  std::vector<std::string> batchFields;
  for (const rt::Variant& v : setup.BatchFields()->enumerate()) {
    batchFields.push_back(rt::objectAs<orvane::ReleaseBatchField>(v)->get_Name());
  }
  fillMenu(mnuBFields, batchFields);
  mnuBatchFields.setVisible(!batchFields.empty());

  std::vector<std::string> indexFields;
  for (const rt::Variant& v : setup.IndexFields()->enumerate()) {
    indexFields.push_back(rt::objectAs<orvane::ReleaseIndexField>(v)->get_Name());
  }
  fillMenu(mnuIFields, indexFields);
  mnuIndexFields.setVisible(!indexFields.empty());

  BreakLongMenus();
}

void QORLinks::fillMenu(ControlArray<Menu>& items, const std::vector<std::string>& names) {
  unloadAbove0(items);
  for (size_t i = 0; i < names.size(); ++i) {
    int16_t index = toInt16(static_cast<int32_t>(i));
    Menu& item = index == 0 ? items[0] : items.Load(index);
    item.setVisible(true);
    item.setCaption(names[i]);
  }
}

void QORLinks::BreakLongMenus() {
  int32_t perColumn = roundEven(static_cast<double>(forms::screenMetrics().height()) /
                                static_cast<double>(textHeight(font()) + 65));
  if (perColumn < 1) perColumn = 1;
  for (ControlArray<Menu>* items : {&mnuIFields, &mnuBFields, &mnuOCList, &mnuCustomItem}) {
    int32_t n = loadedCount(*items);
    int32_t columns = roundEven(static_cast<double>(n) / perColumn);
    std::vector<int16_t> loaded = items->indexes();
    for (int32_t k = 1; k <= columns; ++k) {
      size_t position = static_cast<size_t>(k) * static_cast<size_t>(perColumn);
      if (position >= loaded.size()) continue;
      Menu& item = (*items)[loaded[position]];
      item.setCaption(rt::left(item.Caption(), 79));
      item.setColumnBreak(true);
    }
  }
}

// ---- The drop-down protocol ----

void QORLinks::DropRowMenu(int16_t slot) {
  forms::CommandButton& button = cmdMenu[slot];
  forms::TextBox& box = txtIndexData[slot];
  if (!bInMenu && button.Tag() != "SKIP") {
    bInMenu = true;
    button.setTag("IP");
    try {
      takeFocus(box);
      PopupSourceMenu(box, top() + slot);
    } catch (...) {
      bInMenu = false;
      throw;
    }
    bInMenu = false;
    if (button.Tag() != "SKIP") button.setTag("");
  } else {
    button.setTag("");
    takeFocus(box);
  }
}

void QORLinks::cmdMenu_MouseDown(int16_t slot) {
  forms::CommandButton& button = cmdMenu[slot];
  if (button.Tag() == "IP") button.setTag("SKIP");
  txtIndexData[slot].setTag("BC");
}

void QORLinks::cmdMenu_LostFocus(int16_t slot) {
  if (cmdMenu[slot].Tag() == "IP") return;
  txtIndexData[slot].setTag("");
  guarded([this, slot] { txtIndexData_LostFocus(slot); });
}

void QORLinks::PopupSourceMenu(forms::TextBox& textBox, int32_t linkIndex) {
  rt::Ref<QORLinks> keep(this);
  m_lMenuChoice = kChoiceNone;
  mnuUnlink.setEnabled(linkAt(linkIndex).get_SourceType() != orvane::VRK_REL_UNDEFINED_LINK);
  int32_t x = toInt16(textBox.Left());
  int32_t y = toInt16(textBox.Top() + textBox.Height());
  const std::string& list = m_strCustomMenus[static_cast<size_t>(linkIndex)];
  if (!list.empty()) {
    PopupCustomMenu(list, x, y);
  } else {
    mnuCustom.setVisible(false);
    popupAt(x, y);
  }

  int32_t choice = m_lMenuChoice;
  if (choice != kChoiceNone) RaiseBeforeChange();
  if (choice != kChoiceDelete && choice != kChoiceNone) {
    if (ApplySourceChoice(linkIndex)) {
      // A new text constant: the row opens empty for typing.
      textBox.setText("");
      textBox.setLocked(false);
      textBox.setMousePointer(forms::pointer::Default);
      textBox.setBackColor(forms::color::WindowBackground);
      textBox.setForeColor(forms::color::ButtonText);
      textBox.font().Bold = false;
    } else {
      PaintRows(top());
      SelectRow(toInt16(linkIndex - top()));
      if (linkAt(linkIndex).get_SourceType() == orvane::VRK_REL_TEXTCONSTANT) {
        textBox.setBackColor(forms::color::White);
        textBox.setForeColor(forms::color::ButtonText);
      }
    }
  }
  if (choice == kChoiceDelete) cmdDeleteIndex_Click();
  if (choice != orvane::VRK_REL_TEXTCONSTANT && choice != kChoiceNone) RaiseChange();
}

bool QORLinks::ApplySourceChoice(int32_t linkIndex) {
  bool typing = false;
  qorlib::_QORLink& link = linkAt(linkIndex);
  forms::TextBox& box = txtIndexData[toInt16(linkIndex - top())];
  bool hasList = !m_strCustomMenus[static_cast<size_t>(linkIndex)].empty();
  const std::string& text = m_strMenuChoiceText;
  switch (m_lMenuChoice) {
    case orvane::VRK_REL_INDEXFIELD:
    case orvane::VRK_REL_VARIABLE:
    case orvane::VRK_REL_BATCHFIELD:
      link.put_Source(text);
      break;
    case orvane::VRK_REL_TEXTCONSTANT:
      if (link.get_SourceType() == orvane::VRK_REL_TEXTCONSTANT) {
        if (hasList && !text.empty()) {
          link.put_Source(StripAmpersands(text));
          box.setText(link.get_Source());
          raiseEvent(eventid::CustomConstantSelected);
        }
      } else if (!hasList) {
        link.put_Source("");
        typing = true;
      } else {
        link.put_Source(StripAmpersands(text));
        if (!text.empty()) raiseEvent(eventid::CustomConstantSelected);
      }
      break;
    default:
      break;
  }
  if (!typing) {
    box.setText(link.get_Source());
    box.setSelStart(0);
    box.setSelLength(rt::len(box.Text()));
    box.setBackColor(forms::color::White);
    box.setForeColor(forms::color::ButtonText);
  }
  link.put_SourceType(m_lMenuChoice);
  return typing;
}

void QORLinks::PopupCustomMenu(const std::string& list, int32_t x, int32_t y) {
  BuildCustomMenu(list);
  mnuCustom.setVisible(true);
  mnuCustom.setCaption(MenuCustom.empty() ? m_strCustomMenuDefault : MenuCustom);
  popupAt(x, y);
}

// Pops up the source menu (left-aligned, left button, no default entry) at x, y in
// the grid's own coordinates, which the form counts from its client area.
void QORLinks::popupAt(int32_t x, int32_t y) {
  forms::Form* f = form();
  if (!f) return;
  for (forms::Control* c = this; c && c != f; c = c->Container() ? c->Container() : c->host()->hostControl()) {
    x += c->Left();
    y += c->Top();
  }
  f->PopupMenu(mnuLinks, 0, nullptr, static_cast<float>(x), static_cast<float>(y));
}

void QORLinks::BuildCustomMenu(const std::string& list) {
  unloadAbove0(mnuCustomItem);
  std::u32string chars = rt::codePoints(list);
  if (chars.empty()) return;
  std::string separator = rt::utf8Of(chars[0]);
  std::string rest = rt::mid(list, 2);
  int16_t i = 0;
  for (bool last = false; !last;) {
    std::string item;
    int32_t p = rt::inStr(rest, separator);
    if (p > 0) {
      item = rt::left(rest, p - 1);
      rest = rt::mid(rest, p + rt::len(separator));
    } else {
      item = rest;
      last = true;
    }
    if (item.empty()) break;
    Menu& m = i == 0 ? mnuCustomItem[0] : mnuCustomItem.Load(i);
    m.setVisible(true);
    m.setCaption(item);
    ++i;
  }
}

std::string QORLinks::StripAmpersands(const std::string& text) { return rt::replace(text, "&", ""); }

void QORLinks::put_CustomPopupMenu(int16_t iIndex, const std::string& value) {
  std::string list = rt::trim(value);
  if (rt::len(list) == 1) raiseGrid(QOR_ERR_INVALID_CUSTOM_MENU_VALUE, "QORLinks.CustomPopupMenu()");
  if (iIndex < 0 || iIndex >= static_cast<int32_t>(m_strCustomMenus.size())) rt::raise(rt::err::SubscriptOutOfRange);
  m_strCustomMenus[static_cast<size_t>(iIndex)] = list;
}

std::string QORLinks::get_CustomPopupMenu(int16_t iIndex) {
  if (iIndex < 0 || iIndex >= static_cast<int32_t>(m_strCustomMenus.size())) rt::raise(rt::err::SubscriptOutOfRange);
  return m_strCustomMenus[static_cast<size_t>(iIndex)];
}

}  // namespace qorlinks
