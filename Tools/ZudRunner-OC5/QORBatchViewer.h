// QORBatchViewer: the batch runner's tree of the capture database. Per batch class
// its document classes; per document class its form types and the release scripts
// set up for it; under each form type one node per document of every batch of the
// class. A click on a node makes its objects the active objects of the control's
// wrapper and raises a selection event; a right click opens the node kind's command
// menu (release, delete, suspend documents; import a sample batch for a form type;
// set up, publish, change or upgrade a release script). Below the tree lies the log
// box, which collects the wrapper's progress lines.
//
// The host drives it as a user control: site, LoadState, show (the control gets its
// wrapper from the host's wrapperSource and builds the tree), Refresh, SaveState.
// Failures of the control's own event handling reach the host through Error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Forms/ImageList.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/TreeView.h"
#include "Platform/Forms/UserControl.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace zud {

// The node kinds; the value is the node's image index in imglUpgrade.
enum BatchTreeNodeKind : int16_t {
  BatchDefNode = 1,
  DocumentDefNode = 2,
  ReleaseScriptNode = 3,
  DocumentNode = 4,
  FormDefNode = 5,
  OutOfDateNode = 6,
};

// Dispatch identifiers of the members the runner calls by name.
namespace viewerDispid {
inline constexpr int32_t Refresh = 0x6003001F;
inline constexpr int32_t SaveState = 0x60030023;
inline constexpr int32_t LoadState = 0x60030024;
inline constexpr int32_t NodeCount = 0x68030000;
inline constexpr int32_t VisibleLog = 0x68030001, VisibleDocumentNodes = 0x68030002, VisibleScriptNodes = 0x68030003,
                         VisibleDocumentDefNodes = 0x68030004, VisibleOutOfDateNodes = 0x68030005,
                         VisibleFormDefNodes = 0x68030006;
}  // namespace viewerDispid

class QORBatchViewer : public forms::UserControl {
 public:
  QORBatchViewer();
  ~QORBatchViewer() override;
  std::string typeName() const override { return "QORBatchViewer"; }

  // ---- Public interface ----
  // Lays the control out, then builds the tree when it is empty (or bFullUpdate)
  // or updates its document nodes; the selected node stays selected unless the
  // update was full. A failure of the database reaches the caller.
  void Refresh(bool bFullUpdate);
  void Refresh() override { Refresh(false); }
  // The import values and the two check marks, under the application's settings.
  void SaveState(const std::string& strAPPName);
  void LoadState(const std::string& strAPPName);
  bool VisibleLog() const { return visibleLog_; }
  void setVisibleLog(bool on);
  bool VisibleDocumentNodes() const { return visibleDocumentNodes_; }
  void setVisibleDocumentNodes(bool on) { setNodeFlag(visibleDocumentNodes_, on, "VisibleDocumentNodes"); }
  bool VisibleScriptNodes() const { return visibleScriptNodes_; }
  void setVisibleScriptNodes(bool on) { setNodeFlag(visibleScriptNodes_, on, "VisibleScriptNodes"); }
  bool VisibleDocumentDefNodes() const { return visibleDocumentDefNodes_; }
  void setVisibleDocumentDefNodes(bool on) { setNodeFlag(visibleDocumentDefNodes_, on, "VisibleDocumentDefNodes"); }
  bool VisibleOutOfDateNodes() const { return visibleOutOfDateNodes_; }
  void setVisibleOutOfDateNodes(bool on) { setNodeFlag(visibleOutOfDateNodes_, on, "VisibleOutOfDateNodes"); }
  bool VisibleFormDefNodes() const { return visibleFormDefNodes_; }
  void setVisibleFormDefNodes(bool on) { setNodeFlag(visibleFormDefNodes_, on, "VisibleFormDefNodes"); }
  int16_t NodeCount() { return static_cast<int16_t>(tvUpgrade.Nodes().Count()); }

  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

  // ---- Events, in interface order ----
  forms::Event<void(const std::string& strLog)> Log;
  forms::Event<void(int32_t lCode, const std::string& strMsg)> Error;
  forms::Event<void(const rt::Ref<orvane::BatchInfo>& oBatchInfo, int16_t nDocNum)> DocumentNodeSelected;
  forms::Event<void(const rt::Ref<orvane::ReleaseScript>& oScript)> ReleaseScriptNodeSelected;
  forms::Event<void(const rt::Ref<orvane::DocDef>& oDocDef)> DocumentDefNodeSelected;
  forms::Event<void(const rt::Ref<orvane::BatchDef>& oBatchDef)> BatchDefNodeSelected;
  forms::Event<void(const rt::Ref<orvane::FormDef>& oFormDef)> FormDefNodeSelected;
  forms::Event<void()> OutOfDateNodeSelected;

  // ---- Outside the original interface ----
  // Where the control gets its logged-in wrapper when it is shown (the runner logs
  // in through the login dialog; tests log in directly).
  std::function<rt::Ref<clsOrvaneWrapper>()> wrapperSource;
  const rt::Ref<clsOrvaneWrapper>& wrapper() const { return m_oOrvaneObj; }
  static const char* toolTipOf(int16_t kind);

  // ---- Constituent controls ----
  forms::TreeView& tvUpgrade;
  forms::ImageList& imglUpgrade;
  forms::TextBox& txtMessage;
  forms::Menu& mnuDocument;
  forms::Menu& mnuDocumentRelease;
  forms::Menu& mnuDocumentDelete;
  forms::Menu& mnuDocumentMakeSuspended;
  forms::Menu& mnuDocumentSep;
  forms::Menu& mnuDocumentKeepAfterRelease;
  forms::Menu& mnuForm;
  forms::Menu& mnuFormImport;
  forms::Menu& mnuScript;
  forms::Menu& mnuScriptSetup;
  forms::Menu& mnuScriptPublish;
  forms::Menu& mnuScriptChange;
  forms::Menu& mnuScriptUpgrade;
  forms::Menu& mnuScriptSep;
  forms::Menu& mnuScriptAutoPublish;

 private:
  // Tree (QORBatchViewer.cpp)
  void BuildTree();
  void ExpandTree();
  void AddBatchNodes(bool ignoreErrors);
  void UpdateBatchNodes();
  void SelectNode(forms::TreeNode& node);
  void nodeClicked(forms::TreeNode& node);
  void shown();
  // Commands (QORBatchViewerCommands.cpp)
  void wireCommands();
  void openMenu();
  void releaseClicked();
  void deleteClicked();
  void suspendClicked();
  void importClicked();
  void RunScriptSetup();
  void publishClicked();
  void changeClicked(bool upgrade);
  void reportError(const rt::Error& e) { Error(e.number(), e.description()); }
  clsOrvaneWrapper& orvane();
  // Properties, layout and the log (QORBatchViewerState.cpp)
  void loadMenuCaptions();
  void wireProperties();
  void setNodeFlag(bool& flag, bool on, const char* entry);
  void Layout();
  void AppendLog(const std::string& line);

  rt::Ref<clsOrvaneWrapper> m_oOrvaneObj;
  bool visibleLog_ = true, visibleDocumentNodes_ = true, visibleScriptNodes_ = true;
  bool visibleDocumentDefNodes_ = true, visibleOutOfDateNodes_ = true, visibleFormDefNodes_ = true;
  int16_t mouseButton_ = 0;
  bool setupRequested_ = false;
};

}  // namespace zud
