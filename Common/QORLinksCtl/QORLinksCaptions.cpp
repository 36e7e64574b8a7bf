// QORLinks: its visible texts from the string table, the Enabled property, and the
// enabled state of the Delete, Delete All, Up and Down buttons and the "Move"
// label, which are usable only when their action makes sense.
#include "Common/QORLinksCtl/QORLinksCtl4Strings.h"
#include "Common/QORLinksCtl/QORLinksImpl.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorlinks {

void QORLinks::LoadResourceCaptions() {
  const rt::StringTable& s = strings();
  for (int16_t i = kRowSlots - 1; i >= 0; --i) cmdMenu[i].setToolTipText(s.load(3739));
  cmdDeleteAllIndex.setCaption(s.load(3705));
  cmdDeleteAllIndex.setToolTipText(s.load(3725));
  cmdAddIndex.setCaption(s.load(3703));
  cmdAddIndex.setToolTipText(s.load(3720));
  cmdDeleteIndex.setCaption(s.load(3704));
  cmdDeleteIndex.setToolTipText(s.load(3726));
  LblMove.setCaption(s.load(3706));
  lblLinkText.setCaption(s.load(3735));
  lblLinkCaption.setCaption(s.load(3734));
  mnuLinks.setCaption(s.load(3736));
  mnuCurrLink.setCaption(s.load(3723));
  mnuDelete.setCaption(s.load(3704));
  mnuUnlink.setCaption(s.load(3716));
  mnuDocumentID.setCaption(s.load(3713));
  mnuIndexFields.setCaption(s.load(3714));
  mnuIFields[0].setCaption(s.load(3730));
  mnuBatchFields.setCaption(s.load(3710));
  mnuBFields[0].setCaption(s.load(3730));
  mnuOrvaneValues.setCaption(s.load(3709));
  mnuOCList[0].setCaption(s.load(3722));
  mnuCustomItem[0].setCaption(s.load(3724));
  mnuTextConst.setCaption(s.load(3715));
  m_strNone = s.load(3707);
  mnuCustom.setCaption(s.load(3711));
}

// A caption assigned to itself, by name, so that the view draws it anew; a control
// without a caption makes it fail.
void QORLinks::RepaintCaption(forms::Control& c) { rt::setProperty(&c, "Caption", rt::getProperty(&c, "Caption")); }

void QORLinks::put_Enabled(bool value) {
  rt::Ref<QORLinks> keep(this);
  // Set first, so that a row painted while the focus leaves a part being disabled
  // is painted with the new state.
  m_bEnabled = value;
  {
    // Disabling leaves the selection and the rows' colours as they were, wherever
    // the forms model moves the focus on the way.
    DisablingSlots quiet(m_nDisablingSlots);
    for (const rt::Ref<forms::Control>& c : std::vector<rt::Ref<forms::Control>>(controls())) {
      if (dynamic_cast<forms::Menu*>(c.get())) continue;
      c->setEnabled(value);
      // Controls without a caption (text boxes, scroll bar, list, picture) are passed over.
      try {
        RepaintCaption(*c);
      } catch (const rt::Error&) {
      }
    }
    if (value) {
      UpdateDeleteButton();
      UpdateDeleteAllButton();
      UpdateMoveButtons();
    }
    setEnabled(value);
  }
  UpdateAddButton();
  if (m_bEnabled) Refresh();
  PropertyChanged("Enabled");
}

void QORLinks::UpdateDeleteButton() {
  cmdDeleteIndex.setEnabled(m_nLinkSelected != -1 && m_nLinkCount > 0 && m_bSelectedRowShown && m_bEnabled);
  RepaintCaption(cmdDeleteIndex);
}

void QORLinks::UpdateDeleteAllButton() {
  cmdDeleteAllIndex.setEnabled(m_nLinkSelected != -1 && m_nLinkCount > 0 && m_bEnabled);
  RepaintCaption(cmdDeleteAllIndex);
}

void QORLinks::UpdateMoveButtons() {
  bool movable = m_nLinkSelected != -1 && !m_bSorted && m_bSelectedRowShown && m_bVisibleButtonMove && m_bEnabled;
  cmdUp.setEnabled(movable && m_nLinkSelected != 0);
  cmdDown.setEnabled(movable && m_nLinkSelected != m_nLinkCount - 1);
  LblMove.setEnabled(cmdUp.Enabled() || cmdDown.Enabled());
}

}  // namespace qorlinks
