// The batch tree: nodes, building, updating and selection.
#include "Tools/ZudRunner-OC5/QORBatchViewer.h"

#include <map>

#include "Platform/Forms/ModalDriver.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Tools/ZudRunner-OC5/WrapperHelpers.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"

namespace zud {
namespace {

using detail::objectsOf;

// Marks a cached entry as belonging to an expired document; AddBatchNodes strips it to get at the
// parent's key.
constexpr const char* kOutOfDateMark = "Out of date batchdef";
// Built by count and character, because a "\0" literal would convert to an empty string and the
// parts of a node key would run together.
const std::string kNul(1, '\0');

// A node without an image gives 0, which is no node kind: SelectNode then sets an empty tool tip
// and activates nothing.
int16_t kindOf(const forms::TreeNode& node) { return node.Image().isEmpty() ? 0 : rt::CInt(node.Image()); }

// The node key's batch name: the part before the first NUL.
std::string batchNameOfKey(const std::string& key) { return key.substr(0, key.find('\0')); }

std::string withName(int32_t textId, const std::string& name) { return rt::replace(loadText(textId), "%1", name); }

}  // namespace

const char* QORBatchViewer::toolTipOf(int16_t kind) {
  switch (kind) {
    case BatchDefNode: return "Batch class";
    case DocumentDefNode: return "Document class";
    case ReleaseScriptNode: return "Release script";
    case DocumentNode: return "Document";
    case FormDefNode: return "Form";
    case OutOfDateNode: return "Expired document";
    default: return "";
  }
}

// Builds the levels from the top, since a child is added under its parent's key. Class Accounts
// gets "BAccounts", its document class Invoices "DOC_KEY::Accounts:Invoices", and a form type F
// there "DOC_KEY::Accounts:Invoices:F". The class name within the keys keeps a document class used
// by two batch classes apart.
void QORBatchViewer::BuildTree() {
  if (!Ambient().UserMode) return;
  forms::TreeNodes& nodes = tvUpgrade.Nodes();
  nodes.Clear();
  for (const auto& batchDef : objectsOf<orvane::BatchDef>(orvane().BatchDefCol())) {
    const std::string batchName = batchDef->get_Name();
    forms::TreeNode& batchNode =
        nodes.Add(rt::Variant::missing(), forms::treeRelation::Last, "B" + batchName, batchName, rt::Variant(int16_t{BatchDefNode}));
    // The flags are nested: hiding the document classes also leaves out form types and scripts,
    // whatever their own flags say.
    if (visibleDocumentDefNodes_) {
      for (const auto& docDef : objectsOf<orvane::DocDef>(orvane().DocumentDefCol(batchDef))) {
        forms::DoEvents();
        const std::string docName = docDef->get_Name();
        const std::string docKey = "DOC_KEY::" + batchName + ":" + docName;
        nodes.Add(rt::Variant(batchNode.Key()), forms::treeRelation::Child, docKey, docName,
                  rt::Variant(int16_t{DocumentDefNode}));
        if (visibleFormDefNodes_) {
          for (const auto& formDef : objectsOf<orvane::FormDef>(orvane().FormDefCol(docDef))) {
            const std::string formName = formDef->get_Name();
            nodes.Add(rt::Variant(docKey), forms::treeRelation::Child, docKey + ":" + formName, formName,
                      rt::Variant(int16_t{FormDefNode}));
          }
        }
        if (visibleScriptNodes_) {
          for (const auto& setup : objectsOf<orvane::ReleaseSetup>(docDef->ReleaseSetups())) {
            // A document class's setups may belong to other batch classes too; only those of the
            // class being built go under this node.
            if (setup->get_BatchDef()->get_Name() != batchName) continue;
            auto script = setup->get_ReleaseScript();
            // A setup without a script is still listed, with an empty name in front of its own
            // text.
            std::string text = script ? script->get_Name() : std::string();
            if (!setup->get_SetupText().empty()) text += " - " + setup->get_SetupText();
            nodes.Add(rt::Variant(docKey), forms::treeRelation::Child, ReleaseSetupKey(*setup), text,
                      rt::Variant(int16_t{ReleaseScriptNode}));
          }
        }
      }
    }
    ExpandTree();
  }
  // Documents come last because they hang under nodes that must already exist. With false, an
  // unreadable entry ends the build with its error.
  AddBatchNodes(false);
}

void QORBatchViewer::ExpandTree() {
  forms::TreeNodes& nodes = tvUpgrade.Nodes();
  const int32_t count = nodes.Count();
  // Nodes are numbered from 1, so the count itself is a valid index.
  for (int32_t i = 1; i <= count; ++i) nodes.Item(rt::Variant(i)).setExpanded(true);
}

// Serves both a fresh tree and an existing one: nodes already present are skipped, so a repeated
// call adds just the new documents. ignoreErrors covers the reading of single entries; a failure
// to get a batch's entries is passed on in either case, unless the batch is locked.
void QORBatchViewer::AddBatchNodes(bool ignoreErrors) {
  forms::TreeNodes& nodes = tvUpgrade.Nodes();
  for (const auto& batchDef : objectsOf<orvane::BatchDef>(orvane().BatchDefCol())) {
    forms::DoEvents();
    const std::string className = batchDef->get_Name();
    // Batches of one name in a class are told apart by their occurrence, so that
    // each keeps nodes of its own.
    std::map<std::string, int> seen;
    for (const auto& batch : objectsOf<orvane::BatchInfo>(orvane().BatchInfoCol(batchDef))) {
      rt::Ref<rt::Collection> entries;
      try {
        entries = orvane().GetCachedFormKeys(batch, batchDef);
      } catch (const rt::Error& e) {
        // A batch another process holds shows no documents this time; the others do.
        if (e.number() != kWrapperError || e.source() != "Could not lock batch to add node") throw;
        AppendLog(withName(ui::BatchLocked, batch->get_Name()));
        continue;
      }
      const int occurrence = ++seen[batch->get_Name()];
      for (const rt::Variant& entry : entries->enumerate()) {
        std::string parentKey, number, batchName, text;
        bool expired = false, wanted = false;
        try {
          const std::string value = rt::CStr(entry);
          const size_t nul = value.find('\0');
          // An entry is the parent node's key, a NUL and the document's number. Without a NUL the
          // whole entry is the parent's key and the number stays empty.
          parentKey = value.substr(0, nul);
          number = nul == std::string::npos ? std::string() : value.substr(nul + 1);
          const std::string mark = kOutOfDateMark;
          if (parentKey.size() > mark.size() && parentKey.compare(0, mark.size(), mark) == 0) {
            expired = true;
            // The mark has 20 characters and the two after it are dropped as well, so the parent's
            // key starts at position 22.
            parentKey = parentKey.substr(mark.size() + 2);
          }
          wanted = expired ? visibleOutOfDateNodes_ : visibleDocumentNodes_;
          batchName = batch->get_Name();
          text = batchName + " #" + number + " : " + orvane().GetBatchStateString(batch->get_State());
        } catch (const rt::Error&) {
          if (!ignoreErrors) throw;
          continue;
        }
        if (!wanted) continue;
        // The batch name first (what the cache is asked about), then what tells
        // batches of one name apart: the class and the occurrence in it.
        const std::string key = batchName + kNul + number + kNul + className + kNul + std::to_string(occurrence);
        // Skips documents already in the tree, and those whose parent node is not there, for
        // instance because form types are hidden.
        if (nodes.find(key) || !nodes.find(parentKey)) continue;
        try {
          forms::TreeNode& node = nodes.Add(rt::Variant(parentKey), forms::treeRelation::Child, key, text,
                                            rt::Variant(int16_t{expired ? OutOfDateNode : DocumentNode}));
          // The tag keeps the plain batch name, which SelectNode uses to make the batch active.
          node.setTag(rt::Variant(batchName));
        } catch (const rt::Error&) {
          // A node that cannot be added is skipped.
        }
      }
    }
  }
}

// Drops the document nodes that are now hidden or whose batch is no longer cached, then adds what
// is new. The upper levels are left as they are, so a new batch class appears only after a full
// rebuild.
void QORBatchViewer::UpdateBatchNodes() {
  forms::TreeNodes& nodes = tvUpgrade.Nodes();
  // Runs backwards, so that removing a node does not shift the ones still to be visited.
  for (int32_t i = nodes.Count(); i >= 1; --i) {
    if (i > nodes.Count()) continue;
    forms::TreeNode& node = nodes.Item(rt::Variant(i));
    const int16_t kind = kindOf(node);
    if (kind != DocumentNode && kind != OutOfDateNode) continue;
    const bool visible = kind == DocumentNode ? visibleDocumentNodes_ : visibleOutOfDateNodes_;
    if (!visible || !orvane().IsCached(batchNameOfKey(node.Key()))) nodes.Remove(rt::Variant(i));
  }
  AddBatchNodes(true);
}

void QORBatchViewer::Refresh(bool bFullUpdate) {
  Layout();
  forms::TreeNodes& nodes = tvUpgrade.Nodes();
  // Clearing comes before the selection is read: the empty tree leads to BuildTree below, and the
  // dropped selection is not restored.
  if (bFullUpdate) {
    nodes.Clear();
    tvUpgrade.setSelectedItem(nullptr);
  }
  // The key is remembered, not the node, because the update may remove the node itself.
  std::string selectedKey;
  const bool hadSelection = tvUpgrade.SelectedItem() != nullptr;
  if (hadSelection) selectedKey = tvUpgrade.SelectedItem()->Key();
  if (nodes.Count() > 0) {
    UpdateBatchNodes();
  } else {
    BuildTree();
    ExpandTree();
  }
  // If the selected node has gone, find gives null and nothing is selected.
  if (hadSelection) tvUpgrade.setSelectedItem(nodes.find(selectedKey));
}

// Activates the objects from the batch class downwards before raising the event, so handlers find
// the wrapper already set. The parent steps rely on the tree's fixed depth: class, document class,
// script or form type, document.
void QORBatchViewer::SelectNode(forms::TreeNode& node) {
  if (!Ambient().UserMode) return;
  clsOrvaneWrapper& w = orvane();
  // The batch class's name is its node's key without the leading "B".
  auto batchDefOf = [](const forms::TreeNode* n) { return n->Key().substr(1); };
  tvUpgrade.setToolTipText(toolTipOf(kindOf(node)));
  switch (kindOf(node)) {
    case BatchDefNode:
      w.SetActiveBatchDef(batchDefOf(&node));
      BatchDefNodeSelected(w.ActiveBatchDef);
      break;
    case DocumentDefNode:
      w.SetActiveBatchDef(batchDefOf(node.Parent()));
      w.SetActiveDocDef(node.Text());
      DocumentDefNodeSelected(w.ActiveDocDef);
      break;
    case ReleaseScriptNode: {
      w.SetActiveBatchDef(batchDefOf(node.Parent()->Parent()));
      w.SetActiveDocDef(node.Parent()->Text());
      // A script node's key is its ReleaseSetupKey, which singles out the setup even where several
      // setups use the same script.
      w.SetActiveReleaseSetup(node.Key());
      // The node's own release setup's script, not the first setup's of the class.
      rt::Ref<orvane::ReleaseScript> script =
          w.ActiveReleaseSetup ? w.ActiveReleaseSetup->get_ReleaseScript() : w.ReleaseScript();
      ReleaseScriptNodeSelected(script);
      break;
    }
    case FormDefNode:
      w.SetActiveBatchDef(batchDefOf(node.Parent()->Parent()));
      w.SetActiveDocDef(node.Parent()->Text());
      w.SetActiveFormDef(node.Text());
      FormDefNodeSelected(w.ActiveFormDef);
      break;
    case DocumentNode:
    // Expired documents sit at the same depth as current ones, so both find their batch class
    // three levels up.
    case OutOfDateNode:
      w.SetActiveBatchDef(batchDefOf(node.Parent()->Parent()->Parent()));
      w.SetActiveDocDef(node.Parent()->Parent()->Text());
      w.SetActiveBatchInfo(rt::CStr(node.Tag()));
      DocumentNodeSelected(w.ActiveBatchInfo, 0);
      break;
    default:
      break;
  }
}

void QORBatchViewer::nodeClicked(forms::TreeNode& node) {
  // Event handlers and menu commands may change the tree; this reference keeps the node alive
  // until the click is done with.
  rt::Ref<forms::TreeNode> keep(&node);
  try {
    SelectNode(node);
    // The menu opens only after the selection has succeeded, so its commands act on the clicked
    // node's objects.
    if (mouseButton_ == forms::button::Right) openMenu();
  } catch (const rt::Error& e) {
    reportError(e);
  }
  // Script setup runs after the menu has closed and outside the try block. The flag is reset
  // first, so one request cannot start it twice.
  if (setupRequested_) {
    setupRequested_ = false;
    RunScriptSetup();
  }
}

void QORBatchViewer::shown() {
  if (!Ambient().UserMode) return;
  try {
    if (!wrapperSource) rt::raise(kWrapperError, "QORBatchViewer", "No capture database to show");
    rt::Ref<clsOrvaneWrapper> w = wrapperSource();
    // The log is connected once per wrapper; connecting again at each showing would write every
    // line twice.
    if (w != m_oOrvaneObj) {
      m_oOrvaneObj = w;
      m_oOrvaneObj->Log.connect([this](const std::string& line) { AppendLog(line); });
    }
    Refresh(false);
    if (NodeCount() > 0) {
      forms::TreeNode& first = tvUpgrade.Nodes().Item(rt::Variant(int32_t{1}));
      tvUpgrade.setSelectedItem(&first);
      // Setting the selected item is followed by an explicit SelectNode, which makes the first
      // class active and raises its event without a click.
      SelectNode(first);
    }
  } catch (const rt::Error& e) {
    reportError(e);
  }
}

// The one way the tree code reaches the wrapper: before the first showing it raises an error that
// callers can report, instead of following a null reference.
clsOrvaneWrapper& QORBatchViewer::orvane() {
  if (!m_oOrvaneObj) rt::raise(rt::err::ObjectNotSet);
  return *m_oOrvaneObj;
}

}  // namespace zud
