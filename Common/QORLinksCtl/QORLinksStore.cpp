// QORLinks: the rows in a release setup's links collection (AutoSave, AutoLoad),
// the design-time properties in the host's property bag, their setters, and the
// about box.
//
// In the links collection a row is one link: its source, source type and its
// destination as the key, behind the prefix and "::" when the host gives one, so
// that one release setup can carry the links of several grids. Captions and
// custom-constant lists are not stored.
#include <set>

#include "Common/QORLIB/clsQORLibrary.h"
#include "Common/QORLinksCtl/QORLinksCtl4Strings.h"
#include "Common/QORLinksCtl/QORLinksImpl.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"

namespace qorlinks {
namespace {

std::string keyPrefix(const std::string& strPrefix) { return strPrefix.empty() ? std::string() : strPrefix + "::"; }

struct StoredLink {
  std::string source;
  int32_t sourceType;
  std::string destination;
};

std::vector<StoredLink> storedLinks(orvane::ReleaseLinks& lks) {
  std::vector<StoredLink> out;
  for (const rt::Variant& v : lks.enumerate()) {
    auto l = rt::Ref<orvane::ReleaseLink>(rt::objectAs<orvane::ReleaseLink>(v));
    if (l) out.push_back({l->get_Source(), l->get_SourceType(), l->get_Destination()});
  }
  return out;
}

// A key made only of digits: a row number of a grid with numbered rows.
bool isRowNumber(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

void QORLinks::AutoSave(orvane::ReleaseLinks* lks, const std::string& strPrefix) {
  if (!lks) rt::raise(rt::err::ObjectNotSet);
  std::string prefix = keyPrefix(strPrefix);
  // What the collection held, to put back when a write fails half way.
  std::vector<StoredLink> before = storedLinks(*lks);
  try {
    std::set<std::string> saved;
    for (int32_t i = 0; i < m_nLinkCount; ++i) {
      qorlib::_QORLink& row = linkAt(i);
      std::string key = prefix + row.get_Destination();
      try {
        lks->Remove(rt::Variant(key));
      } catch (const rt::Error&) {
      }
      lks->Add(row.get_Source(), row.get_SourceType(), key);
      saved.insert(key);
    }
    // Links of rows the grid no longer holds: every other link under the grid's own
    // prefix; without a prefix only the keys of numbered rows, since the grid
    // cannot tell other links of the setup from its own.
    for (const StoredLink& l : storedLinks(*lks)) {
      if (saved.count(l.destination)) continue;
      bool own = prefix.empty() ? m_bAutoCaptionSeq && isRowNumber(l.destination)
                                : l.destination.size() > prefix.size() && l.destination.starts_with(prefix);
      if (own) lks->Remove(rt::Variant(l.destination));
    }
  } catch (const rt::Error&) {
    try {
      lks->RemoveAll();
      for (const StoredLink& l : before) lks->Add(l.source, l.sourceType, l.destination);
    } catch (const rt::Error&) {
      // The first failure is the one the host needs to see.
    }
    throw;
  }
}

void QORLinks::AutoLoad(orvane::ReleaseLinks* lks, const std::string& strPrefix) {
  if (!lks) rt::raise(rt::err::ObjectNotSet);
  std::string prefix = keyPrefix(strPrefix);
  for (const StoredLink& l : storedLinks(*lks)) {
    if (prefix.empty()) {
      Add(l.source, l.sourceType, l.destination, l.destination);
    } else if (l.destination.size() > prefix.size() && l.destination.starts_with(prefix)) {
      std::string rest = l.destination.substr(prefix.size());
      Add(l.source, l.sourceType, rest, rest);
    }
  }
}

// ---- The property bag ----

void QORLinks::UserControl_InitProperties() {
  try {
    m_strSavedDestination = "0";
    m_strSavedSource.clear();
    m_nSavedSourceType = 0;
    m_oSavedLink.reset();
    m_bVisibleButtons = true;
    put_VisibleTitle(true);
    m_bAutoCaptionSeq = m_bFillToMaxRows = m_bVisibleCaptionColumn = true;
    m_nMaxLinks = -1;
    put_TextConstantMaxLength(kMaxText);
    m_nLinkSelected = -1;
  } catch (const rt::Error& e) {
    RaiseError(e.number(), e.description(), "QORLinks", 0);
  }
}

void QORLinks::UserControl_ReadProperties(forms::PropertyBag& bag) {
  auto read = [&bag](const char* name, const rt::Variant& dflt) { return bag.ReadProperty(name, dflt); };
  m_nLinkTextWidth = rt::CInt(read("LinkTextWidth", rt::Variant(m_nLinkTextWidth)));
  m_nLinkCaptionWidth = rt::CInt(read("LinkCaptionWidth", rt::Variant(m_nLinkCaptionWidth)));
  m_bVisibleButtons = rt::CBool(read("VisibleButtons", rt::Variant(m_bVisibleButtons)));
  m_bVisibleButtonAdd = rt::CBool(read("VisibleButtonAdd", rt::Variant(m_bVisibleButtonAdd)));
  m_bVisibleButtonDelete = rt::CBool(read("VisibleButtonDelete", rt::Variant(m_bVisibleButtonDelete)));
  m_bVisibleButtonDeleteAll = rt::CBool(read("VisibleButtonDeleteAll", rt::Variant(m_bVisibleButtonDeleteAll)));
  m_bVisibleButtonMove = rt::CBool(read("VisibleButtonMove", rt::Variant(m_bVisibleButtonMove)));
  put_LinkCaption(rt::CStr(read("LinkCaption", rt::Variant(lblLinkCaption.Caption()))));
  put_LinkText(rt::CStr(read("LinkText", rt::Variant(lblLinkText.Caption()))));
  put_VisibleTitle(rt::CBool(read("VisibleTitle", rt::Variant(m_bVisibleTitle))));
  m_bAutoCaptionSeq = rt::CBool(read("AutoCaptionSeq", rt::Variant(true)));
  m_bFillToMaxRows = rt::CBool(read("FillToMaxRows", rt::Variant(true)));
  m_bSorted = rt::CBool(read("Sorted", rt::Variant(false)));
  m_bVisibleCaptionColumn = rt::CBool(read("VisibleCaptionColumn", rt::Variant(true)));
  m_nMaxLinks = rt::CInt(read("MaxLinks", rt::Variant(int16_t{-1})));
  MenuCustom = rt::CStr(read("MenuCustom", rt::Variant(MenuCustom)));
  // A stored limit that cannot be read (no number, out of range) gives the default
  // instead of ending the load half way.
  try {
    put_TextConstantMaxLength(rt::CInt(read("TextConstantMaxLength", rt::Variant(int16_t{kMaxText}))));
  } catch (const rt::Error&) {
    put_TextConstantMaxLength(kMaxText);
  }
  put_Enabled(rt::CBool(read("Enabled", rt::Variant(true))));
}

void QORLinks::UserControl_WriteProperties(forms::PropertyBag& bag) {
  bag.WriteProperty("LinkTextWidth", rt::Variant(m_nLinkTextWidth));
  bag.WriteProperty("LinkCaptionWidth", rt::Variant(m_nLinkCaptionWidth));
  bag.WriteProperty("VisibleButtons", rt::Variant(m_bVisibleButtons));
  bag.WriteProperty("VisibleButtonAdd", rt::Variant(m_bVisibleButtonAdd));
  bag.WriteProperty("VisibleButtonDelete", rt::Variant(m_bVisibleButtonDelete));
  bag.WriteProperty("VisibleButtonDeleteAll", rt::Variant(m_bVisibleButtonDeleteAll));
  bag.WriteProperty("VisibleButtonMove", rt::Variant(m_bVisibleButtonMove));
  bag.WriteProperty("LinkCaption", rt::Variant(lblLinkCaption.Caption()));
  bag.WriteProperty("LinkText", rt::Variant(lblLinkText.Caption()));
  bag.WriteProperty("VisibleTitle", rt::Variant(m_bVisibleTitle));
  bag.WriteProperty("AutoCaptionSeq", rt::Variant(m_bAutoCaptionSeq));
  bag.WriteProperty("FillToMaxRows", rt::Variant(m_bFillToMaxRows));
  bag.WriteProperty("Enabled", rt::Variant(m_bEnabled));
  bag.WriteProperty("Sorted", rt::Variant(m_bSorted));
  bag.WriteProperty("VisibleCaptionColumn", rt::Variant(m_bVisibleCaptionColumn));
  bag.WriteProperty("MaxLinks", rt::Variant(m_nMaxLinks));
  bag.WriteProperty("MenuCustom", rt::Variant(MenuCustom));
  bag.WriteProperty("TextConstantMaxLength", rt::Variant(m_nTextConstantMaxLength));
}

// ---- Setters of the design-time properties ----

// A flag that changes the look: stored, told to the host, shown at once.
void QORLinks::setLookFlag(bool& member, const char* name, bool value) {
  member = value;
  PropertyChanged(name);
  Refresh();
}

void QORLinks::put_VisibleButtons(bool value) { setLookFlag(m_bVisibleButtons, "VisibleButtons", value); }
void QORLinks::put_VisibleButtonAdd(bool value) { setLookFlag(m_bVisibleButtonAdd, "VisibleButtonAdd", value); }
void QORLinks::put_VisibleButtonDelete(bool value) {
  setLookFlag(m_bVisibleButtonDelete, "VisibleButtonDelete", value);
}
void QORLinks::put_VisibleButtonDeleteAll(bool value) {
  setLookFlag(m_bVisibleButtonDeleteAll, "VisibleButtonDeleteAll", value);
}
void QORLinks::put_VisibleButtonMove(bool value) { setLookFlag(m_bVisibleButtonMove, "VisibleButtonMove", value); }
void QORLinks::put_VisibleTitle(bool value) { setLookFlag(m_bVisibleTitle, "VisibleTitle", value); }
void QORLinks::put_VisibleCaptionColumn(bool value) {
  setLookFlag(m_bVisibleCaptionColumn, "VisibleCaptionColumn", value);
}

void QORLinks::put_LinkCaptionWidth(int16_t value) {
  m_nLinkCaptionWidth = value;
  PropertyChanged("LinkCaptionWidth");
  Refresh();
}

void QORLinks::put_LinkTextWidth(int16_t value) {
  int32_t old = m_nLinkTextWidth;
  m_nLinkTextWidth = value;
  PropertyChanged("LinkTextWidth");
  setWidth(Width() + value - old);  // the resize repaints
}

void QORLinks::put_LinkCaption(const std::string& value) {
  lblLinkCaption.setCaption(value);
  PropertyChanged("LinkCaption");
}

void QORLinks::put_LinkText(const std::string& value) {
  lblLinkText.setCaption(value);
  PropertyChanged("LinkText");
}

void QORLinks::put_FillToMaxRows(bool value) {
  m_bFillToMaxRows = value;
  PropertyChanged("FillToMaxRows");
}

void QORLinks::put_Sorted(bool value) {
  m_bSorted = value;
  if (value) SortLinks();
  Refresh();
  PropertyChanged("Sorted");
}

void QORLinks::put_MaxLinks(int16_t value) {
  if (value < -1) raiseGrid(QOR_ERR_INVALIDPROPERTY, "MaxLinks");
  m_nMaxLinks = value;
  PropertyChanged("MaxLinks");
}

void QORLinks::put_TextConstantMaxLength(int16_t value) {
  if (value < 0 || value > kMaxText) raiseGrid(QOR_ERR_INVALIDPROPERTY, "QORLINKS");
  m_nTextConstantMaxLength = value;
  // A text box takes 0 for "no limit"; a text constant never exceeds what a link holds.
  for (int16_t i = 0; i < kRowSlots; ++i) txtIndexData[i].setMaxLength(value == 0 ? kMaxText : value);
}

// ---- The about box ----

void QORLinks::ShowAboutBox() {
  rt::Ref<qorlib::_clsQORLibrary> library =
      rt::queryInterface<qorlib::_clsQORLibrary>(rt::GlobalObject(qorlib::kProgIdQORLibrary));
  if (!library) rt::raise(rt::err::CannotCreateObject);
  library->QORAboutBox(&picAboutBoxIcon, "QORLinksCtl4", "4", "0", "0", strings().load(3718));
}

}  // namespace qorlinks
