// Tree views: placing nodes, unique keys, removing subtrees, node clicks.
#include "Platform/Forms/TreeView.h"

#include <gtest/gtest.h>

#include "Platform/Forms/CommonControlErrors.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/tests/ErrorOf.h"
#include "Platform/Forms/ImageList.h"
#include "Platform/Forms/Picture.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

// Checks a tree view's node collection and its events. Nodes are added relative to a node named by
// key, then read back by key, by number or through the tree, with this helper turning node lists
// into comparable captions. Calls by name run beside the typed ones, so both routes must reach the
// same nodes.
std::vector<std::string> texts(const std::vector<TreeNode*>& nodes) {
  std::vector<std::string> out;
  for (TreeNode* n : nodes) out.push_back(n->Text());
  return out;
}

TEST(TreeViewTest, RelationshipsPlaceNodesAndKeysStayUnique) {
  auto form = rt::make<Form>();
  TreeView& tv = form->add<TreeView>("tv");
  TreeNodes& nodes = tv.Nodes();
  // With no relative given, the node becomes a root.
  nodes.Add(rt::Variant::missing(), treeRelation::Last, "B1", "Batch 1", rt::Variant(int32_t{1}));
  nodes.Add(rt::Variant("B1"), treeRelation::Child, "D2", "Doc 2");
  nodes.Add(rt::Variant("B1"), treeRelation::Child, "D1", "Doc 1");
  // Previous makes D0 a sibling just before D2, not a child of it, hence Doc 0, Doc 2, Doc 1
  // below.
  nodes.Add(rt::Variant("D2"), treeRelation::Previous, "D0", "Doc 0");
  nodes.Add(rt::Variant("B1"), treeRelation::Next, "B2", "Batch 2");
  EXPECT_EQ(texts(nodes.Item(rt::Variant("B1")).children()), (std::vector<std::string>{"Doc 0", "Doc 2", "Doc 1"}));
  EXPECT_EQ(texts(nodes.roots()), (std::vector<std::string>{"Batch 1", "Batch 2"}));
  EXPECT_EQ(nodes.Item(rt::Variant("D1")).FullPath(), "Batch 1\\Doc 1");
  // Numbers start at 1 and follow the order of adding, not the place in the tree: D2 was added
  // second, though D0 now stands above it.
  EXPECT_EQ(nodes.Item(rt::Variant(int32_t{2})).Key(), "D2");

  // Each refused Add must leave the collection as it was; the count of 6 further down would show a
  // stray node.
  EXPECT_EQ(errorOf([&] { nodes.Add(rt::Variant::missing(), treeRelation::Last, "B1", "again"); }), err::KeyNotUnique);
  EXPECT_EQ(errorOf([&] { nodes.Add(rt::Variant("nope"), treeRelation::Child, "X", "x"); }),
            err::ElementNotFoundInCollection);
  EXPECT_EQ(errorOf([&] { nodes.Item(rt::Variant(int32_t{9})); }), err::IndexOutOfBounds);

  // Late-bound, as hosts build trees.
  rt::Ref<rt::Object> coll = rt::getProperty(&tv, "Nodes").asObject();
  // The relation arrives as a plain number here; 4 is the child relation, which puts D9 under B2.
  rt::callMethod(coll.get(), "Add", {rt::Variant("B2"), rt::Variant(int16_t{4}), rt::Variant("D9"), rt::Variant("Doc 9")});
  EXPECT_EQ(rt::CLng(rt::getProperty(coll.get(), "Count")), 6);

  nodes.Remove(rt::Variant("B1"));  // with its children
  // B1 takes D0, D1 and D2 with it, so B2 and D9 remain.
  EXPECT_EQ(nodes.Count(), 2);
  EXPECT_EQ(nodes.find("D1"), nullptr);
}

// NodeClick carries no button, so a handler that needs it has to remember it from MouseDown, as
// lastButton does here. The selection must already be made when NodeClick runs, which is why it is
// checked inside the handler.
TEST(TreeViewTest, AClickSelectsTheNodeAndRaisesNodeClickWithTheButton) {
  ScriptedUser user;
  auto form = rt::make<Form>();
  TreeView& tv = form->add<TreeView>("tv");
  ImageList& images = form->add<ImageList>("imgl");
  images.Add(rt::make<Picture>(pictureType::Bitmap, 16, 16), "batch");
  tv.setImageList(rt::Ref<rt::Object>(&images));
  TreeNode& node = tv.Nodes().Add(rt::Variant::missing(), treeRelation::Last, "K", "Node", rt::Variant(int32_t{1}));
  int16_t lastButton = 0;
  std::string clicked;
  tv.MouseDown = [&](int16_t b, int16_t, float, float) { lastButton = b; };
  tv.NodeClick = [&](TreeNode& n) {
    clicked = n.Key();
    EXPECT_TRUE(n.Selected());
  };
  std::vector<std::string> expanded;
  tv.Expand = [&](TreeNode& n) { expanded.push_back(n.Key()); };
  form->Show();
  tv.userClickNode(node, button::Right);
  node.setExpanded(true);
  // Already expanded, so this raises no second Expand.
  node.setExpanded(true);
  EXPECT_EQ(clicked, "K");
  EXPECT_EQ(lastButton, button::Right);
  EXPECT_EQ(expanded.size(), 1u);
  EXPECT_EQ(images.Item(rt::Variant("batch")).picture->typeName(), "Picture");
  Unload(*form);
}

TEST(TreeViewTest, EnsureVisibleOpensEveryLevelAboveTheNode) {
  TreeView tree;
  std::vector<std::string> expanded;
  tree.Expand = [&](TreeNode& n) { expanded.push_back(n.Key()); };
  tree.Nodes().Add(rt::Variant::missing(), treeRelation::Last, "a", "A");
  tree.Nodes().Add(rt::Variant("a"), treeRelation::Child, "b", "B");
  TreeNode& c = tree.Nodes().Add(rt::Variant("b"), treeRelation::Child, "c", "C");
  c.setExpandedImage(rt::Variant(int32_t{1}));
  rt::callMethod(&c, "EnsureVisible");
  // The walk goes upwards from the node's parent, so b opens before a. The node itself stays
  // closed, since only the levels above it have to be open for it to show.
  EXPECT_EQ(expanded, (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(c.Expanded());
  EXPECT_EQ(rt::CLng(rt::getProperty(&c, "ExpandedImage")), 1);
}

}  // namespace
}  // namespace forms
