// QORLinks: the user's side of the grid. Selecting a row (which takes the undo
// snapshot), typing a text constant and committing it, the keys of a row, the
// undo, the Add, Delete, Delete All, Up and Down buttons with their query events,
// and giving the focus back to where it was when the user returns with Shift+Tab.
//
// A row text box is locked while it shows its link and unlocked while a text
// constant is typed into it; only the source menu unlocks it.
#include "Common/QORLinksCtl/QORLinksCtl4Strings.h"
#include "Common/QORLinksCtl/QORLinksImpl.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/DialogService.h"

namespace qorlinks {

using forms::color::ButtonFace;
using forms::color::ButtonText;

void QORLinks::takeFocus(forms::Control& c) {
  if (c.canReceiveFocus() && !c.hasFocus()) c.SetFocus();
}

std::string QORLinks::QuoteTextConstant(const std::string& text) { return text.empty() ? text : "\"" + text + "\""; }

void QORLinks::SelectRow(int16_t slot) {
  // An empty slot has no row to select (it can hold the focus only for a moment
  // while the focus moves on from a slot being emptied).
  if (top() + slot >= m_nLinkCount) return;
  PaintRows(top());
  m_bSelectedRowShown = true;
  if (!cmdMenu[slot].Visible()) SizeMenuButton(slot, true);
  for (forms::TextBox* box : {&txtIndexData[slot], &txtSequence[slot]}) {
    box->setBackColor(forms::color::Highlight);
    box->setForeColor(forms::color::HighlightText);
  }
  m_nLinkSelected = toInt16(top() + slot);
  // The snapshot stays with its link record, wherever a sort takes the link.
  qorlib::_QORLink& link = linkAt(m_nLinkSelected);
  m_oSavedLink = rt::Ref<qorlib::_QORLink>(&link);
  m_strSavedDestination = link.get_Destination();
  m_strSavedSource = link.get_Source();
  m_nSavedSourceType = toInt16(link.get_SourceType());
  UpdateMoveButtons();
  UpdateDeleteButton();
  UpdateDeleteAllButton();
}

void QORLinks::RestoreRowLink(int16_t slot) {
  int32_t slotOfLink = slot;
  for (int32_t i = 0; i < m_nLinkCount && m_oSavedLink; ++i) {
    if (m_oLinks[static_cast<size_t>(i)] != m_oSavedLink) continue;
    m_oSavedLink->put_Destination(m_strSavedDestination);
    m_oSavedLink->put_Source(m_strSavedSource);
    m_oSavedLink->put_SourceType(m_nSavedSourceType);
    if (i - top() >= 0 && i - top() < m_nVisibleRows) slotOfLink = i - top();
    break;
  }
  txtIndexData[slot].setLocked(true);
  PaintRows(top());
  FocusRow(slotOfLink);
}

void QORLinks::txtIndexData_LostFocus(int16_t slot) {
  forms::TextBox& box = txtIndexData[slot];
  forms::TextBox& seq = txtSequence[slot];
  if (!box.Locked()) {
    int32_t k = top() + slot;
    if (k < m_nLinkCount && linkAt(k).get_SourceType() == orvane::VRK_REL_TEXTCONSTANT) {
      std::string text = rt::trim(box.Text());
      linkAt(k).put_Source(text);
      box.setText(QuoteTextConstant(text));
    }
    box.setLocked(true);
    box.setMousePointer(forms::pointer::Arrow);
    seq.setForeColor(ButtonText);
    seq.setBackColor(ButtonFace);
    box.setBackColor(forms::color::White);
    box.setForeColor(ButtonText);
    RaiseChange();
  }
  if (m_nDisablingSlots != 0) {
    // The grid is disabling the slot: its row keeps the colours it is painted with.
  } else if (box.Tag() != "BC") {
    if (cmdMenu[slot].Visible()) SizeMenuButton(slot, false);
    box.setBackColor(forms::color::WindowBackground);
    box.setForeColor(forms::color::WindowText);
    seq.setBackColor(ButtonFace);
    seq.setForeColor(ButtonText);
  } else {
    box.setTag("");
  }
  m_oLastFocus = rt::Ref<forms::Control>(&box);
}

void QORLinks::txtIndexData_KeyDown(int16_t slot, int16_t keyCode, int16_t shift) {
  namespace key = forms::key;
  forms::TextBox& box = txtIndexData[slot];
  auto nextRow = [&] {
    if (slot != m_nVisibleRows - 1 && slot < m_nLinkCount - 1) {
      txtIndexData[toInt16(slot + 1)].SetFocus();
    } else if (vsbIndex.Visible() && vsbIndex.Value() < vsbIndex.Max()) {
      vsbIndex.setValue(vsbIndex.Value() + 1);
      FocusRow(slot);
    }
  };
  if (box.Locked()) {
    switch (keyCode) {
      case key::Escape:
        RestoreRowLink(slot);
        break;
      case key::Space:
        DropRowMenu(slot);
        break;
      case key::Down:
        if (shift == forms::shift::Alt) {
          DropRowMenu(slot);
          break;
        }
        nextRow();
        break;
      case key::Right:
      case key::Tab:
      case key::Return:
        nextRow();
        break;
      case key::Up:
      case key::Left:
        if (slot != 0) {
          FocusRow(slot - 1);
        } else if (vsbIndex.Visible() && vsbIndex.Value() > vsbIndex.Min()) {
          vsbIndex.setValue(vsbIndex.Value() - 1);
          FocusRow(slot);
        }
        break;
      case key::PageUp:
        if (top() + slot != 0) {
          EnsureVisible(toInt16(std::max(0, top() + slot - m_nVisibleRows + 1)));
          FocusRow(0);
        }
        break;
      case key::PageDown:
        if (top() + slot != m_nLinkCount - 1) {
          EnsureVisible(toInt16(top() + slot));
          FocusRow(m_nLinkCount < m_nVisibleRows ? m_nLinkCount - 1 : m_nVisibleRows - 1);
        }
        break;
      default:
        break;
    }
  } else if (keyCode == key::Return) {
    linkAt(top() + slot).put_Source(rt::trim(box.Text()));
    SizeMenuButton(slot, false);
    box.setBackColor(forms::color::White);
    box.setForeColor(ButtonText);
    if (slot != m_nVisibleRows - 1 && slot < m_nLinkCount - 1) {
      txtIndexData[toInt16(slot + 1)].SetFocus();  // the loss of focus commits the row
    } else if (!vsbIndex.Visible() || vsbIndex.Value() >= vsbIndex.Max()) {
      txtIndexData_LostFocus(slot);
      SizeMenuButton(slot, true);
      FocusRow(slot);
    } else {
      vsbIndex.setValue(vsbIndex.Value() + 1);  // the scroll handling commits the row
      FocusRow(slot);
    }
  } else if (keyCode == key::Escape) {
    RestoreRowLink(slot);
  }
  // The text before the key's own effect: the key comes before its character.
  if (!box.Locked()) {
    std::vector<rt::Variant> args{rt::Variant(box.Text())};
    raiseEvent(eventid::TextChange, args);
  }
}

void QORLinks::txtIndexData_KeyPress(int16_t slot, int16_t keyAscii) {
  if (keyAscii == 26) RestoreRowLink(slot);  // Ctrl+Z
}

void QORLinks::txtSequence_GotFocus(int16_t slot) {
  if (m_nDisablingSlots != 0) return;
  if (txtIndexData[slot].Visible() && txtIndexData[slot].Text() != m_strNone) FocusRow(slot);
}

// ---- Buttons ----

void QORLinks::cmdAddIndex_Click() {
  rt::Ref<QORLinks> keep(this);
  try {
    takeFocus(cmdAddIndex);
    if (RaiseQuery(eventid::QueryAdd)) return;
    Add("", orvane::VRK_REL_UNDEFINED_LINK, std::to_string(NextSequenceNumber()), "");
    EnsureVisible(toInt16(m_nLinkCount - 1));
  } catch (const rt::Error& e) {
    constexpr int32_t vbOKOnly = 0, vbExclamation = 48;
    sys::dialogs().messageBox(e.description(), vbOKOnly | vbExclamation, strings().load(3729));
  }
}

void QORLinks::cmdDeleteIndex_Click() {
  rt::Ref<QORLinks> keep(this);
  takeFocus(cmdDeleteIndex);
  if (RaiseQuery(eventid::QueryDelete) || m_nLinkSelected < 0) return;
  RaiseBeforeChange();
  DeleteIndex(m_nLinkSelected);
  if (m_nLinkSelected == m_nLinkCount) m_nLinkSelected = toInt16(m_nLinkSelected - 1);
  if (m_nLinkCount == 0) m_nLinkSelected = -1;
  PaintRows(top());
  if (m_nLinkCount > 0 && m_nLinkSelected >= 0) FocusRow(m_nLinkSelected - top());
  RaiseChange();
}

void QORLinks::cmdDeleteAllIndex_Click() {
  rt::Ref<QORLinks> keep(this);
  takeFocus(cmdDeleteAllIndex);
  if (RaiseQuery(eventid::QueryDeleteAll)) return;
  ClearLinks();
  PaintRows(0);
}

void QORLinks::cmdMove_Click(int32_t direction) {
  rt::Ref<QORLinks> keep(this);
  if (RaiseQuery(eventid::QueryMove)) return;
  MoveLink(direction);
}

void QORLinks::SetFocusOnAddButton() {
  if (cmdAddIndex.Enabled() && cmdAddIndex.Visible()) takeFocus(cmdAddIndex);
}

// ---- Focus memory ----

// Shift+Tab into the grid returns to the element that had the focus last in it.
void QORLinks::UserControl_EnterFocus() {
  const forms::KeyState& keys = forms::keyboard();
  if (!keys.isDown(forms::key::Tab) || !keys.isDown(forms::key::Shift) || !m_oLastFocus) return;
  rt::Ref<forms::Control> last = m_oLastFocus;
  if (last->canReceiveFocus()) last->SetFocus();
}

}  // namespace qorlinks
