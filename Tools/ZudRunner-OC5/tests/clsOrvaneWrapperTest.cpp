// The wrapper's login, active objects, release-setup keys, release side and
// form-key cache on a seeded capture database.
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

#include <functional>

#include "Platform/Forms/ScriptedUser.h"
#include "Platform/System/Faults.h"
#include "Platform/System/Settings.h"
#include "Tools/ZudRunner-OC5/WrapperLogin.h"
#include "Tools/ZudRunner-OC5/tests/WrapperFixture.h"

namespace zud::testing {
namespace {

// Each test drives a clsOrvaneWrapper over the fixture's database file and compares active
// objects, raised errors, the wrapper's log and the journal that the release script writes.
// Creating a wrapper logs in and selects the first classes, so SQL that must shape the start runs
// before wrapper(), while later SQL changes what a living wrapper finds on its next lookup. Faults
// are provoked by properties stored in the setups, by cleared active objects or by a simulated
// full disk. The constant below is the error number of a refused login: the cast keeps the bit
// pattern, which makes it negative as a signed 32-bit value.
constexpr int32_t kLoginFailed = static_cast<int32_t>(0x80043011u);

// Reads the name late-bound, so one helper serves batch classes, document classes and form types
// alike. An unset reference gives a text instead of a null access, and a failed comparison then
// says so readably.
std::string nameOf(const rt::Ref<rt::Object>& o) { return o ? rt::CStr(rt::getProperty(o.get(), "Name")) : "(nothing)"; }

TEST_F(WrapperTest, CreationLogsInAndSelectsTheFirstOfEverything) {
  auto w = wrapper();
  EXPECT_EQ(nameOf(w->ActiveBatchDef), "Accounts");
  EXPECT_EQ(nameOf(w->ActiveDocDef), "Invoices");
  EXPECT_EQ(nameOf(w->ActiveFormDef), "Invoice Form");
  // No batch is chosen at login. The batch members therefore refuse to work until
  // SetActiveBatchInfo has been called.
  EXPECT_FALSE(w->ActiveBatchInfo);
  ASSERT_TRUE(w->ActiveReleaseSetup);
  // The setup follows the selected document class, here the first one.
  EXPECT_EQ(w->ActiveReleaseSetup->get_DocDef()->get_Name(), "Invoices");
}

TEST_F(WrapperTest, ADatabaseWithoutBatchClassesLeavesEveryActiveObjectNothing) {
  database().run("DELETE FROM batch_classes");
  forms::ScriptedUser user;  // no box is expected: one would fail the test
  auto w = wrapper();
  EXPECT_FALSE(w->ActiveBatchDef);
  EXPECT_FALSE(w->ActiveDocDef);
  EXPECT_FALSE(w->ActiveBatchInfo);
  EXPECT_FALSE(w->ActiveFormDef);
  EXPECT_FALSE(w->ActiveReleaseSetup);
  // The collection itself is still handed out when there are no batch classes; it is just empty.
  EXPECT_EQ(w->BatchDefCol()->Count(), 0);
  user.expectDone();
}

TEST_F(WrapperTest, AFailedLoginGivesNoWrapper) {
  // A wrong password and an unknown user must raise the same number, so the caller cannot tell the
  // two apart by it.
  for (const LoginCredentials& c : {LoginCredentials{kUser, "wrong"}, LoginCredentials{"", ""},
                                    LoginCredentials{"nobody", kPassword}}) {
    rt::Ref<clsOrvaneWrapper> w;
    // The error leaves the lambda before the assignment takes place, so w must still be unset
    // afterwards.
    EXPECT_EQ(raised([&] { w = clsOrvaneWrapper::create(c, files_.path); }), kLoginFailed) << c.userName;
    EXPECT_FALSE(w);
  }
}

TEST_F(WrapperTest, TheLoginDialogAsksUntilTheDatabaseAcceptsAndKeepsOnlyTheUserName) {
  forms::ScriptedUser user;
  // The steps below type only passwords. The login can succeed only if the dialog takes the user
  // name from this setting.
  sys::SaveSetting("ZudRunner-OC5", kLoginSection, kLoginUserKey, kUser);
  // The first OK is refused and the dialog stays open for the second password. All four steps must
  // be queued before loginWrapper, which returns only when the dialog is finished.
  user.typeInto("txtPassword", "wrong").clickOn("cmdOK").typeInto("txtPassword", kPassword).clickOn("cmdOK");
  auto w = loginWrapper("ZudRunner-OC5", "Login", files_.path);
  ASSERT_TRUE(w);
  EXPECT_EQ(nameOf(w->ActiveBatchDef), "Accounts");
  EXPECT_EQ(user.stepsLeft(), 0u);
  auto stored = sys::GetAllSettings("ZudRunner-OC5", kLoginSection);
  // The whole section is compared, not just the user name, so a stored password would show up as a
  // second pair.
  EXPECT_EQ(stored, (std::vector<std::pair<std::string, std::string>>{{kLoginUserKey, kUser}}));

  user.clickOn("cmdCancel");
  // Cancelling raises the number of a refused login; only source and description tell the two
  // apart.
  EXPECT_EQ(raisedError([&] { loginWrapper("ZudRunner-OC5", "Login", files_.path); }),
            (Raised{kLoginFailed, "clsOrvaneWrapper", "Login cancelled"}));
}

TEST_F(WrapperTest, ActiveObjectsAreFoundByExactNames) {
  auto w = wrapper();
  // The name differs from "Accounts" in case alone, which is enough to be unknown. The active
  // batch class must survive the refusal.
  EXPECT_EQ(raisedError([&] { w->SetActiveBatchDef("accounts"); }),
            (Raised{-1, "clsOrvaneWrapper::SetActiveBatchDef", "Unknown batch def name"}));
  EXPECT_EQ(nameOf(w->ActiveBatchDef), "Accounts");
  // Unknown document class and form type names are ignored without an error and keep the
  // selection, unlike unknown batch class and batch names, which raise -1.
  w->SetActiveDocDef("No such class");
  w->SetActiveFormDef("No such form");
  EXPECT_EQ(nameOf(w->ActiveDocDef), "Invoices");
  EXPECT_EQ(nameOf(w->ActiveFormDef), "Invoice Form");
  EXPECT_EQ(raisedError([&] { w->SetActiveBatchInfo("B 1"); }),
            (Raised{-1, "clsOrvaneWrapper::SetActiveBatchInfo", "Unknown batch name"}));

  w->SetActiveDocDef("Letters");
  w->SetActiveFormDef("Letter");
  EXPECT_EQ(nameOf(w->ActiveDocDef), "Letters");
  EXPECT_EQ(nameOf(w->ActiveFormDef), "Letter");
  // The release setup of a document class is found also when it is not the first.
  EXPECT_EQ(w->ReleaseSetup()->get_SetupText(), "Letters out");
  EXPECT_EQ(w->ReleaseScript()->get_Name(), "Recording");

  // A batch class without document classes: nothing below it is active.
  w->SetActiveBatchDef("Empty");
  EXPECT_FALSE(w->ActiveDocDef);
  EXPECT_FALSE(w->ActiveFormDef);
  EXPECT_FALSE(w->ActiveReleaseSetup);
  // Selecting a batch class fills the levels below it again, so the cleared state left by "Empty"
  // does not stick.
  w->SetActiveBatchDef("Transfers");
  EXPECT_EQ(nameOf(w->ActiveDocDef), "Transfer");
  EXPECT_EQ(nameOf(w->ActiveFormDef), "Transfer Form");
  ASSERT_TRUE(w->ActiveReleaseSetup);
}

TEST_F(WrapperTest, ReleaseSetupKeysWriteTheIdWithASignPosition) {
  struct Case {
    int64_t id;
    std::string ending;
  };
  // A non-negative id gets a blank where a negative one has its minus sign: 12 ends in ": 12", 0
  // in ": 0" and -3 in ":-3". SetActiveReleaseSetup must find the setup by exactly the text that
  // ReleaseSetupKey builds.
  for (const Case& c : {Case{12, ": 12"}, Case{0, ": 0"}, Case{-3, ":-3"}}) {
    database().run("UPDATE release_setups SET id=? WHERE name='Letters out'", {c.id});
    auto w = wrapper();
    w->SetActiveDocDef("Letters");
    const std::string key = "RS_KEY::Letters:Accounts:Recording - Letters out" + c.ending;
    EXPECT_EQ(ReleaseSetupKey(*w->ReleaseSetup()), key);
    w->SetActiveReleaseSetup(key);
    EXPECT_EQ(w->ActiveReleaseSetup->get_Id(), c.id);
    // Moves the row off the tested id, to 112, 100 and finally 97. The next round finds it by
    // name, so the changed id does not matter there.
    database().run("UPDATE release_setups SET id=? WHERE id=?", {c.id + 100, c.id});
  }
  // Without the blank in front of the id, nothing matches.
  auto w = wrapper();
  auto before = w->ActiveReleaseSetup->get_Id();
  w->SetActiveReleaseSetup("RS_KEY::Letters:Accounts:Recording - Letters out:" + std::to_string(before + 100));
  // A key that matches no setup raises nothing and leaves the active setup as it was.
  EXPECT_EQ(w->ActiveReleaseSetup->get_Id(), before);
  EXPECT_EQ(ReleaseSetupKey(*w->ActiveReleaseSetup), "RS_KEY::Invoices:Accounts:Recording:" + signedId(before));
}

TEST_F(WrapperTest, HostsCallTheWrapperByName) {
  auto w = wrapper();
  // The member numbers are fixed here because a host may bind by number instead of by name;
  // renumbering the members would make such a host reach the wrong one.
  EXPECT_EQ(w->idOfName("ActiveBatchInfo"), 1);
  EXPECT_EQ(w->idOfName("isCached"), 32);
  rt::callMethod(w.get(), "SetActiveDocDef", {rt::Variant("Letters")});
  EXPECT_EQ(nameOf(rt::getProperty(w.get(), "ActiveDocDef").asObject()), "Letters");
  EXPECT_EQ(rt::CStr(rt::callMethod(w.get(), "GetBatchStateString", {rt::Variant(int32_t{10})})), "READY  SUSPENDED");
  // An empty variant, not only an object reference of Nothing, clears an object property.
  rt::setProperty(w.get(), "ActiveDocDef", rt::Variant());
  EXPECT_FALSE(w->ActiveDocDef);
  // 438 is the runtime's error for a member that the object does not support, so Logout is not
  // open to late-bound callers.
  EXPECT_EQ(raised([&] { rt::callMethod(w.get(), "Logout"); }), 438);
}

// A late-bound client may set the active batch or document class to Nothing; the
// members that work on it raise 91 (object not set) instead of failing the process.
TEST_F(WrapperTest, MembersOnAnActiveClassSetToNothingRaise91) {
  // A variant that holds an object reference set to nothing, as opposed to the empty variant of
  // the test above.
  const rt::Variant nothing{rt::Ref<rt::Object>()};
  auto w = wrapper();
  // The batch and the script are obtained while both classes are still set. The arguments in the
  // table are then valid, and the cleared class is the only cause of the error.
  const std::string batch = w->CreateNewScanBatch(1, 1);
  const rt::Variant script = rt::callMethod(w.get(), "ReleaseScript");
  ASSERT_TRUE(script.asObject());
  struct Case {
    const char* cleared;
    const char* member;
    rt::Variant argument;
  };
  const Case cases[] = {
      {"ActiveBatchDef", "MoveToRelease", rt::Variant(batch)},
      {"ActiveBatchDef", "ChangeReleaseScript", script},
      {"ActiveBatchDef", "ChangeReleaseScriptKeepOldData", script},
      {"ActiveDocDef", "ChangeReleaseScript", script},
      {"ActiveDocDef", "ChangeReleaseScriptKeepOldData", script},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cleared) + " " + c.member);
    // Each case clears a class on a client of its own, so w keeps both classes for the two calls
    // after the loop.
    auto client = wrapper();
    rt::setProperty(client.get(), c.cleared, nothing);
    EXPECT_EQ(raised([&] { rt::callMethod(client.get(), c.member, {c.argument}); }), 91);
  }
  // And a script argument of Nothing, with both classes set.
  EXPECT_EQ(raised([&] { rt::callMethod(w.get(), "ChangeReleaseScript", {nothing}); }), 91);
  EXPECT_EQ(raised([&] { rt::callMethod(w.get(), "ChangeReleaseScriptKeepOldData", {nothing}); }), 91);
}

TEST_F(WrapperTest, BatchStateTexts) {
  auto w = wrapper();
  struct Case {
    int32_t state;
    std::string text;
  };
  // The text is put together from bits: 2 gives "READY ", 8 gives " SUSPENDED" and 4 gives "
  // INPROGRESS", in that order. For 10 = 2 + 8 the trailing and the leading blank meet, hence two
  // blanks in the middle. The bits 1 and 16 add no text.
  for (const Case& c : {Case{0, ""}, Case{2, "READY "}, Case{4, " INPROGRESS"}, Case{10, "READY  SUSPENDED"},
                        Case{14, "READY  SUSPENDED INPROGRESS"}, Case{1 | 16, ""}}) {
    EXPECT_EQ(w->GetBatchStateString(c.state), c.text) << c.state;
  }
}

TEST_F(WrapperTest, SetupReleaseRunsTheScriptsSetupAndRaisesItsFailures) {
  auto w = wrapper();
  w->SetupRelease();
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Finding active batch.", "BatchDef:Accounts", "Document Def:Invoices",
                                                 "Opening Script", "Running UI", "Closing Script"}));
  EXPECT_EQ(scriptJournal(), "runui Invoices\n");

  // The stored property makes the script's RunUI return 5. That status becomes the error number
  // itself, and the script is still closed before the error is raised.
  database().run("INSERT INTO setup_properties(setup_id, name, value) SELECT id, 'RunUIStatus', '5' FROM release_setups "
                 "WHERE name='set up'");
  EXPECT_EQ(raisedError([&] { w->SetupRelease(); }), (Raised{5, "SetupRelease", "ReleaseController.RunUI failed"}));
  EXPECT_EQ(takeLastLine(), "Closing Script");
  // Status 2 is no failure: SetupRelease returns without an error, and the log ends at "Running
  // UI" with no closing line.
  database().run("UPDATE setup_properties SET value='2' WHERE name='RunUIStatus'");
  w->SetupRelease();
  EXPECT_EQ(takeLastLine(), "Running UI");

  // A controller that cannot open the script: the line stays, and the caller hears of it.
  database().run("UPDATE release_scripts SET prog_id='OrvaneTest.NoSuchScript' WHERE name='Recording'");
  // Here the number is always -1 and the controller's status 11 stands only in the text. The
  // description goes on after it, so rfind with position 0 compares just the beginning.
  Raised r = raisedError([&] { w->SetupRelease(); });
  EXPECT_EQ(r.number, -1);
  EXPECT_EQ(r.source, "SetupRelease");
  EXPECT_EQ(r.description.rfind("Controller setup failed:11", 0), 0u) << r.description;
  EXPECT_EQ(takeLastLine(), "Controller setup failed:11");

  // This batch class has no document classes, so there is no setup and no script to open.
  w->SetActiveBatchDef("Empty");
  EXPECT_EQ(raisedError([&] { w->SetupRelease(); }), (Raised{-1, "SetupRelease", "No release script for this document."}));
}

TEST_F(WrapperTest, UpgradeReleaseRunsTheUpgradeActionAndRaisesItsFailure) {
  auto w = wrapper();
  // The classes are passed by name and looked up, and both names are logged as steps before the
  // script is opened. The journal shows that the script receives action 10 and no RunUI call.
  w->UpgradeRelease("Accounts", "Invoices");
  EXPECT_EQ(scriptJournal(), "action 10\n");
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Determining batch def from batch name...",
                                                 "Determining doc def from doc name...", "Opening Script",
                                                 "Executing ActionEvent() for script upgrade.", "Closing Script"}));
  EXPECT_EQ(raisedError([&] { w->UpgradeRelease("accounts", "Invoices"); }), (Raised{-1, "", "Could not find batch def."}));

  // Adds the failing status to each setup that has a FailWhenValue property. Unlike a RunUI
  // failure, the 7 does not become the error number: that is -1, and 7 follows the text.
  database().run("INSERT INTO setup_properties(setup_id, name, value) SELECT setup_id, 'ActionStatus', '7' "
                 "FROM setup_properties WHERE name='FailWhenValue'");
  Raised r = raisedError([&] { w->UpgradeRelease("Accounts", "Invoices"); });
  EXPECT_EQ(r.number, -1);
  EXPECT_EQ(r.description.rfind("Controller script upgrade failed:7", 0), 0u) << r.description;
}

TEST_F(WrapperTest, SetupDataAndScriptChanges) {
  auto w = wrapper();
  auto data = w->CreateSetupDataObject();
  EXPECT_EQ(data->get_DocClassName(), "Invoices");
  EXPECT_EQ(data->CustomProperties()->Item(rt::Variant("OutputFolder"))->get_Value(), out_);
  EXPECT_EQ(w->ReleaseScriptCol()->Count(), 4);

  auto text = itemAs<orvane::ReleaseScript>(w->adminDatabase()->ReleaseScripts(), rt::Variant("PDF Release"));
  // The document class has no setup in the active batch class: nothing changes,
  // the release mode included.
  w->SetActiveDocDef("Letters");
  // Deleted after the document class was selected, so the change below must notice the missing row
  // by looking in the database.
  database().run("DELETE FROM release_setups WHERE name='Letters out'");
  const int32_t mode = w->ActiveBatchDef->get_ReleaseMode();
  // KeepOldData gives up after logging that there is no setup. ChangeReleaseScript, in the same
  // situation, goes on and adds one.
  w->ChangeReleaseScriptKeepOldData(text);
  EXPECT_EQ(w->ActiveBatchDef->get_ReleaseMode(), mode);
  EXPECT_EQ(takeLastLine(), "Could not find releasesetup matching document and batch to delete!");

  w->SetActiveDocDef("Invoices");
  w->ChangeReleaseScriptKeepOldData(text);  // mode flag 1: release mode 2
  EXPECT_EQ(w->ActiveBatchDef->get_ReleaseMode(), 2);
  EXPECT_EQ(w->ReleaseScript()->get_Name(), "PDF Release");
  EXPECT_EQ(w->CreateSetupDataObject()->CustomProperties()->Count(), 2);  // the old data stays

  // A script without the mode flag: release mode 3.
  w->ChangeReleaseScriptKeepOldData(
      itemAs<orvane::ReleaseScript>(w->adminDatabase()->ReleaseScripts(), rt::Variant("Text Release")));
  EXPECT_EQ(w->ActiveBatchDef->get_ReleaseMode(), 3);

  w->ActiveReleaseSetup = w->ReleaseSetup();
  // In contrast to KeepOldData, this replaces the setup instead of switching its script, and the
  // batch class is published at the end.
  w->ChangeReleaseScript(itemAs<orvane::ReleaseScript>(w->adminDatabase()->ReleaseScripts(), rt::Variant("Recording")));
  EXPECT_EQ(w->ReleaseScript()->get_Name(), "Recording");
  EXPECT_EQ(w->ReleaseSetup()->get_SetupText(), "");  // a new setup: the old data is gone
  EXPECT_EQ(takeLastLine(), "BatchDef published.");

  // The document class is cleared first and the batch class after it, so each refusal is met
  // separately.
  w->ActiveDocDef = nullptr;
  EXPECT_EQ(raisedError([&] { w->CreateSetupDataObject(); }),
            (Raised{-1, "clsOrvaneWrapper.CreateSetupDataObject", "Bad DocumentDef name"}));
  w->ActiveBatchDef = nullptr;
  EXPECT_EQ(raisedError([&] { w->PublishBatchDef(); }), (Raised{-1, "PublishBatchDef", "No active batch def selected!"}));
}

// Every refusal of the wrapper reaches the person (the tree's or the editor's error
// box) with its own source and reason.
TEST_F(WrapperTest, EachRefusalNamesItsSourceAndReason) {
  using Step = std::function<void(clsOrvaneWrapper&)>;
  // No preparation is needed for the batch refusals, since a new wrapper has no active batch.
  const Step asCreated = [](clsOrvaneWrapper&) {};
  const Step noBatchClass = [](clsOrvaneWrapper& w) { w.ActiveBatchDef = nullptr; };
  struct Case {
    const char* what;
    Step prepare, call;
    Raised expected;
  };
  const Case cases[] = {
      {"setup data without a batch class", noBatchClass, [](clsOrvaneWrapper& w) { w.CreateSetupDataObject(); },
       {-1, "clsOrvaneWrapper.CreateSetupDataObject", "No ActiveBatchDef"}},
      {"setup data of a class without a setup", [](clsOrvaneWrapper& w) { w.SetActiveBatchDef("Drafts"); },
       [](clsOrvaneWrapper& w) { w.CreateSetupDataObject(); },
       {-1, "clsOrvaneWrapper.CreateSetupDataObject", "No release script for this document."}},
      {"upgrade without a document class", [](clsOrvaneWrapper& w) { w.ActiveDocDef = nullptr; },
       [](clsOrvaneWrapper& w) { w.UpgradeRelease("Accounts", "Invoices"); }, {-1, "", "Could not find document."}},
      {"setup without a batch class", noBatchClass, [](clsOrvaneWrapper& w) { w.SetupRelease(); },
       {-1, "SetupRelease", "No BatchDef selected!"}},
      {"sample batch without a batch class", noBatchClass, [](clsOrvaneWrapper& w) { w.CreateNewScanBatch(1, 1); },
       {-1, "CreateNewScanBatch", "No active batch def"}},
      {"state change without a batch", asCreated, [](clsOrvaneWrapper& w) { w.ChangeBatchState(8); },
       {-1, "ChangeBatchState", "No active batch info"}},
      {"release without a batch", asCreated, [](clsOrvaneWrapper& w) { w.ReleaseBatch(false); },
       {-1, "ReleaseBatch", "No batch selected"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new wrapper for each case keeps one preparation from reaching the next case.
    auto w = wrapper();
    c.prepare(*w);
    EXPECT_EQ(raisedError([&] { c.call(*w); }), c.expected);
  }
  // The upgrade says how far it came before it found no document class.
  auto w = wrapper();
  w->ActiveDocDef = nullptr;
  // Drops the lines logged so far, so that the comparison covers the upgrade alone. The error
  // itself was compared in the table above and is ignored here.
  takeLog();
  raisedError([&] { w->UpgradeRelease("Accounts", "Invoices"); });
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Determining batch def from batch name...",
                                                 "Determining doc def from doc name..."}));
  EXPECT_EQ(scriptJournal(), "");
}

// A document class without a setup in its batch class gets one with the chosen
// script; the log says there was none to replace, then the class is published.
TEST_F(WrapperTest, ChangingTheScriptOfAClassWithoutASetupAddsOne) {
  auto w = wrapper();
  w->SetActiveBatchDef("Drafts");
  ASSERT_FALSE(w->ActiveReleaseSetup);
  takeLog();
  w->ChangeReleaseScript(itemAs<orvane::ReleaseScript>(w->adminDatabase()->ReleaseScripts(), rt::Variant("Recording")));
  // The missing setup is only a log line here, not an error, and the work continues up to the
  // publish.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Could not find releasesetup matching document and batch to delete!",
                                                 "Publish BATCHDEF: Drafts", "BatchDef published."}));
  ASSERT_TRUE(w->ReleaseScript());
  EXPECT_EQ(w->ReleaseScript()->get_Name(), "Recording");
}

// A publish the database refuses reaches the caller as the wrapper's own text,
// and the form-key cache stays as it was.
TEST_F(WrapperTest, AFailedPublishIsReportedAndKeepsTheCache) {
  auto w = wrapper();
  const std::string name = w->CreateNewScanBatch(1, 1);
  w->SetActiveBatchInfo(name);
  // Asking for the form keys puts the batch into the cache; IsCached then answers by batch name.
  w->GetCachedFormKeys(w->ActiveBatchInfo, w->ActiveBatchDef);
  takeLog();
  {
    // The fault lasts only for this block, so the checks after it work on a disk that is no longer
    // full.
    sys::ScopedFault full(sys::Fault::DiskFull, files_.folder);
    EXPECT_EQ(raisedError([&] { w->PublishBatchDef(); }),
              (Raised{-1, "clsOrvaneWrapper.PublishBatchDef", "Could not publish (try publishing in Orvane Admin)"}));
  }
  // The line is written before the attempt. A failed publish therefore leaves it without the
  // "BatchDef published." that follows on success.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Publish BATCHDEF: Accounts"}));
  EXPECT_TRUE(w->IsCached(name));
}

// A document class that two batch classes share has a setup in each: each batch
// class finds its own, and a change of the script in one leaves the other's alone.
TEST_F(WrapperTest, ASharedDocumentClassHasItsReleaseSetupFoundByTheBatchClass) {
  {
    // The seed lives in a block of its own, so its connection is gone before the wrapper opens the
    // same file.
    CaptureDbSeed seed(files_.path);
    seed.database().run(
        "INSERT INTO batch_class_docs(batch_class_id, doc_class_id) SELECT b.id, d.id FROM batch_classes b, "
        "doc_classes d WHERE b.name='Transfers' AND d.name='Invoices'");
    seed.addReleaseSetup({"Transfers", "Invoices", "Recording", "Transfer out", "", {{"OutputFolder", out_}}, {}});
  }
  auto w = wrapper();
  w->SetActiveBatchDef("Transfers");
  // Selecting "Transfers" activates its first document class, so the shared one must be chosen
  // explicitly.
  w->SetActiveDocDef("Invoices");
  EXPECT_EQ(w->ReleaseSetup()->get_SetupText(), "Transfer out");
  EXPECT_EQ(w->ReleaseSetup()->get_BatchDef()->get_Name(), "Transfers");
  w->ChangeReleaseScriptKeepOldData(
      itemAs<orvane::ReleaseScript>(w->adminDatabase()->ReleaseScripts(), rt::Variant("PDF Release")));
  EXPECT_EQ(w->ReleaseScript()->get_Name(), "PDF Release");

  // Back in "Accounts" the first document class is "Invoices" again, now with that batch class's
  // own setup: still the "Recording" script and both custom properties, although the other setup
  // has moved to "PDF Release".
  w->SetActiveBatchDef("Accounts");
  ASSERT_TRUE(w->ActiveReleaseSetup);
  EXPECT_EQ(w->ActiveReleaseSetup->get_BatchDef()->get_Name(), "Accounts");
  EXPECT_EQ(w->ReleaseSetup()->get_SetupText(), "");
  EXPECT_EQ(w->ReleaseScript()->get_Name(), "Recording");
  EXPECT_EQ(w->CreateSetupDataObject()->CustomProperties()->Count(), 2);
}

}  // namespace
}  // namespace zud::testing
