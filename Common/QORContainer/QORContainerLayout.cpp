// The frame control's placement and keyboard: the design-time layout it imposes on
// its tab control, on itself and on the parent form (so that every setup form looks
// alike), the button row placed at every paint, the minimum size, the
// release-script-name row, backward focus entry, F1 and Ctrl+(Shift+)Tab.
//
// Lengths are twips. The Tab and Shift key state and the caption bar's height come
// from the forms model (the view reports the real ones where it runs).
#include "Common/QORContainer/QORContainerImpl.h"

#include "Common/QORContainer/QORContainerTrace.h"
#include "Common/QORLIB/clsQORLibrary.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ModalDriver.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace qorcntnr {
namespace {

constexpr int32_t kMinHeight = 3000, kMinWidth = 5000;
constexpr int32_t kDesignHeight = 6300, kDesignWidth = 7980;
constexpr int32_t kRowHeight = 300;           // the release-script-name row
constexpr int32_t kButtonGap = 90;            // between buttons, and after the last
constexpr int32_t kButtonRowFromBottom = 380;
constexpr int32_t kReadOnlyFormError = 50140;  // the designer refuses changes to the parent form

rt::Ref<qorlib::_clsQORLibrary> library() {
  return rt::queryInterface<qorlib::_clsQORLibrary>(rt::GlobalObject(qorlib::kProgIdQORLibrary));
}

void set(rt::Object* o, const char* name, rt::Variant value) { rt::setProperty(o, name, value); }

}  // namespace

std::vector<forms::Control*> QORContainer::containedTabControls() const {
  std::vector<forms::Control*> found;
  if (!host()) return found;
  for (const auto& c : host()->controls()) {
    if (c->Container() == this && c->typeName() == "SSTab") found.push_back(c.get());
  }
  return found;
}

// ---- Paint ----

void QORContainer::UserControl_Paint() {
  try {
    TraceScope trace("UserControl_Paint");
    m_lCaptionHeight = forms::screenMetrics().captionHeight();
    if (busy_.paint) return;
    busy_.paint = true;
    if (!Ambient().UserMode && !ParentFormReadOnly()) designLayout(trace);
    placeButtons();
    busy_.paint = false;
  } catch (const rt::Error& e) {
    DoError(e.number(), e.description(), "QORContainer.UserControl_Paint()", 0);
    busy_.paint = false;
  }
}

void QORContainer::designLayout(TraceScope& trace) {
  // The tab control fills the frame below the class labels (and the name row).
  for (forms::Control* tab : containedTabControls()) {
    trace.line("Before set properties for " + tab->Name());
    m_oSSTab = rt::Ref<forms::Control>(tab);
    int32_t labelHeight = lblReleaseScriptName.Height();
    if (m_bShowUI) {
      set(tab, "Top", rt::Variant(labelHeight + 720 + 100));
      set(tab, "Height", rt::Variant(Height() - 1250 - labelHeight - 45));
    } else {
      set(tab, "Top", rt::Variant(int32_t{720}));
      set(tab, "Height", rt::Variant(Height() - 1250));
    }
    set(tab, "Width", rt::Variant(Width() - 210));
    set(tab, "Left", rt::Variant(int32_t{120}));
    set(tab, "ShowFocusRect", rt::Variant(true));
    set(tab, "Style", rt::Variant(int16_t{1}));
    set(tab, "TabOrientation", rt::Variant(int16_t{0}));
    set(tab, "WordWrap", rt::Variant(true));
    set(tab, "TabsPerRow", rt::Variant(int16_t{6}));
    trace.line("After set properties for " + tab->Name());
  }

  // The frame itself: at least its design size, at the form's corner, and the
  // form's default and cancel control, so that Enter and Esc reach OK and Cancel.
  trace.line("Before set properties for " + Name());
  rt::Ref<rt::Object> extender = Extender();
  if (Height() < kMinHeight) set(extender.get(), "Height", rt::Variant(kDesignHeight));
  if (Width() < kMinWidth) set(extender.get(), "Width", rt::Variant(kDesignWidth));
  set(extender.get(), "Top", rt::Variant(int32_t{5}));
  set(extender.get(), "Left", rt::Variant(int32_t{5}));
  set(extender.get(), "Default", rt::Variant(true));
  set(extender.get(), "Cancel", rt::Variant(true));
  trace.line("After set properties for " + Name());

  // The parent form: sized round the frame, a centred fixed dialog previewing keys.
  auto* parent = dynamic_cast<forms::Form*>(host());
  if (!parent) return;
  trace.line("Before set properties for " + parent->Name());
  int32_t caption = m_lCaptionHeight * forms::screen().TwipsPerPixelY();
  if (m_bShowUI) {
    set(parent, "Height", rt::Variant(Height() + lblReleaseScriptName.Height() - 90 + caption));
  } else {
    set(parent, "Height", rt::Variant(Height() + 100 + caption));
  }
  set(parent, "Width", rt::Variant(Width() + 115));
  set(parent, "StartUpPosition", rt::Variant(forms::startUpPosition::CenterScreen));
  set(parent, "KeyPreview", rt::Variant(true));
  set(parent, "BorderStyle", rt::Variant(forms::borderStyle::FixedDialog));
  set(parent, "MinButton", rt::Variant(false));
  set(parent, "MaxButton", rt::Variant(false));
  set(parent, "HelpContextID", rt::Variant(int32_t{1}));
  set(parent, "ControlBox", rt::Variant(true));
  trace.line("After set properties for " + parent->Name());
}

void QORContainer::placeButtons() {
  // A row of four at the bottom right: OK, Cancel, Apply, Help.
  int32_t k = 4;
  for (forms::CommandButton* b : {&cmdOK, &cmdCancel, &cmdApply, &cmdHelp}) {
    b->setTop(Height() - kButtonRowFromBottom);
    b->setLeft(Width() - k * (b->Width() + kButtonGap));
    --k;
  }
}

bool QORContainer::ParentFormReadOnly() {
  TraceScope trace("ParentFormReadOnly");
  try {
    if (!m_oSSTab) rt::raise(rt::err::ObjectNotSet);
    rt::setProperty(m_oSSTab.get(), "ShowFocusRect", rt::getProperty(m_oSSTab.get(), "ShowFocusRect"));
  } catch (const rt::Error& e) {
    return e.number() == kReadOnlyFormError;
  }
  return false;
}

// ---- Size ----

void QORContainer::UserControl_Resize() {
  if (Height() < kMinHeight) setHeight(kDesignHeight);
  if (Width() < kMinWidth) setWidth(kDesignWidth);
}

void QORContainer::showReleaseScriptNameRow(bool show) {
  lblReleaseScriptName.setVisible(show);
  txtReleaseScriptName.setVisible(show);
  if (show && !m_bRowHeightAdded) {
    setHeight(Height() + kRowHeight);
    m_bRowHeightAdded = true;
  } else if (!show && m_bRowHeightAdded) {
    setHeight(Height() - kRowHeight);
    m_bRowHeightAdded = false;
  }
}

// ---- Focus and keys ----

void QORContainer::UserControl_EnterFocus() {
  // Every step's failure is ignored: the focus then stays where it entered.
  try {
    forms::DoEvents();
  } catch (const rt::Error&) {
  }
  const forms::KeyState& keys = forms::keyboard();
  if (!keys.isDown(forms::key::Tab) || !keys.isDown(forms::key::Shift)) return;
  // Backwards with Shift+Tab: the last element of the frame's tab order that can take it.
  forms::Control* last = &cmdCancel;
  if (m_bShowUI) {
    last = &txtReleaseScriptName;
  } else if (cmdHelp.Enabled()) {
    last = &cmdHelp;
  } else if (cmdApply.Enabled()) {
    last = &cmdApply;
  }
  try {
    last->SetFocus();
  } catch (const rt::Error&) {
  }
}

void QORContainer::KeyDownDefaultHandler(int16_t KeyCode, int16_t Shift) {
  TraceScope trace("KeyDownDefaultHandler");
  if (!forms::keyboard().isDown(forms::key::Tab)) {
    if (KeyCode == forms::key::F1 && Shift == 0) HelpShow();
    return;
  }
  // Ctrl+Tab and Ctrl+Shift+Tab switch tabs, wrapping round; other keys while Tab
  // is held leave the current tab alone.
  bool ctrlTab = KeyCode == forms::key::Tab &&
                 (Shift == forms::shift::Ctrl || Shift == (forms::shift::Ctrl | forms::shift::Shift));
  if (!m_oSSTab || !ctrlTab) return;
  int16_t next = library()->QORTabControlGetNext(m_oSSTab.get(), KeyCode, Shift);
  rt::setProperty(m_oSSTab.get(), "Tab", rt::Variant(next));
}

// ---- Help ----

void QORContainer::HelpShow() {
  TraceScope trace("HelpShow");
  if (m_strHelpFileName.empty()) return;
  // HTML help by the name's last three letters, in whatever letter case.
  if (rt::equalsNoCase(rt::right(m_strHelpFileName, 3), "chm")) {
    library()->QORHTMLHelpShow(m_strHelpFileName, m_lHTMLHelpContextID);
  } else {
    library()->QORHelpShow(m_strHelpFileName, 0);
  }
}

}  // namespace qorcntnr
