// A tree view: nodes with a unique text key, a text, an image (an index or key into
// the tree's image list), a tag, an expanded flag and a parent. Nodes are numbered
// 1.. in the order they were added; a node's children keep the order the
// relationship of Add gave them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Forms/Control.h"
#include "Platform/Runtime/Collection.h"

namespace forms {

class TreeView;

// The tree's Style: what each node shows.
namespace treeStyle {
inline constexpr int16_t Text = 0, PictureText = 1, PlusMinusText = 2, PlusMinusPictureText = 3, LinesText = 4,
                         LinesPictureText = 5, LinesPlusMinusText = 6, LinesPlusMinusPictureText = 7;
}  // namespace treeStyle

// Add's relationship to the relative node.
namespace treeRelation {
inline constexpr int16_t First = 0, Last = 1, Next = 2, Previous = 3, Child = 4;
}  // namespace treeRelation

class TreeNode : public rt::Object {
 public:
  std::string typeName() const override { return "Node"; }

  const std::string& Key() const { return key_; }
  const std::string& Text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  const rt::Variant& Image() const { return image_; }
  void setImage(rt::Variant image) { image_ = std::move(image); }
  // The image shown while the node is expanded (empty: Image).
  const rt::Variant& ExpandedImage() const { return expandedImage_; }
  void setExpandedImage(rt::Variant image) { expandedImage_ = std::move(image); }
  const rt::Variant& Tag() const { return tag_; }
  void setTag(rt::Variant tag) { tag_ = std::move(tag); }
  bool Expanded() const { return expanded_; }
  // Expanding or collapsing raises the tree's Expand or Collapse.
  void setExpanded(bool on);
  TreeNode* Parent() const { return parent_; }
  const std::vector<TreeNode*>& children() const { return children_; }
  int32_t Children() const { return static_cast<int32_t>(children_.size()); }
  // 1-based position among all nodes.
  int32_t Index() const;
  bool Selected() const;
  // The texts from the root down, joined with "\".
  std::string FullPath() const;
  // Expands every node above it, so that it can be seen (the view scrolls to it).
  void EnsureVisible();

  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 private:
  friend class TreeNodes;
  TreeView* tree_ = nullptr;
  std::string key_, text_;
  rt::Variant image_, expandedImage_, tag_;
  bool expanded_ = false;
  TreeNode* parent_ = nullptr;
  std::vector<TreeNode*> children_;
};

// The Nodes collection of a tree view.
class TreeNodes : public rt::Enumerable {
 public:
  explicit TreeNodes(TreeView& tree) : tree_(tree) {}

  // Adds a node. `relative` (missing, an index, a key or a node) and `relationship`
  // place it; without a relative it becomes the last root. A key already in use
  // raises 35602, a relative that is not there 35601.
  TreeNode& Add(const rt::Variant& relative = rt::Variant::missing(), int16_t relationship = treeRelation::Last,
                const std::string& key = {}, const std::string& text = {}, rt::Variant image = {});
  // By 1-based index (35600 outside) or by key (35601 when absent).
  TreeNode& Item(const rt::Variant& index) const;
  TreeNode* find(const std::string& key) const;
  int32_t Count() const { return static_cast<int32_t>(all_.size()); }
  // Removes a node with all its descendants.
  void Remove(const rt::Variant& index);
  void Clear();
  const std::vector<TreeNode*>& roots() const { return roots_; }
  int32_t indexOf(const TreeNode& n) const;

  std::vector<rt::Variant> enumerate() override;
  std::string typeName() const override { return "Nodes"; }
  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 private:
  void detach(TreeNode& n);
  TreeView& tree_;
  std::vector<rt::Ref<TreeNode>> all_;
  std::vector<TreeNode*> roots_;
};

class TreeView : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  TreeView();
  ~TreeView() override;
  std::string typeName() const override { return "TreeView"; }
  bool canHaveFocus() const override { return true; }

  TreeNodes& Nodes() { return *nodes_; }
  TreeNode* SelectedItem() const { return selected_; }
  // Selects a node (null clears the selection); raises no event, as with the original.
  void setSelectedItem(TreeNode* node) { selected_ = node; }
  const rt::Ref<rt::Object>& ImageList() const { return imageList_; }
  void setImageList(rt::Ref<rt::Object> list) { imageList_ = std::move(list); }
  // How the view draws it: LineStyle 0 lines between nodes, 1 also at the roots;
  // Style (treeStyle::...) which of lines, pictures, texts and plus/minus it shows.
  int16_t LineStyle() const { return lineStyle_; }
  void setLineStyle(int16_t style) { lineStyle_ = style; }
  int16_t Style() const { return style_; }
  void setStyle(int16_t style) { style_ = style; }

  // A person clicks a node (the button as in MouseDown): it is selected, then NodeClick.
  void userClickNode(TreeNode& node, int16_t button = button::Left);

  Event<void(TreeNode& Node)> NodeClick, Expand, Collapse;

 protected:
  // The arrows, Home and End move the selection through the nodes that show (a
  // node so chosen raises NodeClick, as a click does); Left and Right collapse
  // and expand, or go to the parent and the first child.
  void keyDownDefault(int16_t keyCode, int16_t shiftState) override;

  const MemberTable& members() const override;

 private:
  friend class TreeNodes;
  rt::Ref<TreeNodes> nodes_;
  TreeNode* selected_ = nullptr;
  rt::Ref<rt::Object> imageList_;
  int16_t lineStyle_ = 0;
  int16_t style_ = 7;
};

}  // namespace forms
