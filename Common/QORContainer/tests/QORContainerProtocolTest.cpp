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
#include "Platform/System/Folders.h"

namespace qorcntnr::testing {
namespace {

using sys::mb::Cancel;
using sys::mb::No;
using sys::mb::Yes;

class ProtocolTest : public FrameHost {};

// A host form of its own for each row of a table.
struct HostForm : FrameHost {
  void TestBody() override {}
};

TEST_F(ProtocolTest, InitRaisesSettingsNewForANewSetupAndSettingsFillForAnExistingOne) {
  facts->put_IsNew(-1);
  setup->put_Name("PDF release");
  frame->Init(setup.get());
  EXPECT_EQ(log, (Log{"ResourcesLoad", "SettingsNew"}));
  EXPECT_TRUE(frame->get_Dirty());
  EXPECT_TRUE(button("cmdApply").Enabled());
  EXPECT_EQ(frameControl->control<forms::Label>("lblBatchClassVal").Caption(), "Invoices");
  EXPECT_EQ(frameControl->control<forms::Label>("lblDocClassVal").Caption(), "Invoice");
  EXPECT_EQ(nameBox().Text(), "PDF release");
  EXPECT_EQ(tabs->Tab(), 0);

  log.clear();
  facts->put_IsNew(0);
  tabs->setTab(2);
  frame->Init(setup.get());
  EXPECT_EQ(log, (Log{"ResourcesLoad", "SettingsFill"}));
  EXPECT_FALSE(frame->get_Dirty());  // also though the name box's change set it
  EXPECT_FALSE(button("cmdApply").Enabled());
  EXPECT_EQ(tabs->Tab(), 0);
  EXPECT_EQ(host->dispids, (std::vector<int32_t>{2, 6, 2, 5}));
}

// One row: the frame's state, what the person does, how the host and the save
// question answer, and what must follow.
enum class Act { OK, Cancel, Apply, CloseBox };
struct Row {
  const char* name;
  bool dirty;
  Act act;
  std::deque<int32_t> answers;
  bool refuseVerify, refuseSave, keepOpen, failSave;
  Log events;
  bool committed, open, dirtyAfter;
};

const char* kAsk = "Ask Setup";
const char* kUnloadSaved = "Unload userCanceled=False";
const char* kUnloadNotSaved = "Unload userCanceled=True";

TEST(ProtocolTableTest, SaveUnloadAndCancelByTheHostsAnswers) {
  const std::string saveFailed = "Error 70 ";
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
      case Act::CloseBox: c.user.closeWindow(*c.form); break;
    }
    EXPECT_EQ(c.log, row.events);
    EXPECT_EQ(c.committed(), row.committed);
    EXPECT_EQ(c.form->isShown(), row.open);
    EXPECT_EQ(c.frame->get_Dirty(), row.dirtyAfter);
    if (row.act == Act::CloseBox) {
      EXPECT_EQ(c.form->loaded(), row.open);
    }
    EXPECT_TRUE(c.dialogs.answers.empty());
  }
}

}  // namespace
}  // namespace qorcntnr::testing
