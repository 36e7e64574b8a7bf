// The editor on a seeded capture database of its own: the batch class "Accounts"
// (Invoices with a saved PDF setup holding secrets, Letters with a text setup named
// "Letters out", Memos without a setup) and "Empty" without document classes; a
// scripted user answering every question; a virtual clock; the trace in a file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/Forms/ScriptedUser.h"
#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Tools/ZUDViewer-OC5/frmMain.h"

namespace zudviewer::testing {

using namespace orvane;
using namespace orvane::testing;

inline constexpr const char* kDbSecret = "hunter2-db";
inline constexpr const char* kConnectSecret = "DSN=acc;UID=clerk;PWD=topsecret-cs";
inline constexpr const char* kPropertySecret = "prop-secret-77";

class EditorTest : public ::testing::Test {
 public:
  void SetUp() override {
    ::setenv("QOR_DEBUG_OUTPUT", trace_.c_str(), 1);
    CaptureDbSeed seed(files_.path);
    seed.addUser(kUser, kPassword);
    SeedBatchClass accounts = accountsClass();
    accounts.docClasses.push_back({"Memos", {"Memo"}, {"Subject"}});
    seed.addBatchClass(accounts);
    seed.addBatchClass({"Empty", "", {}, {}, {1, 7}});
    seed.addReleaseScript({"Text Release"});
    seed.addReleaseScript({"PDF Release", 1, "4.0", "4.1", true, true});
    for (const char* v : {"Batch ID", "Batch Name", "Document Count"}) seed.addCaptureValue(v);
    seed.addImageType("TIFF Group 4", 6);
    seed.addImageType("JPEG", 14);
    seed.addReleaseSetup({"Accounts", "Invoices", "PDF Release", "", "/images/acc",
                          {{"PDF Enabled", "True"}, {"DbPassword", kPropertySecret}, {"OutputFolder", "/out"}},
                          {{"Vendor", 0, "PDF Title Header Link"}, {"Batch Name", 2, "Batch"}}});
    seed.addReleaseSetup({"Accounts", "Letters", "Text Release", "Letters out", "", {{"Format", "txt"}}, {}});
    seed.database().run(
        "UPDATE release_setups SET saved=1, user_name='clerk', password=?, connect_string=?, table_name='Invoices', "
        "text_file_path='/text', storage_type=2, image_type=14, skip_first_page=-1 WHERE name=''",
        {std::string(kDbSecret), std::string(kConnectSecret)});
  }
  void TearDown() override {
    if (form) {
      // A shutdown's unload asks nothing; the thread keeps no loaded form past the test.
      if (form->loaded()) forms::Unload(*form, forms::unloadMode::AppWindows);
      form->endProgram = nullptr;
      form = nullptr;
    }
    ::unsetenv("QOR_DEBUG_OUTPUT");
  }

  // Loads and shows the window, logged in directly.
  frmMain& open() {
    form = rt::make<frmMain>([this] { return zud::clsOrvaneWrapper::create({kUser, kPassword}, files_.path); });
    form->endProgram = [this] { ended = true; };
    forms::Load(*form);
    if (!form->ended()) form->Show();
    return *form;
  }

  // A fresh look at what the database holds for a setup, through a wrapper of its own.
  rt::Ref<ReleaseSetupData> stored(const std::string& batch, const std::string& doc) {
    auto w = zud::clsOrvaneWrapper::create({kUser, kPassword}, files_.path);
    w->SetActiveBatchDef(batch);
    w->SetActiveDocDef(doc);
    w->ActiveReleaseSetup = w->ReleaseSetup();
    return w->CreateSetupDataObject();
  }
  bool storedAllowNonImage(const std::string& batch) {
    return dbInt(CaptureDb(files_.path)
                     .query("SELECT allow_non_image FROM batch_classes WHERE name=?", {batch})
                     .at(0)[0]) != 0;
  }
  static std::vector<std::pair<std::string, std::string>> propertiesOf(ReleaseSetupData& d) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const rt::Variant& v : d.CustomProperties()->enumerate()) {
      auto p = rt::queryInterface<ReleaseCustomProperty>(v.asObject());
      out.emplace_back(p->get_Name(), p->get_Value());
    }
    return out;
  }
  static std::vector<std::string> linksOf(ReleaseSetupData& d) {
    std::vector<std::string> out;
    for (const rt::Variant& v : d.Links()->enumerate()) {
      auto l = rt::queryInterface<ReleaseLink>(v.asObject());
      out.push_back(l->get_Destination() + "=" + std::to_string(l->get_SourceType()) + ":" + l->get_Source());
    }
    return out;
  }
  std::vector<std::string> listOf(const forms::ComboBox& c) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < c.ListCount(); ++i) out.push_back(c.List(i));
    return out;
  }
  std::vector<forms::ScriptedUser::Request> messageBoxes() const {
    return user.requests(forms::ScriptedUser::Request::MessageBox);
  }
  std::string traceText() { return sys::fileExists(trace_) ? sys::readFile(trace_) : std::string(); }

  std::shared_ptr<sys::VirtualClock> clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scopedClock{clock};
  CaptureDbFiles files_;
  std::string trace_ = files_.folder + "/trace.txt";
  forms::ScriptedUser user;
  rt::Ref<frmMain> form;
  bool ended = false;
};

}  // namespace zudviewer::testing
