// QORLinks: what the grid shows. Refresh works out how many of the nine row slots
// the height holds and lays out rows, titles, columns, buttons and scroll bar;
// PaintRows shows the links of the scrolled window; the scroll bar's value is the
// index of the link in slot 0, and every change of it runs the scroll handling,
// which commits a text constant being typed and follows the selection with the
// focus. All sizes are twips.
#include <algorithm>

#include "Common/QORLinksCtl/QORLinksCtl4Strings.h"
#include "Common/QORLinksCtl/QORLinksImpl.h"
#include "Platform/Runtime/Convert.h"

namespace qorlinks {

using namespace forms::color;

void QORLinks::Refresh() {
  rt::Ref<QORLinks> keep(this);
  int32_t height = Height();
  int32_t available = m_bVisibleTitle ? height - lblLinkCaption.Height() - 50 : height;
  // The pitch of the rows as they stand: 300 as designed, 318 once laid out here.
  int32_t pitch = txtIndexData[1].Top() - txtIndexData[0].Top();
  m_nVisibleRows = toInt16(std::clamp(available / pitch, 1, static_cast<int32_t>(kRowSlots)));
  vsbIndex.setLargeChange(m_nVisibleRows);  // a page of the scroll bar is a window of rows

  lblLinkCaption.setVisible(m_bVisibleTitle);
  lblLinkText.setVisible(m_bVisibleTitle);
  int32_t rowTop = m_bVisibleTitle ? lblLinkCaption.Top() + lblLinkCaption.Height() + 50 : 0;
  int16_t alignment = m_bAutoCaptionSeq ? 2 : 0;  // centred numbers, captions left
  txtSequence[0].setTop(rowTop);
  txtIndexData[0].setTop(rowTop);
  cmdMenu[0].setTop(rowTop);
  vsbIndex.setTop(rowTop);
  txtSequence[0].setAlignment(alignment);
  for (int16_t i = 1; i <= m_nVisibleRows && i < kRowSlots; ++i) {
    int32_t t = txtSequence[i - 1].Top() + txtSequence[i - 1].Height() + 30;
    txtSequence[i].setTop(t);
    txtIndexData[i].setTop(t);
    cmdMenu[i].setTop(t);
    txtSequence[i].setAlignment(alignment);
  }

  PaintRows(0);
  if (designMode()) vsbIndex.setVisible(true);

  if (m_bVisibleButtons) {
    mnuDelete.setVisible(m_bVisibleButtonDelete);
    mnuUnlink.setVisible(!m_bVisibleButtonDelete);
    cmdAddIndex.setVisible(m_bVisibleButtonAdd);
    RepaintCaption(cmdAddIndex);
    cmdDeleteIndex.setVisible(m_bVisibleButtonDelete);
    RepaintCaption(cmdDeleteIndex);
    cmdDeleteAllIndex.setVisible(m_bVisibleButtonDeleteAll);
    RepaintCaption(cmdDeleteAllIndex);
    cmdUp.setVisible(m_bVisibleButtonMove);
    cmdDown.setVisible(m_bVisibleButtonMove);
    LblMove.setVisible(m_bVisibleButtonMove);
  } else {
    mnuUnlink.setVisible(true);
    mnuDelete.setVisible(false);
    for (forms::CommandButton* b : {&cmdAddIndex, &cmdDeleteIndex, &cmdDeleteAllIndex}) {
      b->setVisible(false);
      RepaintCaption(*b);
    }
    cmdUp.setVisible(false);
    cmdDown.setVisible(false);
    LblMove.setVisible(false);
  }
  LayoutColumns();
  UpdateMoveButtons();
  UpdateDeleteButton();
  UpdateDeleteAllButton();
}

void QORLinks::LayoutColumns() {
  int32_t minWidth = (m_bVisibleCaptionColumn ? lblLinkCaption.Width() + 50 : 50) + (m_bVisibleButtons ? 1800 : 0);
  if (Width() < minWidth) setWidth(minWidth);  // the resize runs Refresh again
  int32_t rowHeight = txtIndexData[0].Height();
  int32_t minHeight = m_bVisibleTitle ? lblLinkCaption.Height() + 50 + rowHeight + 50 : rowHeight + 50;
  if (Height() < minHeight) setHeight(minHeight);

  int32_t captionPart = m_bVisibleCaptionColumn ? m_nLinkCaptionWidth + 50 : 0;
  int32_t buttonPart = m_bVisibleButtons ? cmdAddIndex.Width() + 50 : 0;
  int32_t textWidth = Width() - (captionPart + 50 + vsbIndex.Width() + 50 + buttonPart);
  m_nLinkTextWidth = toInt16(std::max(textWidth, 0));

  for (int16_t i = 0; i < m_nVisibleRows; ++i) {
    forms::TextBox& seq = txtSequence[i];
    forms::TextBox& data = txtIndexData[i];
    seq.setWidth(m_nLinkCaptionWidth);
    data.setLeft(m_bVisibleCaptionColumn ? seq.Left() + seq.Width() + 50 : lblLinkCaption.Left());
    data.setWidth(m_nLinkTextWidth);
    cmdMenu[i].setLeft(data.Left() + data.Width() - cmdMenu[i].Width());
  }
  lblLinkText.setLeft(txtIndexData[0].Left());
  lblLinkCaption.setLeft(txtSequence[0].Left());
  int32_t last = std::max<int32_t>(m_nVisibleRows - 1, 0);
  vsbIndex.setHeight(txtIndexData[toInt16(last)].Top() - txtIndexData[0].Top() + txtIndexData[0].Height());
  vsbIndex.setLeft(txtIndexData[0].Left() + txtIndexData[0].Width());
  int32_t buttonsLeft = vsbIndex.Left() + vsbIndex.Width() + 60;
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{&cmdAddIndex, &cmdDeleteIndex, &cmdDeleteAllIndex, &cmdUp, &cmdDown}) {
    c->setLeft(buttonsLeft);
  }
  LblMove.setLeft(cmdUp.Left() + cmdUp.Width() + 60);
  lblLinkCaption.setWidth(m_bVisibleCaptionColumn ? m_nLinkCaptionWidth : 0);
  lblLinkText.setWidth(m_nLinkTextWidth);
}

void QORLinks::PaintRows(int32_t top) {
  rt::Ref<QORLinks> keep(this);
  {
    // The focus moved off a slot emptied here selects nothing (see DisablingSlots).
    DisablingSlots quiet(m_nDisablingSlots);
    for (int16_t i = 0; i < m_nVisibleRows; ++i) {
      int32_t k = top + i;
      forms::TextBox& seq = txtSequence[i];
      forms::TextBox& data = txtIndexData[i];
      if (k >= m_nLinkCount) {
        // An empty slot: "(none)" in grey and disabled where it is shown at all.
        bool shown = designMode() || m_bFillToMaxRows;
        seq.setVisible(shown && m_bVisibleCaptionColumn);
        seq.setText(m_strNone);
        seq.setForeColor(ButtonShadow);
        seq.font().Bold = false;
        seq.setEnabled(!shown && m_bEnabled);
        seq.setBackColor(ButtonFace);
        data.setVisible(shown);
        data.setText(m_strNone);
        data.setForeColor(ButtonShadow);
        data.font().Bold = false;
        data.setEnabled(!shown && m_bEnabled);
        data.setBackColor(White);
        SizeMenuButton(i, false);
        continue;
      }
      qorlib::_QORLink& link = linkAt(k);
      seq.setVisible(m_bVisibleCaptionColumn);
      seq.setText(link.get_Caption());
      seq.setEnabled(m_bEnabled);
      seq.setForeColor(ButtonText);
      seq.setBackColor(ButtonFace);
      data.setVisible(true);
      data.setForeColor(ButtonText);
      data.setBackColor(White);
      SizeMenuButton(i, false);
      switch (link.get_SourceType()) {
        case orvane::VRK_REL_UNDEFINED_LINK:
          data.font().Bold = false;
          data.setText("");
          break;
        case orvane::VRK_REL_INDEXFIELD:
          data.font().Bold = true;
          data.setText(link.get_Source());
          break;
        case orvane::VRK_REL_TEXTCONSTANT:
          data.font().Bold = false;
          data.setText(data.Locked() ? QuoteTextConstant(link.get_Source()) : link.get_Source());
          break;
        case orvane::VRK_REL_VARIABLE:
          data.font().Bold = true;
          data.setText("{" + link.get_Source() + "}");
          break;
        case orvane::VRK_REL_BATCHFIELD:
          data.font().Bold = true;
          data.setText("{$" + link.get_Source() + "}");
          break;
        case orvane::VRK_REL_DOCUMENTID:
          data.font().Bold = true;
          data.setText(strings().load(3727));
          break;
        default:
          break;
      }
      data.setEnabled(m_bEnabled);
      data.Refresh();
    }
  }
  UpdateDeleteButton();
  UpdateDeleteAllButton();
  UpdateMoveButtons();
  UpdateScrollBar(top);
  for (int16_t i = m_nVisibleRows; i < kRowSlots; ++i) {
    txtSequence[i].setVisible(false);
    txtIndexData[i].setVisible(false);
    cmdMenu[i].setVisible(false);
  }
}

void QORLinks::UpdateScrollBar(int32_t top) {
  int32_t n = m_nLinkCount - m_nVisibleRows;
  if (n > 0) {
    vsbIndex.setVisible(true);
    // A top beyond the old maximum needs the new one first; the value stays in range.
    if (top > vsbIndex.Max()) vsbIndex.setMax(n);
    vsbIndex.setValue(top);
    vsbIndex.setMax(n);
  } else {
    vsbIndex.setVisible(false);
    vsbIndex.setValue(0);
    vsbIndex.setMax(0);
  }
}

void QORLinks::vsbIndex_Change() {
  rt::Ref<QORLinks> keep(this);
  vsbIndex.setLargeChange(m_nVisibleRows);
  if (!bScrolling) {
    try {
      bScrolling = true;
      // A text constant being typed lands in the link its slot showed before the scroll.
      for (int16_t i = 0; i < m_nVisibleRows; ++i) {
        if (txtIndexData[i].Locked()) continue;
        int32_t newTop = vsbIndex.Value();
        vsbIndex.setValue(nLastTop);
        txtIndexData_LostFocus(i);
        vsbIndex.setValue(newTop);
      }
      int32_t position = vsbIndex.Value();
      PaintRows(position);
      if (m_nLinkSelected >= position && m_nLinkSelected - position < m_nVisibleRows) {
        FocusRow(m_nLinkSelected - position);
        m_bSelectedRowShown = true;
      } else {
        parkFocus();
      }
      UpdateDeleteButton();
      UpdateMoveButtons();
      nLastTop = toInt16(vsbIndex.Value());
      bScrolling = false;
    } catch (const rt::Error& e) {
      bScrolling = false;
      RaiseError(e.number(), e.description(), e.source(), 0);
      return;
    }
  }
  rt::Variant position(toInt16(vsbIndex.Value()));
  std::vector<rt::Variant> args{rt::Variant::byRef(position)};
  raiseEvent(eventid::ScrollChange, args);
}

// The selected row is out of view: the focus waits on the picture box off screen.
void QORLinks::parkFocus() {
  picAboutBoxIcon.setLeft(-6000);
  picAboutBoxIcon.setVisible(true);
  picAboutBoxIcon.setEnabled(true);
  if (m_bEnabled) takeFocus(picAboutBoxIcon);
  m_bSelectedRowShown = false;
}

void QORLinks::EnsureVisible(int16_t iIndex) {
  rt::Ref<QORLinks> keep(this);
  if (iIndex > m_nLinkCount - 1 || iIndex < 0) raiseGrid(QOR_ERR_INVALID_INDEX, "QORLinks.EnsureVisible()");
  int32_t newTop = 0, slot = iIndex;
  if (m_nLinkCount >= m_nVisibleRows) {
    int32_t last = m_nLinkCount - m_nVisibleRows;
    if (iIndex > last) {
      newTop = last;
      slot = iIndex - last;
    } else {
      newTop = iIndex;
      slot = 0;
    }
  }
  PaintRows(newTop);
  m_nLinkSelected = iIndex;
  FocusRow(slot);
}

// Only a slot in use whose box can take the focus now (shown on a shown form and
// enabled) is focused; the others are passed over as hidden ones are.
void QORLinks::FocusRow(int32_t slot) {
  if (slot < 0 || slot >= m_nVisibleRows) return;
  forms::TextBox& box = txtIndexData[static_cast<int16_t>(slot)];
  if (!box.Visible() || !box.Enabled()) return;
  takeFocus(box);
  SelectRow(static_cast<int16_t>(slot));
}

void QORLinks::SizeMenuButton(int16_t slot, bool show) {
  forms::CommandButton& button = cmdMenu[slot];
  forms::TextBox& box = txtIndexData[slot];
  if (button.Visible() != show) box.setWidth(box.Width() + (show ? -button.Width() : button.Width()));
  button.setVisible(show);
  button.setTag("");
}

}  // namespace qorlinks
