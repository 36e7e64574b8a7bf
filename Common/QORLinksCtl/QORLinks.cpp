// QORLinks: the constituent controls as a new grid has them, its life as the host
// drives it, its late-bound members, and how its events and its own failures
// reach the host.
#include "Common/QORLinksCtl/QORLinksImpl.h"

#include "Common/QORLinksCtl/QORLinksCtl4Strings.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Convert.h"

namespace qorlinks {
namespace {

using forms::CommandButton;
using forms::ControlArray;
using forms::Menu;
using forms::TextBox;

// A control array of the nine row slots.
template <class T>
ControlArray<T>& slots(forms::ControlHost& host, const char* name) {
  // Starts at 1 because element 0 already comes with the array: the constructor indexes every slot
  // from 0 to kRowSlots - 1, and nothing else adds the first one.
  ControlArray<T>& a = host.addArray<T>(name);
  for (int16_t i = 1; i < kRowSlots; ++i) a.addElement(i);
  return a;
}

}  // namespace

// Narrows with a range check, so a value outside 16 bits raises Overflow instead of wrapping:
// 32767 passes, 32768 raises.
int16_t toInt16(int32_t value) {
  if (value < INT16_MIN || value > INT16_MAX) rt::raise(rt::err::Overflow);
  return static_cast<int16_t>(value);
}

// Members are bound in the order the class declares them, not in the order of this list. A submenu
// takes the address of its parent menu, so mnuLinks must be declared before its children, and
// mnuIndexFields, mnuBatchFields, mnuOrvaneValues and mnuCustom before the arrays that hang below
// them.
QORLinks::QORLinks()
    : txtIndexData(slots<TextBox>(*this, "txtIndexData")),
      cmdAddIndex(add<CommandButton>("cmdAddIndex")),
      cmdDeleteIndex(add<CommandButton>("cmdDeleteIndex")),
      cmdDeleteAllIndex(add<CommandButton>("cmdDeleteAllIndex")),
      txtSequence(slots<TextBox>(*this, "txtSequence")),
      cmdMenu(slots<CommandButton>(*this, "cmdMenu")),
      lblLinkCaption(add<forms::Label>("lblLinkCaption")),
      lblLinkText(add<forms::Label>("lblLinkText")),
      lstSortYes(add<forms::ListBox>("lstSortYes")),
      vsbIndex(add<forms::VScrollBar>("vsbIndex")),
      cmdUp(add<CommandButton>("cmdUp")),
      cmdDown(add<CommandButton>("cmdDown")),
      LblMove(add<forms::Label>("LblMove")),
      picAboutBoxIcon(add<forms::PictureBox>("picAboutBoxIcon")),
      mnuLinks(add<Menu>("mnuLinks")),
      mnuCurrLink(add<Menu>("mnuCurrLink", &mnuLinks)),
      mnuDelete(add<Menu>("mnuDelete", &mnuLinks)),
      mnuUnlink(add<Menu>("mnuUnlink", &mnuLinks)),
      mnuSep(add<Menu>("mnuSep", &mnuLinks)),
      mnuDocumentID(add<Menu>("mnuDocumentID", &mnuLinks)),
      mnuIndexFields(add<Menu>("mnuIndexFields", &mnuLinks)),
      mnuIFields(addArray<Menu>("mnuIFields", &mnuIndexFields)),
      mnuBatchFields(add<Menu>("mnuBatchFields", &mnuLinks)),
      mnuBFields(addArray<Menu>("mnuBFields", &mnuBatchFields)),
      mnuOrvaneValues(add<Menu>("mnuOrvaneValues", &mnuLinks)),
      mnuOCList(addArray<Menu>("mnuOCList", &mnuOrvaneValues)),
      mnuCustom(add<Menu>("mnuCustom", &mnuLinks)),
      mnuCustomItem(addArray<Menu>("mnuCustomItem", &mnuCustom)),
      mnuSpare(add<Menu>("mnuSpare", &mnuLinks)),
      mnuTextConst(add<Menu>("mnuTextConst", &mnuLinks)) {
  // The grid as it is designed: 7050 x 3255 twips.
  Move(0, 0, 7050, 3255);
  lblLinkCaption.Move(0, 0, 1620, 288);
  lblLinkText.Move(1680, 0, 3972, 288);
  for (int16_t i = 0; i < kRowSlots; ++i) {
    // Rows are 300 twips apart below the titles: slot 0 starts at 360 and slot 8 at 360 + 2400 =
    // 2760. With a height of 288 the last row ends at 3048.
    int32_t rowTop = 360 + 300 * i;
    TextBox& seq = txtSequence[i];
    seq.Move(0, rowTop, 1620, 288);
    seq.setText(std::to_string(i + 1));
    seq.setBackColor(forms::color::ButtonFace);
    seq.setForeColor(forms::color::ButtonText);
    seq.setLocked(true);
    seq.setTabStop(false);
    TextBox& data = txtIndexData[i];
    data.Move(1680, rowTop, 3990, 288);
    // Locked text boxes still take focus and keys but no typing, so what the user presses acts on
    // a row only through the KeyDown and KeyPress handlers.
    data.setLocked(true);
    // The drop-down button's picture: the symbol font's down arrow.
    CommandButton& menu = cmdMenu[i];
    // The button lies inside its text box, which spans 1680 to 5670: it starts at 5400 and ends at
    // 5652. A change to either width has to keep the two in step.
    menu.Move(5400, rowTop, 252, 288);
    menu.font().Name = "Marlett";
    menu.setCaption("6");
    menu.setVisible(false);
    menu.setTabStop(false);
  }
  // Spans exactly the nine rows: 360 + 2688 = 3048, the bottom edge of the last slot. Changing the
  // row pitch or the number of slots means changing this height too.
  vsbIndex.Move(5640, 360, 252, 2688);
  vsbIndex.setTabStop(false);
  cmdAddIndex.Move(6120, 360, 900, 312);
  cmdDeleteIndex.Move(6120, 780, 900, 312);
  // A new grid has no row to delete. UpdateDeleteButton sets the state again later, on
  // initialization and when the control gets the focus.
  cmdDeleteIndex.setEnabled(false);
  cmdDeleteAllIndex.Move(6120, 1200, 900, 312);
  // Marlett's "5" and "6" are the up and down triangles.
  for (CommandButton* b : {&cmdUp, &cmdDown}) {
    b->font().Name = "Marlett";
    b->font().Size = 12;
    b->setTabStop(false);
  }
  cmdUp.Move(6120, 1860, 270, 285);
  cmdUp.setCaption("5");
  cmdDown.Move(6120, 2130, 270, 285);
  cmdDown.setCaption("6");
  LblMove.Move(6480, 2040, 492, 252);
  LblMove.setCaption("Move");
  lstSortYes.Move(6120, 2760, 972, 255);
  // Hidden and sorted, the list box is there for the order it gives its items and not for display.
  lstSortYes.setVisible(false);
  lstSortYes.setSorted(true);
  // Parked left of the visible area: its right edge is at -6000 + 372 = -5628, so the picture is
  // loaded with the control but not seen.
  picAboutBoxIcon.Move(-6000, 2640, 372, 372);
  createMenus();
  // Wired last, so the moves and settings above run without these handlers. Wired earlier, the
  // Move at the top could start Refresh through Resize on a half-built grid.
  wireHandlers();
}

QORLinks::~QORLinks() = default;

// Connects the control's and its constituents' events to the grid's procedures. Those run through
// guarded turn an rt::Error into the grid's Error event; those called directly, such as Refresh or
// cmdAddIndex_Click, get no such translation here and must deal with their own errors or let them
// pass to whoever fired the event.
void QORLinks::wireHandlers() {
  Initialize = [this] { UserControl_Initialize(); };
  InitProperties = [this] { UserControl_InitProperties(); };
  ReadProperties = [this](forms::PropertyBag& bag) { UserControl_ReadProperties(bag); };
  WriteProperties = [this](forms::PropertyBag& bag) { UserControl_WriteProperties(bag); };
  Resize = [this] { Refresh(); };
  Show = [this] { Refresh(); };
  Terminate = [this] { UserControl_Terminate(); };
  EnterFocus = [this] { UserControl_EnterFocus(); };
  // Works as a pair with LostFocus: Delete is disabled when the focus leaves the control, and its
  // state is worked out afresh when the focus returns.
  GotFocus = [this] { guarded([this] { UpdateDeleteButton(); }); };
  LostFocus = [this] {
    cmdDeleteIndex.setEnabled(false);
    RepaintCaption(cmdDeleteIndex);
  };

  txtIndexData.wire([this](TextBox& t) {
    // The index is copied into each handler, so a handler stays tied to its own slot. It is a
    // position on the screen, from 0 to kRowSlots - 1.
    int16_t slot = t.Index();
    t.GotFocus = [this, slot] {
      // Focus that lands on a slot while m_nDisablingSlots is not zero must not select a row: it
      // did not come from the user choosing one.
      if (m_nDisablingSlots == 0) guarded([this, slot] { SelectRow(slot); });
    };
    t.LostFocus = [this, slot] { guarded([this, slot] { txtIndexData_LostFocus(slot); }); };
    t.KeyDown = [this, slot](int16_t& keyCode, int16_t shift) {
      // The key is handed on as a copy, so the procedure can act on it but cannot change or cancel
      // it for the text box. KeyPress does the same.
      int16_t k = keyCode;
      guarded([this, slot, k, shift] { txtIndexData_KeyDown(slot, k, shift); });
    };
    t.KeyPress = [this, slot](int16_t& keyAscii) {
      int16_t k = keyAscii;
      guarded([this, slot, k] { txtIndexData_KeyPress(slot, k); });
    };
  });
  txtSequence.wire([this](TextBox& t) {
    int16_t slot = t.Index();
    t.GotFocus = [this, slot] { guarded([this, slot] { txtSequence_GotFocus(slot); }); };
  });
  cmdMenu.wire([this](CommandButton& b) {
    int16_t slot = b.Index();
    b.Click = [this, slot] { guarded([this, slot] { DropRowMenu(slot); }); };
    b.MouseDown = [this, slot](int16_t, int16_t, float, float) { guarded([this, slot] { cmdMenu_MouseDown(slot); }); };
    b.LostFocus = [this, slot] { cmdMenu_LostFocus(slot); };
  });
  cmdAddIndex.Click = [this] { cmdAddIndex_Click(); };
  cmdDeleteIndex.Click = [this] { guarded([this] { cmdDeleteIndex_Click(); }); };
  cmdDeleteAllIndex.Click = [this] { guarded([this] { cmdDeleteAllIndex_Click(); }); };
  // Both buttons share one procedure and differ only in the sign, +1 for up and -1 for down. Rows
  // are numbered downwards, so the sign is not an offset to add to a row number.
  cmdUp.Click = [this] { guarded([this] { cmdMove_Click(+1); }); };
  cmdDown.Click = [this] { guarded([this] { cmdMove_Click(-1); }); };
  // Remembers which of the three command buttons had the focus last. The reference points at a
  // control of the grid itself and is dropped in UserControl_Terminate.
  cmdAddIndex.LostFocus = [this] { m_oLastFocus = rt::Ref<forms::Control>(&cmdAddIndex); };
  cmdDeleteIndex.LostFocus = [this] { m_oLastFocus = rt::Ref<forms::Control>(&cmdDeleteIndex); };
  cmdDeleteAllIndex.LostFocus = [this] { m_oLastFocus = rt::Ref<forms::Control>(&cmdDeleteAllIndex); };
  vsbIndex.Change = [this] { vsbIndex_Change(); };
}

// Creation: every siting of the control starts a grid without rows.
void QORLinks::UserControl_Initialize() {
  // The rows are emptied before the try block, so the grid has no rows even if a later step fails.
  // Such a failure skips the remaining assignments and is reported through the Error event, not
  // thrown.
  m_oLinks.clear();
  m_strCustomMenus.clear();
  m_nLinkCount = 0;
  m_bSelectedRowShown = false;
  try {
    LoadResourceCaptions();
    // The starting widths are taken from the slots as the constructor laid them out, 1620 and 3990
    // twips, so the design sizes are written down in one place only. toInt16 is needed because the
    // width properties are 16-bit.
    m_nLinkCaptionWidth = toInt16(txtSequence[0].Width());
    m_nLinkTextWidth = toInt16(txtIndexData[0].Width());
    m_bVisibleButtons = m_bVisibleButtonAdd = m_bVisibleButtonDelete = true;
    m_bVisibleButtonDeleteAll = m_bVisibleButtonMove = true;
    m_bEnabled = true;
    m_nMaxLinks = -1;
    m_nLinkSelected = -1;
    // Read after LoadResourceCaptions, so a caption loaded there for mnuCustom becomes the default
    // one.
    m_strCustomMenuDefault = mnuCustom.Caption();
    MenuCustom.clear();
    // The two updates come last so that they work from the enabled state and the empty selection
    // set above.
    UpdateDeleteButton();
    UpdateDeleteAllButton();
  } catch (const rt::Error& e) {
    RaiseError(e.number(), e.description(), "QORLinks", 0);
  }
}

void QORLinks::UserControl_Terminate() {
  m_oLastFocus.reset();
  m_oSavedLink.reset();
  m_oLinks.clear();
  m_strCustomMenus.clear();
}

// ---- Events ----

void QORLinks::raiseEvent(int32_t id, std::vector<rt::Variant>& args) {
  // A handler may release the host's last reference to the grid. This extra reference keeps the
  // object alive until the event has been delivered.
  rt::Ref<QORLinks> keep(this);
  // The sinks share one argument vector, so what one sink writes to a by-reference argument is
  // seen by the next.
  m_events.fire([&](rt::Object& sink) { sink.invoke(id, rt::InvokeKind::Method, args); });
}

void QORLinks::raiseEvent(int32_t id) {
  std::vector<rt::Variant> none;
  raiseEvent(id, none);
}

// Asks the host whether to go on, and returns true when the operation is to be cancelled. The
// answer starts as false, so without a sink, or with one that ignores the event, the operation
// proceeds. A sink that sets bCancel to true writes through the reference into cancel, and CBool
// also accepts an answer of another type.
bool QORLinks::RaiseQuery(int32_t id) {
  rt::Variant cancel(false);
  std::vector<rt::Variant> args{rt::Variant::byRef(cancel)};
  raiseEvent(id, args);
  return rt::CBool(cancel);
}

// Reports a failure as the Error event. The arguments must keep this order, since sinks read them
// by position: number, message, file, line. They go by reference, but the locals are discarded
// afterwards, so a sink's changes have no effect.
void QORLinks::RaiseError(int32_t number, const std::string& description, const std::string& sourceFile,
                          int16_t lineNo) {
  rt::Variant n(number), msg(description), file(sourceFile), line(lineNo);
  std::vector<rt::Variant> args{rt::Variant::byRef(n), rt::Variant::byRef(msg), rt::Variant::byRef(file),
                                rt::Variant::byRef(line)};
  raiseEvent(eventid::Error, args);
}

// Runs a procedure for an event handler and turns an rt::Error into the Error event, so the caller
// sees a normal return either way. Whatever the procedure changed before it failed stays changed.
// Exceptions of other types pass through. The extra reference covers the catch block as well,
// where the grid is still needed after a handler may have released it.
void QORLinks::guarded(const std::function<void()>& procedure) {
  rt::Ref<QORLinks> keep(this);
  try {
    procedure();
  } catch (const rt::Error& e) {
    RaiseError(e.number(), e.description(), "QORLinks", 0);
  }
}

// ---- Late binding ----

int32_t QORLinks::idOfName(const std::string& name) { return forms::idOfOwnMember(*this, gridMembers(), name); }

// Uses the same map as idOfName, so an identifier found by name leads to the member of that name.
rt::Variant QORLinks::invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  return forms::invokeOwnMember(*this, gridMembers(), id, kind, args);
}

const rt::DispatchMap<QORLinks>& QORLinks::gridMembers() {
  using V = std::vector<rt::Variant>;
  using rt::arg;
  using rt::Variant;
  // Built once, on the first call, and shared by all grids. Its entries therefore receive the
  // object as a parameter and must not capture one.
  static const rt::DispatchMap<QORLinks> map = [] {
    rt::DispatchMap<QORLinks> m;
    namespace d = dispid;
    // Properties of one plain value each.
    auto flag = [&m](const char* name, int32_t id, bool (QORLinks::*get)(), void (QORLinks::*put)(bool)) {
      // The member pointers are captured by value because the entries outlive this builder; the
      // map is captured by reference only for use while it is being filled. The value is converted
      // before the setter is called, so one that CBool rejects leaves the property untouched.
      m.property(
          name, id, [get](QORLinks& o, V&) { return Variant((o.*get)()); },
          [put](QORLinks& o, V&, const Variant& v) { (o.*put)(rt::CBool(v)); });
    };
    auto number = [&m](const char* name, int32_t id, int16_t (QORLinks::*get)(), void (QORLinks::*put)(int16_t)) {
      m.property(
          name, id, [get](QORLinks& o, V&) { return Variant((o.*get)()); },
          [put](QORLinks& o, V&, const Variant& v) { (o.*put)(rt::CInt(v)); });
    };
    auto text = [&m](const char* name, int32_t id, std::string (QORLinks::*get)(),
                     void (QORLinks::*put)(const std::string&)) {
      m.property(
          name, id, [get](QORLinks& o, V&) { return Variant((o.*get)()); },
          [put](QORLinks& o, V&, const Variant& v) { (o.*put)(rt::CStr(v)); });
    };
    auto action = [&m](const char* name, int32_t id, void (QORLinks::*fn)()) {
      m.method(name, id, [fn](QORLinks& o, V&) {
        (o.*fn)();
        // The grid's method returns nothing, so the late-bound caller gets an empty Variant.
        return Variant();
      });
    };
    m.property(
        "m_oSetupData", d::m_oSetupData, [](QORLinks& o, V&) { return Variant(o.m_oSetupData); },
        [](QORLinks& o, V&, const Variant& v) {
          // Sets the member directly. The stored reference keeps the host's object alive until
          // another is assigned or the grid is destroyed.
          o.m_oSetupData = rt::Ref<orvane::ReleaseSetupData>(rt::objectAs<orvane::ReleaseSetupData>(v));
        });
    text("MenuCustom", d::MenuCustom, &QORLinks::get_MenuCustom, &QORLinks::put_MenuCustom);
    flag("AutoCaptionSeq", d::AutoCaptionSeq, &QORLinks::get_AutoCaptionSeq, &QORLinks::put_AutoCaptionSeq);
    flag("VisibleButtons", d::VisibleButtons, &QORLinks::get_VisibleButtons, &QORLinks::put_VisibleButtons);
    // Arguments are taken by position: source, type, destination, caption. The call is not wrapped
    // in guarded, so an error such as a duplicate destination goes to the late-bound caller and
    // not to the Error event.
    m.method("Add", d::Add, [](QORLinks& o, V& a) {
      o.Add(rt::CStr(arg(a, 0)), rt::CLng(arg(a, 1)), rt::CStr(arg(a, 2)), rt::CStr(arg(a, 3)));
      return Variant();
    });
    action("Delete", d::Delete, &QORLinks::Delete);
    action("MoveUp", d::MoveUp, &QORLinks::MoveUp);
    action("MoveDown", d::MoveDown, &QORLinks::MoveDown);
    m.method("Init", d::Init, [](QORLinks& o, V& a) {
      o.Init(rt::objectAs<orvane::ReleaseSetupData>(arg(a, 0)));
      return Variant();
    });
    flag("Enabled", d::Enabled, &QORLinks::get_Enabled, &QORLinks::put_Enabled);
    action("RestoreDefaults", d::RestoreDefaults, &QORLinks::RestoreDefaults);
    number("LinkCaptionWidth", d::LinkCaptionWidth, &QORLinks::get_LinkCaptionWidth,
           &QORLinks::put_LinkCaptionWidth);
    number("LinkTextWidth", d::LinkTextWidth, &QORLinks::get_LinkTextWidth, &QORLinks::put_LinkTextWidth);
    // Registered with a getter only, as are LinkCount and LinkSelected: a host changes rows and
    // selection through other members.
    m.property("Link", d::Link,
               [](QORLinks& o, V& a) { return Variant(o.get_Link(rt::CInt(arg(a, 0)))); });
    m.method("Refresh", d::Refresh, [](QORLinks& o, V&) {
      o.Refresh();
      return Variant();
    });
    m.property("LinkCount", d::LinkCount, [](QORLinks& o, V&) { return Variant(o.m_nLinkCount); });
    action("RemoveAll", d::RemoveAll, &QORLinks::RemoveAll);
    m.method("EnsureVisible", d::EnsureVisible, [](QORLinks& o, V& a) {
      o.EnsureVisible(rt::CInt(arg(a, 0)));
      return Variant();
    });
    action("SetFocusOnAddButton", d::SetFocusOnAddButton, &QORLinks::SetFocusOnAddButton);
    text("LinkCaption", d::LinkCaption, &QORLinks::get_LinkCaption, &QORLinks::put_LinkCaption);
    text("LinkText", d::LinkText, &QORLinks::get_LinkText, &QORLinks::put_LinkText);
    flag("VisibleTitle", d::VisibleTitle, &QORLinks::get_VisibleTitle, &QORLinks::put_VisibleTitle);
    m.method("AutoSave", d::AutoSave, [](QORLinks& o, V& a) {
      o.AutoSave(rt::objectAs<orvane::ReleaseLinks>(arg(a, 0)), rt::CStr(arg(a, 1)));
      return Variant();
    });
    m.method("AutoLoad", d::AutoLoad, [](QORLinks& o, V& a) {
      o.AutoLoad(rt::objectAs<orvane::ReleaseLinks>(arg(a, 0)), rt::CStr(arg(a, 1)));
      return Variant();
    });
    flag("FillToMaxRows", d::FillToMaxRows, &QORLinks::get_FillToMaxRows, &QORLinks::put_FillToMaxRows);
    flag("Sorted", d::Sorted, &QORLinks::get_Sorted, &QORLinks::put_Sorted);
    flag("VisibleCaptionColumn", d::VisibleCaptionColumn, &QORLinks::get_VisibleCaptionColumn,
         &QORLinks::put_VisibleCaptionColumn);
    // An indexed property: the row index arrives in the argument vector and the new value
    // separately. Setting row 2 to "|A|B" calls put_CustomPopupMenu(2, "|A|B"), where the first
    // character is the separator.
    m.property(
        "CustomPopupMenu", d::CustomPopupMenu,
        [](QORLinks& o, V& a) { return Variant(o.get_CustomPopupMenu(rt::CInt(arg(a, 0)))); },
        [](QORLinks& o, V& a, const Variant& v) { o.put_CustomPopupMenu(rt::CInt(arg(a, 0)), rt::CStr(v)); });
    number("MaxLinks", d::MaxLinks, &QORLinks::get_MaxLinks, &QORLinks::put_MaxLinks);
    m.property("LinkSelected", d::LinkSelected, [](QORLinks& o, V&) { return Variant(o.m_nLinkSelected); });
    flag("VisibleButtonAdd", d::VisibleButtonAdd, &QORLinks::get_VisibleButtonAdd, &QORLinks::put_VisibleButtonAdd);
    flag("VisibleButtonDelete", d::VisibleButtonDelete, &QORLinks::get_VisibleButtonDelete,
         &QORLinks::put_VisibleButtonDelete);
    flag("VisibleButtonDeleteAll", d::VisibleButtonDeleteAll, &QORLinks::get_VisibleButtonDeleteAll,
         &QORLinks::put_VisibleButtonDeleteAll);
    flag("VisibleButtonMove", d::VisibleButtonMove, &QORLinks::get_VisibleButtonMove,
         &QORLinks::put_VisibleButtonMove);
    action("ShowAboutBox", d::ShowAboutBox, &QORLinks::ShowAboutBox);
    number("TextConstantMaxLength", d::TextConstantMaxLength, &QORLinks::get_TextConstantMaxLength,
           &QORLinks::put_TextConstantMaxLength);
    flag("VisibleScrollBar", d::VisibleScrollBar, &QORLinks::get_VisibleScrollBar, &QORLinks::put_VisibleScrollBar);
    // Written out by hand because the value is 32-bit, while the number helper converts with CInt
    // and takes 16-bit accessors.
    m.property(
        "SortType", d::SortType, [](QORLinks& o, V&) { return Variant(o.get_SortType()); },
        [](QORLinks& o, V&, const Variant& v) { o.put_SortType(rt::CLng(v)); });
    return m;
  }();
  return map;
}

}  // namespace qorlinks
