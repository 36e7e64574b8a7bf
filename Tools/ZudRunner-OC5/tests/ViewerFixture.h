// The batch tree control on a host form over the wrapper's seeded database, with a
// scripted user answering its menus, questions and dialogs.
#pragma once

#include <gmock/gmock.h>

#include "Platform/Runtime/Text.h"

#include "Platform/Forms/Form.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/System/Settings.h"
#include "Tools/ZudRunner-OC5/QORBatchViewer.h"
#include "Tools/ZudRunner-OC5/tests/WrapperFixture.h"

namespace zud::testing {

class ViewerTest : public WrapperTest {
 protected:
  void SetUp() override {
    WrapperTest::SetUp();
    w_ = wrapper();
  }
  void TearDown() override {
    if (host_->loaded()) forms::Unload(*host_);
  }

  // A sample batch of the form type in the release queue of Accounts.
  std::string sampleBatch(int16_t documents, const std::string& form = "Invoice Form",
                          const std::string& doc = "Invoices") {
    return WrapperTest::sampleBatch(*w_, documents, form, doc);
  }

  QORBatchViewer& show() {
    viewer_ = &forms::siteUserControl<QORBatchViewer>(*host_, "viewer");
    viewer_->wrapperSource = [this] { return w_; };
    viewer_->Error = [this](int32_t code, const std::string& msg) { errors_.push_back(std::to_string(code) + " : " + msg); };
    viewer_->Log = [this](const std::string& line) { events_.push_back("Log " + line); };
    viewer_->Move(0, 0, 6000, 6000);
    host_->Show();
    return *viewer_;
  }

  forms::TreeNode& node(const std::string& key) {
    forms::TreeNode* n = viewer_->tvUpgrade.Nodes().find(key);
    if (!n) throw std::logic_error("no node " + key);
    return *n;
  }
  // The document node keys: batch, NUL, number, NUL, class, NUL, occurrence.
  static std::string docKey(const std::string& batch, int number, const std::string& cls = "Accounts", int occ = 1) {
    const std::string nul(1, '\0');
    return batch + nul + std::to_string(number) + nul + cls + nul + std::to_string(occ);
  }

  // The tree, depth first: one line per node, indented, "text [image]".
  std::vector<std::string> treeLines() {
    std::vector<std::string> out;
    std::function<void(const std::vector<forms::TreeNode*>&, int)> walk = [&](const auto& nodes, int depth) {
      for (forms::TreeNode* n : nodes) {
        out.push_back(std::string(2 * depth, ' ') + n->Text() + " [" + rt::CStr(n->Image()) + "]");
        walk(n->children(), depth + 1);
      }
    };
    walk(viewer_->tvUpgrade.Nodes().roots(), 0);
    return out;
  }
  std::vector<std::string> logBoxLines() { return rt::split(viewer_->txtMessage.Text(), "\r\n"); }

  forms::ScriptedUser user_;
  rt::Ref<forms::Form> host_ = rt::make<forms::Form>();
  QORBatchViewer* viewer_ = nullptr;
  rt::Ref<clsOrvaneWrapper> w_;
  std::vector<std::string> errors_, events_;
};

}  // namespace zud::testing
