// QORLinks: the rows (one link record and one custom-constant list each), and the
// operations on them: add with its tests, delete, move, remove all, sort, access
// to the records, and the error texts.
//
// Deleting and moving copy field values between the records of neighbouring rows,
// so a record handed out by Link stays at its index; sorting moves the records.
#include "Common/QORLinksCtl/QORLinksCtl4Strings.h"
#include "Common/QORLinksCtl/QORLinksImpl.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Text.h"

namespace qorlinks {

std::string QORLinks::GetErrorText(int32_t code) {
  int32_t id = 0;
  switch (code) {
    case QOR_ERR_NO_CAPTION: id = 3719; break;
    case QOR_ERR_INVALID_CUSTOM_MENU_VALUE: id = 3732; break;
    case QOR_ERR_INVALID_INDEX: id = 3721; break;
    case QOR_ERR_MAXIMUM_LINKS_REACHED: id = 3717; break;
    case QOR_ERR_DUPLICATE_DESTINATION: id = 3728; break;
    case QOR_ERR_DESTINATION_TOO_LONG: id = 3742; break;
    case QOR_ERR_INVALID_SOURCETYPE: id = 3741; break;
    case QOR_ERR_SOURCE_TOO_LONG: id = 3743; break;
    case QOR_ERR_INVALIDPROPERTY: id = 3740; break;
    default: return "Unknown error code";
  }
  return strings().load(id);
}

void QORLinks::raiseGrid(int32_t code, const std::string& source) { rt::raise(code, source, GetErrorText(code)); }

// Both lists get the indexes 0 to upper and keep what they held there.
void QORLinks::ResizeLinkArray(int32_t upper) {
  m_oLinks.resize(static_cast<size_t>(upper) + 1);
  m_strCustomMenus.resize(static_cast<size_t>(upper) + 1);
}

int16_t QORLinks::NextSequenceNumber() const { return toInt16(m_nLinkCount + 1); }

qorlib::_QORLink& QORLinks::linkAt(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(m_oLinks.size()) || !m_oLinks[static_cast<size_t>(index)]) {
    rt::raise(rt::err::SubscriptOutOfRange);
  }
  return *m_oLinks[static_cast<size_t>(index)];
}

bool QORLinks::DestinationExists(const std::string& strDest) const {
  std::string wanted = rt::ucase(rt::trim(strDest));
  for (int32_t i = 0; i < m_nLinkCount; ++i) {
    if (rt::ucase(rt::trim(linkAt(i).get_Destination())) == wanted) return true;
  }
  return false;
}

void QORLinks::Add(const std::string& strSource, int32_t eType, const std::string& strDest,
                   const std::string& strCaption) {
  rt::Ref<QORLinks> keep(this);
  if (m_nMaxLinks != -1 && m_nLinkCount >= m_nMaxLinks) raiseGrid(QOR_ERR_MAXIMUM_LINKS_REACHED, "QORLinks.Add()");
  int16_t nSelected = m_nLinkSelected;
  RaiseBeforeChange();
  std::string dest = strDest, caption = strCaption;
  if (!m_bAutoCaptionSeq && rt::trim(strCaption).empty()) raiseGrid(QOR_ERR_NO_CAPTION, "QORLinks.Add()");
  if (m_bAutoCaptionSeq) caption = dest = std::to_string(NextSequenceNumber());
  if (DestinationExists(dest)) raiseGrid(QOR_ERR_DUPLICATE_DESTINATION, "QORLinks.RaiseIfDuplicateDestination()");
  if (rt::len(strSource) > kMaxText) raiseGrid(QOR_ERR_SOURCE_TOO_LONG, "QORLinks.Add");
  if (rt::len(dest) > kMaxText) raiseGrid(QOR_ERR_DESTINATION_TOO_LONG, "QORLinks.Add");
  if (eType < orvane::VRK_REL_UNDEFINED_LINK || eType > orvane::VRK_REL_DOCUMENTID) {
    raiseGrid(QOR_ERR_INVALID_SOURCETYPE, "QORLinks.Add");
  }

  rt::Ref<qorlib::_QORLink> link = rt::CreateObjectAs<qorlib::_QORLink>(qorlib::kProgIdQORLink);
  ResizeLinkArray(m_nLinkCount);
  m_nLinkCount = toInt16(m_nLinkCount + 1);
  size_t last = static_cast<size_t>(m_nLinkCount - 1);
  m_oLinks[last] = link;
  // A new row has no custom constants, whatever an emptied grid left at its index.
  m_strCustomMenus[last].clear();
  link->put_Destination(dest);
  link->put_Source(strSource);
  link->put_SourceType(eType);
  link->put_Caption(caption);

  // A text constant being typed into the selected row is committed through the
  // row's own slot, which is where the scroll position shows it.
  if (nSelected != -1) {
    int32_t slot = nSelected - top();
    if (slot >= 0 && slot < m_nVisibleRows) txtIndexData_LostFocus(static_cast<int16_t>(slot));
  }
  if (m_nLinkCount == 1) m_nLinkSelected = 0;
  PaintRows(top());
  if (m_bSorted) SortLinks();
  UpdateAddButton();
  RaiseChange();
}

// The Add button is usable exactly while the grid is enabled and below its limit.
void QORLinks::UpdateAddButton() {
  cmdAddIndex.setEnabled(m_bEnabled && (m_nMaxLinks == -1 || m_nLinkCount < m_nMaxLinks));
  RepaintCaption(cmdAddIndex);
}

void QORLinks::Delete() {
  DeleteIndex(m_nLinkSelected);
  m_nLinkSelected = -1;
  PaintRows(top());
  // Nothing is selected now: a row slot that kept (or was given) the focus gives it
  // up, so that the row the person clicks next is selected by that click.
  for (int16_t i = 0; i < m_nVisibleRows; ++i) {
    if (txtIndexData[i].hasFocus() || txtSequence[i].hasFocus()) {
      parkFocus();
      break;
    }
  }
}

void QORLinks::DeleteIndex(int16_t index) {
  // Callers pass the selection; an index that names no row is refused as -1 is.
  if (index < 0 || index >= m_nLinkCount) raiseGrid(QOR_ERR_INVALID_INDEX, "QORLinks.DeleteIndex");
  if (index != m_nLinkCount - 1 && m_nLinkCount != 1) {
    for (int32_t i = index; i <= m_nLinkCount - 2; ++i) {
      qorlib::_QORLink& to = linkAt(i);
      qorlib::_QORLink& from = linkAt(i + 1);
      to.put_Destination(m_bAutoCaptionSeq ? std::to_string(i + 1) : from.get_Destination());
      to.put_Source(from.get_Source());
      to.put_SourceType(from.get_SourceType());
      to.put_Caption(m_bAutoCaptionSeq ? std::to_string(i + 1) : from.get_Caption());
      m_strCustomMenus[static_cast<size_t>(i)] = m_strCustomMenus[static_cast<size_t>(i) + 1];
    }
  }
  m_nLinkCount = toInt16(m_nLinkCount - 1);
  ResizeLinkArray(m_nLinkCount == 0 ? 0 : m_nLinkCount - 1);
  UpdateAddButton();
}

void QORLinks::MoveLink(int32_t direction) {
  rt::Ref<QORLinks> keep(this);
  RaiseBeforeChange();
  int32_t s = m_nLinkSelected, t = top();
  if (s < 0 || s >= m_nLinkCount) rt::raise(rt::err::SubscriptOutOfRange);
  auto exchange = [this](int32_t a, int32_t b) {
    qorlib::_QORLink& x = linkAt(a);
    qorlib::_QORLink& y = linkAt(b);
    std::string source = x.get_Source(), destination = x.get_Destination(), caption = x.get_Caption();
    int32_t type = x.get_SourceType();
    x.put_Source(y.get_Source());
    x.put_SourceType(y.get_SourceType());
    x.put_Destination(y.get_Destination());
    y.put_Source(source);
    y.put_SourceType(type);
    y.put_Destination(destination);
    // Numbered captions stay with the positions while the destinations travel.
    if (!m_bAutoCaptionSeq) {
      x.put_Caption(y.get_Caption());
      y.put_Caption(caption);
    }
    std::swap(m_strCustomMenus[static_cast<size_t>(a)], m_strCustomMenus[static_cast<size_t>(b)]);
  };
  if (direction == +1 && s > 0) {
    exchange(s, s - 1);
    if (s == t) vsbIndex.setValue(t - 1);
    m_nLinkSelected = toInt16(s - 1);
    PaintRows(top());
    FocusRow(m_nLinkSelected - top());
  } else if (direction == -1 && s < m_nLinkCount - 1) {
    exchange(s, s + 1);
    if (s == t + m_nVisibleRows - 1) vsbIndex.setValue(t + 1);
    m_nLinkSelected = toInt16(s + 1);
    PaintRows(top());
    FocusRow(m_nLinkSelected - top());
  }
  UpdateMoveButtons();
  RaiseChange();
}

void QORLinks::RemoveAll() {
  ResizeLinkArray(0);
  m_nLinkCount = 0;
  m_nLinkSelected = -1;
  m_bSelectedRowShown = false;
  UpdateAddButton();
  Refresh();
}

void QORLinks::ClearLinks() {
  RaiseBeforeChange();
  m_nLinkCount = 0;
  m_nLinkSelected = -1;
  ResizeLinkArray(0);
  UpdateAddButton();
  RaiseChange();
}

namespace {

// Numeric captions sort by value ahead of words: 16 digits with leading zeros.
std::string sortKey(const std::string& caption) {
  rt::Variant v(caption);
  if (!rt::trim(caption).empty() && rt::isNumeric(v)) return rt::Format(rt::Variant(rt::CDbl(v)), "0000000000000000");
  return caption;
}

}  // namespace

void QORLinks::SortLinks() {
  if (m_nLinkCount < 2) return;
  lstSortYes.Clear();
  for (int32_t i = 0; i < m_nLinkCount; ++i) {
    lstSortYes.AddItem(sortKey(linkAt(i).get_Caption()) + "|" + linkAt(i).get_Caption());
    lstSortYes.setItemData(lstSortYes.NewIndex(), i);
  }
  // ReorderLinks: row k becomes the old row named by item k, record and list together.
  std::vector<rt::Ref<qorlib::_QORLink>> links(m_oLinks);
  std::vector<std::string> menus(m_strCustomMenus);
  for (int32_t k = 0; k < m_nLinkCount; ++k) {
    size_t from = static_cast<size_t>(lstSortYes.ItemData(k));
    m_oLinks[static_cast<size_t>(k)] = links[from];
    m_strCustomMenus[static_cast<size_t>(k)] = menus[from];
  }
  PaintRows(top());
}

void QORLinks::put_AutoCaptionSeq(bool value) {
  m_bAutoCaptionSeq = value;
  if (value) {
    for (int32_t i = 0; i < m_nLinkCount; ++i) {
      linkAt(i).put_Caption(std::to_string(i + 1));
      linkAt(i).put_Destination(std::to_string(i + 1));
    }
  }
  Refresh();
  PropertyChanged("AutoCaptionSeq");
}

rt::Ref<qorlib::_QORLink> QORLinks::get_Link(int16_t nIdx) {
  if (nIdx < 0 || nIdx > m_nLinkCount - 1) raiseGrid(QOR_ERR_INVALID_INDEX, "QORLinks.Link");
  return rt::Ref<qorlib::_QORLink>(&linkAt(nIdx));
}

}  // namespace qorlinks
