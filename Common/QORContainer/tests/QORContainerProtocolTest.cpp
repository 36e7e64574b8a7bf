// The frame's protocol with its host form: Init, the save, unload and cancel
// protocol as tables of host answers with the events in order, the link check,
// the release-script name, the requirements, the property bag and late binding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Common/QORContainer/tests/FrameHost.h"
#include "Platform/OrvaneCapture/ReleaseLinkSourceType.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Forms/Screen.h"
#include "Platform/System/Folders.h"

namespace qorcntnr::testing {
namespace {

using sys::mb::Cancel;
using sys::mb::No;
using sys::mb::Yes;

class ProtocolTest : public FrameHost {};

// A host form of its own for each row of a table.
struct HostForm : FrameHost {
  explicit HostForm(bool withTabControl = true) : FrameHost(withTabControl) {}
  // The test base class leaves TestBody pure virtual. The empty body makes this type concrete, so
  // that a test can create complete host forms as local variables.
  void TestBody() override {}
};

TEST_F(ProtocolTest, EveryConstituentTakesItsCaptionFromTheStringTable) {
  const std::pair<std::string, std::string> captions[] = {
      {frameControl->control<forms::Label>("lblBatchClassLabel").Caption(), "Batch Class:"},
      {frameControl->control<forms::Label>("lblDocClassLabel").Caption(), "Document Class:"},
      {frameControl->control<forms::Label>("lblReleaseScriptName").Caption(), "Release Script Name&:"},
      {button("cmdOK").Caption(), "OK"},
      {button("cmdCancel").Caption(), "Cancel"},
      {button("cmdApply").Caption(), "&Apply"},
      {button("cmdHelp").Caption(), "&Help"},
  };
  for (const auto& [shown, caption] : captions) EXPECT_EQ(shown, caption);
}

TEST_F(ProtocolTest, InitRaisesSettingsNewForANewSetupAndSettingsFillForAnExistingOne) {
  // The fixture marks the setup as existing with 0; a nonzero value makes Init raise SettingsNew
  // in place of SettingsFill.
  facts->put_IsNew(-1);
  setup->put_Name("PDF release");
  frame->Init(setup.get());
  EXPECT_EQ(log, (Log{"ResourcesLoad", "SettingsNew"}));
  // A new setup starts dirty, so Apply is enabled before the person has changed anything.
  EXPECT_TRUE(frame->get_Dirty());
  EXPECT_TRUE(button("cmdApply").Enabled());
  EXPECT_EQ(frameControl->control<forms::Label>("lblBatchClassVal").Caption(), "Invoices");
  EXPECT_EQ(frameControl->control<forms::Label>("lblDocClassVal").Caption(), "Invoice");
  EXPECT_EQ(nameBox().Text(), "PDF release");
  EXPECT_EQ(tabs->Tab(), 0);

  log.clear();
  facts->put_IsNew(0);
  // Moving off the first tab makes the later check meaningful: Init itself must bring the tab
  // control back to 0.
  tabs->setTab(2);
  frame->Init(setup.get());
  EXPECT_EQ(log, (Log{"ResourcesLoad", "SettingsFill"}));
  EXPECT_FALSE(frame->get_Dirty());  // also though the name box's change set it
  EXPECT_FALSE(button("cmdApply").Enabled());
  EXPECT_EQ(tabs->Tab(), 0);
  // The identifiers were not cleared between the two calls, so both are listed: 2 is
  // ResourcesLoad, 6 SettingsNew and 5 SettingsFill.
  EXPECT_EQ(host->dispids, (std::vector<int32_t>{2, 6, 2, 5}));
}

// One row: the frame's state, what the person does, how the host and the save
// question answer, and what must follow.
enum class Act { OK, Cancel, Apply, CloseBox };
// The first fields set up the frame and the host, and the last ones state the outcome. The answers
// are used front first, and committed means that the host's save reached the setup's committed
// copy, not merely that SettingsSave was raised.
struct Row {
  const char* name;
  bool dirty;
  Act act;
  std::deque<int32_t> answers;
  bool refuseVerify, refuseSave, keepOpen, failSave;
  Log events;
  bool committed, open, dirtyAfter;
};

// The part after "Ask" is the box's title, which is the frame's script name, so tests that compare
// with this must set that name to "Setup".
const char* kAsk = "Ask Setup";
// The flag tells how the form was left, not whether anything was written: OK on a clean frame also
// gives False though no save took place.
const char* kUnloadSaved = "Unload userCanceled=False";
const char* kUnloadNotSaved = "Unload userCanceled=True";

TEST(ProtocolTableTest, SaveUnloadAndCancelByTheHostsAnswers) {
  // The host logs an error as number, source and text, so each failing row adds the name of the
  // handler through which the save was started.
  const std::string saveFailed = "Error 70 ";
  // A refusal or a failure anywhere before the Unload event leaves the form open and the edits
  // dirty. Answering No lets the form go but keeps the dirty flag, because nothing was saved. In
  // the row where the host keeps the form open, the Unload event is raised and the host then sets
  // its cancel flag.
  const Row rows[] = {
      {"OK clean", false, Act::OK, {}, false, false, false, false, {kUnloadSaved}, false, false, false},
      {"OK dirty", true, Act::OK, {}, false, false, false, false, {"SettingsVerify", "SettingsSave", kUnloadSaved}, true, false, false},
      {"OK verify refused", true, Act::OK, {}, true, false, false, false, {"SettingsVerify"}, false, true, true},
      {"OK save refused", true, Act::OK, {}, false, true, false, false, {"SettingsVerify", "SettingsSave"}, false, true, true},
      {"Apply dirty", true, Act::Apply, {}, false, false, false, false, {"SettingsVerify", "SettingsSave"}, true, true, false},
      {"Cancel clean", false, Act::Cancel, {}, false, false, false, false, {kUnloadNotSaved}, false, false, false},
      {"Cancel dirty Yes", true, Act::Cancel, {Yes}, false, false, false, false, {kAsk, "SettingsVerify", "SettingsSave", kUnloadSaved}, true, false, false},
      {"Cancel dirty No", true, Act::Cancel, {No}, false, false, false, false, {kAsk, kUnloadNotSaved}, false, false, true},
      {"Cancel dirty Cancel", true, Act::Cancel, {Cancel}, false, false, false, false, {kAsk}, false, true, true},
      {"close clean", false, Act::CloseBox, {}, false, false, false, false, {kUnloadNotSaved}, false, false, false},
      {"close dirty Yes", true, Act::CloseBox, {Yes}, false, false, false, false, {kAsk, "SettingsVerify", "SettingsSave", kUnloadSaved}, true, false, false},
      {"close dirty No", true, Act::CloseBox, {No}, false, false, false, false, {kAsk, kUnloadNotSaved}, false, false, true},
      {"close dirty Cancel", true, Act::CloseBox, {Cancel}, false, false, false, false, {kAsk}, false, true, true},
      {"close Yes verify refused", true, Act::CloseBox, {Yes}, true, false, false, false, {kAsk, "SettingsVerify"}, false, true, true},
      {"close host keeps open", false, Act::CloseBox, {}, false, false, true, false, {kUnloadNotSaved}, false, true, false},
      {"OK save fails", true, Act::OK, {}, false, false, false, true, {"SettingsVerify", "SettingsSave", saveFailed + "QORContainer.cmdOK_Click() Permission denied"}, false, true, true},
      {"Cancel Yes save fails", true, Act::Cancel, {Yes}, false, false, false, true, {kAsk, "SettingsVerify", "SettingsSave", saveFailed + "QORContainer.cmdCancel_Click() Permission denied"}, false, true, true},
      {"close Yes save fails", true, Act::CloseBox, {Yes}, false, false, false, true, {kAsk, "SettingsVerify", "SettingsSave", saveFailed + "QORContainer.m_frmParent_QueryUnload() Permission denied"}, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row on a host form of its own.
    HostForm c;
    c.frame->put_ScriptName("Setup");
    // Starting runs Init, which leaves an existing setup clean, and empties the log. The edit
    // therefore has to come afterwards, and the log then holds only what the act causes.
    c.start();
    if (row.dirty) c.edit();
    c.dialogs.answers = row.answers;
    c.host->refuseVerify = row.refuseVerify;
    c.host->refuseSave = row.refuseSave;
    c.host->keepOpen = row.keepOpen;
    c.host->failSave = row.failSave;
    switch (row.act) {
      case Act::OK: c.user.click(c.button("cmdOK")); break;
      case Act::Cancel: c.user.click(c.button("cmdCancel")); break;
      case Act::Apply: c.user.click(c.button("cmdApply")); break;
      // Closing the window reaches the frame through the parent form's QueryUnload and not through
      // a button, yet it must lead to the same questions and events as Cancel.
      case Act::CloseBox: c.user.closeWindow(*c.form); break;
    }
    EXPECT_EQ(c.log, row.events);
    EXPECT_EQ(c.committed(), row.committed);
    EXPECT_EQ(c.form->isShown(), row.open);
    EXPECT_EQ(c.frame->get_Dirty(), row.dirtyAfter);
    // After a button the host merely hides its form, which stays loaded. Only the close box goes
    // on to unload it, so only there do loaded and shown have to agree.
    if (row.act == Act::CloseBox) {
      EXPECT_EQ(c.form->loaded(), row.open);
    }
    // An answer left over means that an expected question was never asked; a question too many
    // makes the dialog double throw instead.
    EXPECT_TRUE(c.dialogs.answers.empty());
  }
}

TEST_F(ProtocolTest, AFormKeptOpenByTheHostGoesThroughTheProtocolAgainAtTheNextClose) {
  frame->put_ScriptName("Setup");
  start();
  edit();
  // The person declines the save and the host then refuses to let the form go, so the edits are
  // still there. The frame must not remember this No at the next close.
  dialogs.answers = {No};
  host->keepOpen = true;
  user.closeWindow(*form);
  EXPECT_TRUE(form->loaded());
  log.clear();
  // The administrator goes on editing; the next close asks again rather than
  // dropping the edits.
  host->keepOpen = false;
  dialogs.answers = {Yes};
  user.closeWindow(*form);
  // The complete sequence runs again, with the question first, and this time the edits are saved
  // and the form is unloaded.
  EXPECT_EQ(log, (Log{kAsk, "SettingsVerify", "SettingsSave", kUnloadSaved}));
  EXPECT_TRUE(committed());
  EXPECT_FALSE(form->loaded());
}

TEST_F(ProtocolTest, AFormTheHostUnloadsAfterTheUnloadEventGoesWithoutAQuestion) {
  start();
  edit();
  dialogs.answers = {No};
  // Answering No raises the Unload event once, and with that the frame's part of the protocol is
  // over although the edits were never saved.
  user.click(button("cmdCancel"));  // the host hides its form
  log.clear();
  forms::Unload(*form);
  // The flag is still dirty here, but neither a second question nor a second Unload event may
  // come. No answer is queued, so a question would also throw.
  EXPECT_EQ(log, Log{});
  EXPECT_FALSE(form->loaded());

  // Loaded again, the frame starts afresh and waits for Init.
  form->Show();
  // Loading starts with a clean flag, and the setup passed earlier no longer counts: OK below
  // reports that Init is missing.
  EXPECT_FALSE(frame->get_Dirty());
  dialogs.answers = {sys::mb::OK};
  user.click(button("cmdOK"));
  EXPECT_EQ(dialogs.prompts.back(), "INTERNAL ERROR: Call QORContainer.Init(SetupData) before showing this form.");
}

TEST_F(ProtocolTest, TheLinkCheckJudgesTheLinksTheHostWritesInItsSave) {
  facts->AddIndexField("Amount");
  facts->AddBatchField("Batch Date");
  // The check is switched on before Init and runs inside the save. It reads the links of the setup
  // itself, which is why the host's links are written during SettingsSave and not beforehand.
  frame->put_LinksVerify(true);
  frame->put_ScriptName("Setup");
  start();

  // Every field is linked once the host has written its links: no question.
  host->linksToWrite = {{"Amount", orvane::VRK_REL_INDEXFIELD, "AMOUNT"},
                        {"Batch Date", orvane::VRK_REL_BATCHFIELD, "BATCHDATE"}};
  edit();
  user.click(button("cmdApply"));
  EXPECT_EQ(log, (Log{"SettingsVerify", "SettingsSave"}));
  EXPECT_TRUE(committed());

  // An unlinked batch field is named; declining saves nothing and keeps the edits.
  setup->Links()->RemoveAll();
  setup->CustomProperties()->RemoveAll();
  setup->Commit();
  host->linksToWrite = {{"Amount", orvane::VRK_REL_INDEXFIELD, "AMOUNT"}};
  edit();
  log.clear();
  dialogs.answers = {Cancel};
  user.click(button("cmdOK"));
  // The question comes after SettingsSave, because only then are the host's links in place to be
  // judged.
  EXPECT_EQ(log, (Log{"SettingsVerify", "SettingsSave", kAsk}));
  ASSERT_EQ(dialogs.prompts.size(), 1u);
  EXPECT_NE(dialogs.prompts[0].find("Batch Date"), std::string::npos);
  // The host has already written "Saved" into the setup, but declining stops the commit, so the
  // committed copy does not have it.
  EXPECT_FALSE(committed());
  EXPECT_TRUE(frame->get_Dirty());
  EXPECT_TRUE(form->isShown());
}

TEST_F(ProtocolTest, TheNameBoxBecomesTheSetupsNameOnlyWhileItsRowIsShown) {
  setup->put_Name("Old");
  start();
  // The row is hidden, yet a change of the text still marks the frame dirty. That enables Apply,
  // whose save must then leave the name at "Old".
  nameBox().setText("Typed");
  EXPECT_TRUE(frame->get_Dirty());  // the name box marks a change
  user.click(button("cmdApply"));
  EXPECT_EQ(facts->CommittedCopy()->get_Name(), "Old");

  // With the row shown, the same steps carry the typed text into the setup's name.
  frame->put_ReleaseScriptName(true);
  nameBox().setText("Typed again");
  user.click(button("cmdApply"));
  EXPECT_EQ(facts->CommittedCopy()->get_Name(), "Typed again");
}

TEST_F(ProtocolTest, MissingRequirementsAreShownAndTheWorkGoesOn) {
  frame->put_ScriptName("Setup");
  // The form is shown directly and not through start(), which would call Init.
  form->Show();
  // No Init: the message, then OK's work on a clean frame.
  dialogs.answers = {sys::mb::OK};
  user.click(button("cmdOK"));
  // The message does not stop the button: the frame is clean, so OK goes straight on to the Unload
  // event without verify or save.
  EXPECT_EQ(log, (Log{kAsk, kUnloadSaved}));
  EXPECT_EQ(dialogs.prompts[0], "INTERNAL ERROR: Call QORContainer.Init(SetupData) before showing this form.");

  // Init without setup data: the message, ResourcesLoad, then 91 to the host.
  log.clear();
  dialogs.answers = {sys::mb::OK};
  // Error 91, an object variable that is not set, reaches the caller directly and not through the
  // Error event. ResourcesLoad has already been raised by then, as the log shows.
  EXPECT_EQ(raisedBy([&] { frame->Init(nullptr); }).number(), 91);
  EXPECT_EQ(log, (Log{kAsk, "ResourcesLoad"}));
  // Each message has the OK button only and no icon.
  EXPECT_EQ(dialogs.styles, (std::vector<int32_t>{0, 0}));
}

TEST_F(ProtocolTest, AFrameWithoutATabControlSaysSoAtInitAndAtEveryButton) {
  // The second host form installs its own dialog service over the fixture's and puts that one back
  // when it is destroyed, so both messages land in its own log and prompts.
  HostForm bare(false);
  bare.frame->put_ScriptName("Setup");
  // One answer is for the message at Init and one for the message at Apply.
  bare.dialogs.answers = {sys::mb::OK, sys::mb::OK};
  bare.frame->Init(bare.setup.get());
  bare.form->Show();
  // Apply is enabled only while the frame is dirty, so without the edit the click would have
  // nothing to act on.
  bare.edit();
  bare.user.click(bare.button("cmdApply"));
  std::string text =
      "INTERNAL ERROR: There is no SSTab control on the QORContainer.  QORContainer will not function properly "
      "without an SSTab control.";
  EXPECT_EQ(bare.dialogs.prompts, (std::vector<std::string>{text, text}));
  EXPECT_EQ(bare.dialogs.styles, (std::vector<int32_t>{0, 0}));
  // Each message comes before the work it warns about, and that work is then done in full: Init
  // still raises its two events and Apply still verifies and saves.
  EXPECT_EQ(bare.log, (Log{kAsk, "ResourcesLoad", "SettingsFill", kAsk, "SettingsVerify", "SettingsSave"}));
}

TEST_F(ProtocolTest, PropertyBagEntriesAndTheirDefaults) {
  // A newly placed frame.
  EXPECT_FALSE(frame->get_LinksVerify());
  EXPECT_EQ(frame->get_ScriptName(), "<QORContainer.ScriptName property sets this title>");
  EXPECT_EQ(form->Caption(), "<QORContainer.ScriptName property sets this title>");
  EXPECT_EQ(frame->get_HelpFileName(), "");
  EXPECT_FALSE(frame->get_ReleaseScriptName());

  // An empty name leaves one blank as the form's caption.
  frame->put_ScriptName("");
  EXPECT_EQ(frame->get_ScriptName(), "");
  // The property returns the empty name as it was set; only the caption gets the blank.
  EXPECT_EQ(form->Caption(), " ");

  frame->put_HelpFileName("guide.chm");
  frame->put_ScriptName("PDF Setup");
  frame->put_ReleaseScriptName(true);
  // Ending the control makes it write its properties, so the saved bag is read only after this.
  frameControl->terminate();
  const auto& bag = frameControl->savedProperties();
  // False has to be stored explicitly: an entry missing from the bag is read back as True, as the
  // last row below shows, so leaving it out would switch the link check on.
  EXPECT_TRUE(rt::CBool(bag->ReadProperty("LinksVerify")) == false && bag->contains("LinksVerify"));
  EXPECT_EQ(rt::CStr(bag->ReadProperty("HelpFileName")), "guide.chm");
  EXPECT_TRUE(rt::CBool(bag->ReadProperty("ReleaseScriptName")));
  EXPECT_EQ(rt::CStr(bag->ReadProperty("ScriptName")), "PDF Setup");

  // After the complete bag, each row leaves out one entry and states what the frame then assumes:
  // no name row, a script name of one blank, or the link check switched on.
  struct Read {
    std::vector<const char*> keys;
    bool linksVerify, releaseScriptName;
    std::string scriptName;
  } reads[] = {
      {{"LinksVerify", "HelpFileName", "ReleaseScriptName", "ScriptName"}, false, true, "PDF Setup"},
      {{"LinksVerify", "HelpFileName", "ScriptName"}, false, false, "PDF Setup"},
      {{"LinksVerify", "HelpFileName", "ReleaseScriptName"}, false, true, " "},
      {{"HelpFileName", "ReleaseScriptName", "ScriptName"}, true, true, "PDF Setup"},
  };
  for (const Read& r : reads) {
    auto partial = rt::make<forms::PropertyBag>();
    // Only the listed entries are copied; the others are absent from the bag, which is not the
    // same as present and empty.
    for (const char* k : r.keys) partial->WriteProperty(k, bag->ReadProperty(k));
    HostForm loaded;
    // The host form already carries a frame of its own. This second one is sited with the partial
    // bag, and it is the one examined.
    auto& uc = forms::siteUserControl(*loaded.form, rt::CreateObject(kProgIdQORContainer), "Loaded", partial.get());
    auto f = rt::queryInterface<_QORContainer>(rt::Ref<rt::Object>(&uc));
    EXPECT_EQ(f->get_LinksVerify(), r.linksVerify);
    EXPECT_EQ(f->get_ReleaseScriptName(), r.releaseScriptName);
    // The row's visibility must follow the value that was read, not only the property that reports
    // it.
    EXPECT_EQ(uc.control<forms::TextBox>("txtReleaseScriptName").Visible(), r.releaseScriptName);
    EXPECT_EQ(f->get_ScriptName(), r.scriptName);
  }
}

TEST_F(ProtocolTest, HostsCallTheFrameByItsDispatchIdentifiers) {
  // The arguments are taken by value because invoke needs a list it may modify.
  auto call = [&](int32_t id, rt::InvokeKind kind, std::vector<rt::Variant> args = {}) {
    return control->invoke(id, kind, args);
  };
  // Reading and writing a property share one identifier, and the invoke kind tells them apart. A
  // host built against these numbers breaks if one of them changes, so they are written out here.
  call(0x68030004, rt::InvokeKind::PropertyPut, {rt::Variant("By id")});
  EXPECT_EQ(rt::CStr(call(0x68030004, rt::InvokeKind::PropertyGet)), "By id");
  EXPECT_EQ(form->Caption(), "By id");
  call(0x68030005, rt::InvokeKind::PropertyPut, {rt::Variant(true)});
  EXPECT_TRUE(frame->get_LinksVerify());
  call(0x68030002, rt::InvokeKind::PropertyPut, {rt::Variant("help.hlp")});
  call(0x68030001, rt::InvokeKind::PropertyPut, {rt::Variant(int32_t{42})});
  EXPECT_EQ(rt::CLng(call(0x68030001, rt::InvokeKind::PropertyGet)), 42);
  EXPECT_EQ(rt::CStr(call(0x68030002, rt::InvokeKind::PropertyGet)), "help.hlp");
  call(0x6803001A, rt::InvokeKind::PropertyPut, {rt::Variant(true)});
  EXPECT_TRUE(frame->get_ReleaseScriptName());
  // Init clears the dirty flag for an existing setup, so Dirty is written by its identifier only
  // after this call.
  call(0x60030018, rt::InvokeKind::Method, {rt::Variant(rt::Ref<rt::Object>(setup))});
  EXPECT_EQ(log, (Log{"ResourcesLoad", "SettingsFill"}));
  call(0x68030003, rt::InvokeKind::PropertyPut, {rt::Variant(true)});
  EXPECT_TRUE(rt::CBool(call(0x68030003, rt::InvokeKind::PropertyGet)));
  EXPECT_TRUE(button("cmdApply").Enabled());
  EXPECT_EQ(control->idOfName("Dirty"), 0x68030003);
  EXPECT_EQ(control->idOfName("ShowAboutBox"), -552);
  EXPECT_EQ(control->idOfName("Init"), 0x60030018);
}

TEST_F(ProtocolTest, TheAboutBoxShowsTheComponentAndItsNotice) {
  std::string caption;
  // The box is modal and ShowAboutBox returns only once it is closed, so reading the caption and
  // clicking OK must both be arranged beforehand.
  user.inModal([&](forms::Form& box) { caption = box.Caption(); });
  user.clickOn("cmdOK");
  frame->ShowAboutBox();
  EXPECT_EQ(caption, "About prjQORContainer4");
}

TEST_F(ProtocolTest, ErrorsOfTheEventHandlersReachTheHostByTheErrorEvent) {
  start();
  edit();
  host->failSave = true;
  // The events of start() are dropped, so the list below covers the click alone.
  host->dispids.clear();
  user.click(button("cmdApply"));
  EXPECT_EQ(log, (Log{"SettingsVerify", "SettingsSave", "Error 70 QORContainer.cmdApply_Click() Permission denied"}));
  // SettingsVerify is 4, SettingsSave 3 and Error 1, so the host hears of its own failure as a
  // third event.
  EXPECT_EQ(host->dispids, (std::vector<int32_t>{4, 3, 1}));
  // The pointer must be back at its default of 0 although the save ended with an error.
  EXPECT_EQ(forms::screen().MousePointer(), 0);
  host->failSave = false;
  log.clear();
  user.click(button("cmdApply"));  // the busy flag was cleared
  EXPECT_EQ(log, (Log{"SettingsVerify", "SettingsSave"}));
}

TEST_F(ProtocolTest, TheSaveTracesItsEventsAndTheCancelFlag) {
  std::string file = sys::tempFolder() + "/container-trace.txt";
  ::setenv("QOR_DEBUG_OUTPUT", file.c_str(), 1);
  start();
  edit();
  user.click(button("cmdApply"));
  ::unsetenv("QOR_DEBUG_OUTPUT");
  // Binary mode keeps the CR LF pairs that are searched for below.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string t = text.str();
  auto at = [&](const std::string& s) { return t.find(s); };
  ASSERT_NE(at("-> QORContainer.cmdApply_Click()"), std::string::npos);
  EXPECT_LT(at("-> QORContainer.cmdApply_Click()"), at("-> QORContainer.DoSave()"));
  // The line breaks on both sides prove that the event line stands alone and without indentation,
  // unlike the variable lines.
  EXPECT_LT(at("-> QORContainer.DoSave()"), at("\r\nBefore RaiseEvent SettingsVerify\r\n"));
  EXPECT_LT(at("Before RaiseEvent SettingsVerify"), at("After RaiseEvent SettingsVerify"));
  EXPECT_NE(at("bCancel = False"), std::string::npos);
  // The edit before the click traces a Dirty Let as well, so the last one is looked for: the flag
  // is cleared only after SettingsSave has returned.
  EXPECT_LT(at("After RaiseEvent SettingsSave"), t.rfind("-> QORContainer.Dirty Let()"));
  EXPECT_NE(at("<- QORContainer.cmdApply_Click()"), std::string::npos);
}

// A failure in a button's work is traced as one line: the number run straight into
// the text, CR LF, then the source and the line number.
TEST_F(ProtocolTest, AnErrorIsTracedAsNumberTextThenSourceAndLine) {
  std::string file = sys::tempFolder() + "/container-error-trace.txt";
  ::setenv("QOR_DEBUG_OUTPUT", file.c_str(), 1);
  start();
  edit();
  host->failSave = true;
  user.click(button("cmdApply"));
  ::unsetenv("QOR_DEBUG_OUTPUT");
  host->failSave = false;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string t = text.str();
  // The later searches start at this entry line, so the failure must be traced within the error
  // routine and an earlier match cannot count.
  const size_t scope = t.find("-> QORContainer.DoError()");
  ASSERT_NE(scope, std::string::npos) << t;
  // With error 70 the number and "Permission denied" join without a space, and the 0 after the
  // source is the line number handed to the error routine.
  const size_t line = t.find("70Permission denied\r\nQORContainer.cmdApply_Click(): 0\r\n", scope);
  EXPECT_NE(line, std::string::npos) << t.substr(scope);
  // The trace is written before the host is told, so it stands in the file whatever the host does
  // in its Error event.
  EXPECT_LT(line, t.find("Before RaiseEvent QORContainer.Error", scope));
  ::remove(file.c_str());
}

}  // namespace
}  // namespace qorcntnr::testing
