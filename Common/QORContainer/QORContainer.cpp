// The frame control: its life as a user control, its interface, and the protocol
// with the host form (save, unload, error, dirty).
//
// Everything runs on the host's thread, and every event reaches the host
// synchronously. The frame's handlers can be entered again while they run, since
// they let window messages through (focus moves, message boxes, the host's own
// handlers); the busy flags make such a second entry return at once.
#include "Common/QORContainer/QORContainerImpl.h"

#include "Common/QORContainer/QORContainerStrings.h"
#include "Common/QORContainer/QORContainerTrace.h"
#include "Common/QORLIB/clsQORInternational.h"
#include "Common/QORLIB/clsQORLibrary.h"
#include "Platform/Forms/ModalDriver.h"
#include "Platform/Forms/Picture.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"

namespace qorcntnr {
namespace {

// The component's own name and version, as the about box shows them.
constexpr const char* kAppTitle = "prjQORContainer4";
constexpr const char* kVersionMajor = "4";
constexpr const char* kVersionMinor = "0";
constexpr const char* kVersionRevision = "0";

rt::Ref<qorlib::_clsQORLibrary> library() {
  return rt::queryInterface<qorlib::_clsQORLibrary>(rt::GlobalObject(qorlib::kProgIdQORLibrary));
}

rt::Ref<qorlib::_clsQORInternational> international() {
  return rt::queryInterface<qorlib::_clsQORInternational>(rt::GlobalObject(qorlib::kProgIdQORInternational));
}

}  // namespace

QORContainer::QORContainer()
    : cmdOK(add<forms::CommandButton>("cmdOK")),
      cmdCancel(add<forms::CommandButton>("cmdCancel")),
      cmdApply(add<forms::CommandButton>("cmdApply")),
      cmdHelp(add<forms::CommandButton>("cmdHelp")),
      lblReleaseScriptName(add<forms::Label>("lblReleaseScriptName")),
      txtReleaseScriptName(add<forms::TextBox>("txtReleaseScriptName")),
      picAboutBoxIcon(add<forms::PictureBox>("picAboutBoxIcon")),
      lblBatchClassLabel(add<forms::Label>("lblBatchClassLabel")),
      lblBatchClassVal(add<forms::Label>("lblBatchClassVal")),
      lblDocClassLabel(add<forms::Label>("lblDocClassLabel")),
      lblDocClassVal(add<forms::Label>("lblDocClassVal")) {
  // The design: placeholders for the captions, which creation replaces.
  Move(0, 0, 7980, 6300);
  for (forms::CommandButton* b : {&cmdOK, &cmdCancel, &cmdApply, &cmdHelp}) b->Move(0, 0, 1020, 312);
  cmdOK.setDefault(true);
  cmdCancel.setCancel(true);
  lblReleaseScriptName.Move(180, 735, 1725, 255);
  lblReleaseScriptName.setVisible(false);
  txtReleaseScriptName.Move(1920, 720, 5940, 285);
  txtReleaseScriptName.setMaxLength(32);
  txtReleaseScriptName.setVisible(false);
  picAboutBoxIcon.Move(360, 1200, 492, 372);
  picAboutBoxIcon.setVisible(false);
  picAboutBoxIcon.setPicture(rt::make<forms::Picture>(forms::pictureType::Icon, 18, 15, "qorcontainer-icon"));
  lblBatchClassLabel.Move(180, 120, 1732, 192);
  lblBatchClassVal.Move(1920, 120, 2592, 192);
  lblDocClassLabel.Move(180, 420, 1732, 192);
  lblDocClassVal.Move(1920, 420, 2592, 192);

  Initialize = [this] { UserControl_Initialize(); };
  InitProperties = [this] { UserControl_InitProperties(); };
  ReadProperties = [this](forms::PropertyBag& bag) { UserControl_ReadProperties(bag); };
  WriteProperties = [this](forms::PropertyBag& bag) { UserControl_WriteProperties(bag); };
  Terminate = [this] { UserControl_Terminate(); };
  Paint = [this] { UserControl_Paint(); };
  Resize = [this] { UserControl_Resize(); };
  EnterFocus = [this] { UserControl_EnterFocus(); };
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  cmdApply.Click = [this] { cmdApply_Click(); };
  cmdHelp.Click = [this] { cmdHelp_Click(); };
  txtReleaseScriptName.Change = [this] { txtReleaseScriptName_Change(); };
}

QORContainer::~QORContainer() { releaseParentForm(); }

// ---- Life ----

void QORContainer::UserControl_Initialize() {
  try {
    TraceScope trace("UserControl_Initialize");
    // Each load of the host form starts the frame afresh (the property bag follows).
    m_bUserCanceled = true;
    m_bUnloading = false;
    m_bDirty = false;
    m_oSetupData = nullptr;
    m_oSSTab = nullptr;
    busy_ = BusyFlags{};
    ResourcesLoad();
  } catch (const rt::Error& e) {
    DoError(e.number(), e.description(), "QORContainer.UserControl_Initialize()", 0);
  }
}

void QORContainer::ResourcesLoad() {
  TraceScope trace("ResourcesLoad");
  lblBatchClassLabel.setCaption(strings().load(text::BatchClassLabel));
  lblDocClassLabel.setCaption(strings().load(text::DocClassLabel));
  lblReleaseScriptName.setCaption(strings().load(text::ReleaseScriptNameLabel));
  cmdOK.setCaption(strings().load(text::OK));
  cmdCancel.setCaption(strings().load(text::Cancel));
  cmdApply.setCaption(strings().load(text::Apply));
  cmdHelp.setCaption(strings().load(text::Help));
}

void QORContainer::UserControl_InitProperties() {
  try {
    TraceScope trace("UserControl_InitProperties");
    put_ScriptName(strings().load(text::NewScriptName));
  } catch (const rt::Error& e) {
    DoError(e.number(), e.description(), "QORContainer.UserControl_InitProperties()", 0);
  }
}

void QORContainer::UserControl_ReadProperties(forms::PropertyBag& bag) {
  try {
    TraceScope trace("UserControl_ReadProperties");
    m_bLinksVerify = rt::CBool(bag.ReadProperty("LinksVerify", rt::Variant(true)));
    m_strHelpFileName = rt::CStr(bag.ReadProperty("HelpFileName", rt::Variant("")));
    put_ReleaseScriptName(rt::CBool(bag.ReadProperty("ReleaseScriptName", rt::Variant(false))));
    m_strScriptName = rt::CStr(bag.ReadProperty("ScriptName", rt::Variant(" ")));
  } catch (const rt::Error& e) {
    DoError(e.number(), e.description(), "QORContainer.UserControl_ReadProperties()", 0);
  }
}

void QORContainer::UserControl_WriteProperties(forms::PropertyBag& bag) {
  try {
    TraceScope trace("UserControl_WriteProperties");
    bag.WriteProperty("LinksVerify", rt::Variant(m_bLinksVerify));
    bag.WriteProperty("HelpFileName", rt::Variant(m_strHelpFileName));
    bag.WriteProperty("ReleaseScriptName", rt::Variant(m_bShowUI));
    bag.WriteProperty("ScriptName", rt::Variant(m_strScriptName));
  } catch (const rt::Error& e) {
    DoError(e.number(), e.description(), "QORContainer.UserControl_WriteProperties()", 0);
  }
}

void QORContainer::UserControl_Terminate() {
  try {
    TraceScope trace("UserControl_Terminate");
    m_oSetupData = nullptr;
    m_oSSTab = nullptr;
    releaseParentForm();
  } catch (const rt::Error& e) {
    DoError(e.number(), e.description(), "QORContainer.UserControl_Terminate()", 0);
  }
}

// ---- Init ----

void QORContainer::Init(orvane::ReleaseSetupData* oSetupData) {
  TraceScope trace("Init");
  m_oSetupData = rt::Ref<orvane::ReleaseSetupData>(oSetupData);

  // Every tabbed dialog on the frame starts at its first tab; the last one found
  // is the frame's tab control.
  for (forms::Control* tab : containedTabControls()) {
    m_oSSTab = rt::Ref<forms::Control>(tab);
    rt::setProperty(tab, "Tab", rt::Variant(int16_t{0}));
  }
  holdParentForm(dynamic_cast<forms::Form*>(host()));

  RequirementsVerify();
  trace.line("Before RaiseEvent ResourcesLoad");
  raiseEvent(dispid_events::ResourcesLoad, {});
  trace.line("After RaiseEvent ResourcesLoad");

  if (m_frmParent) {
    rt::Variant form{rt::Ref<rt::Object>(m_frmParent)};
    international()->QORFontsCorrect(form);
    m_frmParent->setCaption(m_strScriptName);
  }

  if (!m_oSetupData) rt::raise(rt::err::ObjectNotSet);
  lblBatchClassVal.setCaption(m_oSetupData->get_BatchDefName());
  lblDocClassVal.setCaption(m_oSetupData->get_DocClassName());
  if (!m_oSetupData->get_Name().empty()) txtReleaseScriptName.setText(m_oSetupData->get_Name());

  if (m_oSetupData->get_IsNew() != 0) {
    trace.line("Before RaiseEvent SettingsNew");
    raiseEvent(dispid_events::SettingsNew, {});
    trace.line("After RaiseEvent SettingsNew");
  } else {
    txtReleaseScriptName.setText(m_oSetupData->get_Name());
    trace.line("Before RaiseEvent SettingsFill");
    raiseEvent(dispid_events::SettingsFill, {});
    trace.line("After RaiseEvent SettingsFill");
  }

  // A new setup starts dirty and an existing one clean, whatever the events set.
  put_Dirty(m_oSetupData->get_IsNew() != 0);
  cmdApply.setEnabled(m_bDirty);
  RefreshCaption(cmdApply);
  cmdHelp.setEnabled(!m_strHelpFileName.empty());
  RefreshCaption(cmdHelp);
}

void QORContainer::RequirementsVerify() {
  TraceScope trace("RequirementsVerify");
  int32_t failed = 0;
  if (!m_oSetupData) {
    failed = kErrInitNotCalled;
  } else if (!m_oSSTab) {
    failed = kErrNoTabControl;
  }
  // A missing requirement is shown, never passed on: the caller goes on.
  if (failed) sys::dialogs().messageBox(GetErrorText(failed), sys::mb::OKOnly, m_strScriptName);
}

// ---- Properties ----

bool QORContainer::get_LinksVerify() {
  TraceScope trace("LinksVerify Get");
  trace.variable("m_bLinksVerify", rt::Variant(m_bLinksVerify));
  return m_bLinksVerify;
}

void QORContainer::put_LinksVerify(bool value) {
  TraceScope trace("LinksVerify Let");
  trace.variable("m_bLinksVerify", rt::Variant(m_bLinksVerify));
  m_bLinksVerify = value;
  PropertyChanged("LinksVerify");
}

std::string QORContainer::get_ScriptName() {
  TraceScope trace("ScriptName Get");
  trace.variable("m_strScriptName", rt::Variant(m_strScriptName));
  return m_strScriptName;
}

void QORContainer::put_ScriptName(const std::string& value) {
  TraceScope trace("ScriptName Let");
  trace.variable("m_strScriptName", rt::Variant(m_strScriptName));
  m_strScriptName = value;
  PropertyChanged("ScriptName");
  MyRefresh();
}

bool QORContainer::get_Dirty() {
  TraceScope trace("Dirty Get");
  trace.variable("m_bDirty", rt::Variant(m_bDirty));
  return m_bDirty;
}

void QORContainer::put_Dirty(bool value) {
  TraceScope trace("Dirty Let");
  trace.variable("m_bDirty", rt::Variant(m_bDirty));
  m_bDirty = value;
  cmdApply.setEnabled(value);
  RefreshCaption(cmdApply);
}

std::string QORContainer::get_HelpFileName() {
  TraceScope trace("HelpFileName Get");
  trace.variable("m_strHelpFileName", rt::Variant(m_strHelpFileName));
  return m_strHelpFileName;
}

void QORContainer::put_HelpFileName(const std::string& value) {
  TraceScope trace("HelpFileName Let");
  trace.variable("m_strHelpFileName", rt::Variant(m_strHelpFileName));
  m_strHelpFileName = value;
  appHelpFile_ = value;
  PropertyChanged("HelpFileName");
  cmdHelp.setEnabled(!m_strHelpFileName.empty());
  RefreshCaption(cmdHelp);
}

int32_t QORContainer::get_HTMLHelpContextID() {
  TraceScope trace("HTMLHelpContextID Get");
  trace.variable("m_lHTMLHelpContextID", rt::Variant(m_lHTMLHelpContextID));
  return m_lHTMLHelpContextID;
}

void QORContainer::put_HTMLHelpContextID(int32_t value) {
  TraceScope trace("HTMLHelpContextID Let");
  trace.variable("m_lHTMLHelpContextID", rt::Variant(m_lHTMLHelpContextID));
  m_lHTMLHelpContextID = value;
  PropertyChanged("HTMLHelpContextID");
  cmdHelp.setEnabled(!m_strHelpFileName.empty());
  RefreshCaption(cmdHelp);
}

bool QORContainer::get_ReleaseScriptName() {
  TraceScope trace("ReleaseScriptName Get");
  trace.variable("m_bShowUI", rt::Variant(m_bShowUI));
  return m_bShowUI;
}

void QORContainer::put_ReleaseScriptName(bool value) {
  TraceScope trace("ReleaseScriptName Let");
  trace.variable("m_bShowUI", rt::Variant(m_bShowUI));
  m_bShowUI = value;
  showReleaseScriptNameRow(value);
}

void QORContainer::ShowAboutBox() {
  TraceScope trace("ShowAboutBox");
  library()->QORAboutBox(picAboutBoxIcon.Picture().get(), kAppTitle, kVersionMajor, kVersionMinor,
                         kVersionRevision, strings().load(text::LegalNotice));
}

// ---- Saving and closing ----

bool QORContainer::DoSave() {
  TraceScope trace("DoSave");
  if (!m_bDirty) return true;

  rt::Variant cancel(false);
  trace.line("Before RaiseEvent SettingsVerify");
  raiseEvent(dispid_events::SettingsVerify, {rt::Variant::byRef(cancel)});
  trace.line("After RaiseEvent SettingsVerify");
  trace.variable("bCancel", cancel);
  if (rt::CBool(cancel)) return false;

  trace.line("Before RaiseEvent SettingsSave");
  raiseEvent(dispid_events::SettingsSave, {rt::Variant::byRef(cancel)});
  trace.line("After RaiseEvent SettingsSave");
  trace.variable("bCancel", cancel);
  if (rt::CBool(cancel)) return false;

  // The link check judges the links the host has just written into the setup, not
  // the ones it held before this save. Declining leaves nothing committed.
  if (m_bLinksVerify && !library()->QORFieldsOKToSave(m_oSetupData.get(), m_strScriptName)) return false;

  if (!m_oSetupData) rt::raise(rt::err::ObjectNotSet);
  if (m_bShowUI) m_oSetupData->put_Name(txtReleaseScriptName.Text());
  m_oSetupData->Commit();
  put_Dirty(false);
  return true;
}

bool QORContainer::DoUnload() {
  TraceScope trace("DoUnload");
  // bUserCanceled is False only from a successful save until this unload ends.
  struct UserCanceledReset {
    bool& flag;
    ~UserCanceledReset() { flag = true; }
  } reset{m_bUserCanceled};

  bool cancel = false;
  bool raise = true;
  if (m_bDirty) {
    switch (library()->QORSettingsQuerySave(m_strScriptName)) {
      case sys::mb::Yes: {
        bool saved = DoSave();
        m_bUserCanceled = false;
        cancel = !saved;
        raise = saved;
        break;
      }
      case sys::mb::No:
        m_bUserCanceled = true;
        break;
      default:
        m_bUserCanceled = true;
        cancel = true;
        raise = false;
        break;
    }
  }
  if (raise) {
    rt::Variant vCancel(cancel);
    trace.line("Before RaiseEvent Unload");
    raiseEvent(dispid_events::Unload, {rt::Variant::byRef(vCancel), rt::Variant(m_bUserCanceled)});
    cancel = rt::CBool(vCancel);
    // The protocol is done once the host lets the form go; a host that keeps its
    // form open gets the whole protocol again at the next close.
    m_bUnloading = !cancel;
    trace.line("After RaiseEvent Unload");
    trace.variable("bCancel", rt::Variant(cancel));
  }
  return cancel;
}

void QORContainer::DoError(int32_t lError, const std::string& strError, const std::string& strSource,
                           int32_t lLine) {
  try {
    TraceScope trace("DoError");
    trace.line(std::to_string(lError) + strError + "\r\n" + strSource + ": " + std::to_string(lLine));
    trace.line("Before RaiseEvent QORContainer.Error");
    raiseEvent(dispid_events::Error,
               {rt::Variant(lError), rt::Variant(strError), rt::Variant(strSource), rt::Variant(lLine)});
    trace.line("After RaiseEvent QORContainer.Error");
  } catch (const rt::Error&) {
    // Nowhere left to report to.
  }
}

void QORContainer::raiseEvent(int32_t dispid, std::vector<rt::Variant> args) {
  events_.fire([&](rt::Object& sink) { sink.invoke(dispid, rt::InvokeKind::Method, args); });
}

uint32_t QORContainer::Advise(rt::Ref<rt::Object> sink) { return events_.advise(std::move(sink)); }

void QORContainer::Unadvise(uint32_t cookie) { events_.unadvise(cookie); }

void QORContainer::MyRefresh() {
  try {
    TraceScope trace("MyRefresh");
    if (forms::Form* parent = dynamic_cast<forms::Form*>(host())) {
      parent->setCaption(m_strScriptName.empty() ? " " : m_strScriptName);
    }
  } catch (const rt::Error& e) {
    DoError(e.number(), e.description(), "QORContainer.MyRefresh()", 0);
  }
}

void QORContainer::SetFocusIfVisible(forms::Control& c) {
  // A control of a form that is not shown (the host hid it before unloading it)
  // cannot take the focus, and needs none.
  if (!c.Visible() || !c.isShown()) return;
  c.SetFocus();
  forms::DoEvents();
}

void QORContainer::RefreshCaption(forms::CommandButton& b) { b.setCaption(std::string(b.Caption())); }

// ---- The buttons ----

void QORContainer::runButton(const std::string& routine, bool& busy, bool withPointer,
                             const std::function<void()>& work) {
  TraceScope trace(routine);
  int16_t pointer = forms::screen().MousePointer();
  if (busy) return;
  busy = true;
  try {
    work();
  } catch (const rt::Error& e) {
    if (withPointer) forms::screen().setMousePointer(pointer);
    busy = false;
    DoError(e.number(), e.description(), "QORContainer." + routine + "()", 0);
    return;
  }
  if (withPointer) forms::screen().setMousePointer(pointer);
  busy = false;
}

void QORContainer::cmdOK_Click() {
  runButton("cmdOK_Click", busy_.ok, true, [this] {
    SetFocusIfVisible(cmdOK);
    RequirementsVerify();
    forms::screen().setMousePointer(forms::pointer::Hourglass);
    if (DoSave()) {
      m_bUserCanceled = false;
      DoUnload();
    }
  });
}

void QORContainer::cmdCancel_Click() {
  runButton("cmdCancel_Click", busy_.cancel, true, [this] {
    SetFocusIfVisible(cmdCancel);
    RequirementsVerify();
    forms::screen().setMousePointer(forms::pointer::Hourglass);
    DoUnload();
  });
}

void QORContainer::cmdApply_Click() {
  runButton("cmdApply_Click", busy_.apply, true, [this] {
    SetFocusIfVisible(cmdApply);
    RequirementsVerify();
    forms::screen().setMousePointer(forms::pointer::Hourglass);
    DoSave();
  });
}

void QORContainer::cmdHelp_Click() {
  runButton("cmdHelp_Click", busy_.help, false, [this] {
    SetFocusIfVisible(cmdCancel);
    SetFocusIfVisible(cmdHelp);
    RequirementsVerify();
    HelpShow();
  });
}

void QORContainer::txtReleaseScriptName_Change() { put_Dirty(true); }

// ---- The parent form ----

void QORContainer::holdParentForm(forms::Form* form) {
  if (form == m_frmParent) return;
  releaseParentForm();
  m_frmParent = form;
  if (!form) return;
  parentKeyDown_ = form->KeyDown.connect([this](int16_t& k, int16_t s) { m_frmParent_KeyDown(k, s); });
  parentQueryUnload_ = form->QueryUnload.connect([this](int16_t& c, int16_t m) { m_frmParent_QueryUnload(c, m); });
  parentUnload_ = form->Unload.connect([this](int16_t& c) { m_frmParent_Unload(c); });
}

void QORContainer::releaseParentForm() {
  // The form may already be ending (it owns the frame): then it fires nothing more.
  if (m_frmParent && host() == m_frmParent) {
    m_frmParent->KeyDown.disconnect(parentKeyDown_);
    m_frmParent->QueryUnload.disconnect(parentQueryUnload_);
    m_frmParent->Unload.disconnect(parentUnload_);
  }
  m_frmParent = nullptr;
}

void QORContainer::m_frmParent_QueryUnload(int16_t& Cancel, int16_t /*UnloadMode*/) {
  if (busy_.queryUnload) return;
  busy_.queryUnload = true;
  bool inUnload = false;
  try {
    SetFocusIfVisible(cmdCancel);
    if (!m_bUnloading) {
      inUnload = true;
      Cancel = DoUnload() ? -1 : 0;
      inUnload = false;
      busy_.queryUnload = false;
      TraceScope trace("m_frmParent_QueryUnload");
    }
    busy_.queryUnload = false;
  } catch (const rt::Error& e) {
    busy_.queryUnload = false;
    // A close whose save (or unload) failed keeps the form open, so that the
    // administrator's edits are not lost with it.
    if (inUnload) {
      Cancel = -1;
      m_bUnloading = false;
    }
    DoError(e.number(), e.description(), "QORContainer.m_frmParent_QueryUnload()", 0);
  }
}

void QORContainer::m_frmParent_Unload(int16_t& /*Cancel*/) { m_oSetupData = nullptr; }

void QORContainer::m_frmParent_KeyDown(int16_t& KeyCode, int16_t Shift) {
  try {
    KeyDownDefaultHandler(KeyCode, Shift);
  } catch (const rt::Error& e) {
    DoError(e.number(), e.description(), "QORContainer.m_frmParent_KeyDown()", 0);
  }
}

// ---- Late binding ----

namespace {

using V = std::vector<rt::Variant>;

const rt::DispatchMap<QORContainer>& frameMembers() {
  static const rt::DispatchMap<QORContainer> map = [] {
    rt::DispatchMap<QORContainer> m;
    m.method("Init", dispid::Init, [](QORContainer& o, V& a) {
      o.Init(rt::objectAs<orvane::ReleaseSetupData>(rt::arg(a, 0)));
      return rt::Variant();
    });
    m.property(
        "LinksVerify", dispid::LinksVerify, [](QORContainer& o, V&) { return rt::Variant(o.get_LinksVerify()); },
        [](QORContainer& o, V&, const rt::Variant& v) { o.put_LinksVerify(rt::CBool(v)); });
    m.property(
        "ScriptName", dispid::ScriptName, [](QORContainer& o, V&) { return rt::Variant(o.get_ScriptName()); },
        [](QORContainer& o, V&, const rt::Variant& v) { o.put_ScriptName(rt::CStr(v)); });
    m.property(
        "Dirty", dispid::Dirty, [](QORContainer& o, V&) { return rt::Variant(o.get_Dirty()); },
        [](QORContainer& o, V&, const rt::Variant& v) { o.put_Dirty(rt::CBool(v)); });
    m.property(
        "HelpFileName", dispid::HelpFileName, [](QORContainer& o, V&) { return rt::Variant(o.get_HelpFileName()); },
        [](QORContainer& o, V&, const rt::Variant& v) { o.put_HelpFileName(rt::CStr(v)); });
    m.property(
        "HTMLHelpContextID", dispid::HTMLHelpContextID,
        [](QORContainer& o, V&) { return rt::Variant(o.get_HTMLHelpContextID()); },
        [](QORContainer& o, V&, const rt::Variant& v) { o.put_HTMLHelpContextID(rt::CLng(v)); });
    m.method("ShowAboutBox", dispid::ShowAboutBox, [](QORContainer& o, V&) {
      o.ShowAboutBox();
      return rt::Variant();
    });
    m.property(
        "ReleaseScriptName", dispid::ReleaseScriptName,
        [](QORContainer& o, V&) { return rt::Variant(o.get_ReleaseScriptName()); },
        [](QORContainer& o, V&, const rt::Variant& v) { o.put_ReleaseScriptName(rt::CBool(v)); });
    return m;
  }();
  return map;
}

}  // namespace

int32_t QORContainer::idOfName(const std::string& name) { return forms::idOfOwnMember(*this, frameMembers(), name); }

rt::Variant QORContainer::invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  return forms::invokeOwnMember(*this, frameMembers(), dispid, kind, args);
}

}  // namespace qorcntnr
