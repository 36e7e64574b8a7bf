#include "Platform/Forms/TreeView.h"

#include <algorithm>

#include "Platform/Forms/CommonControlErrors.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {
using V = std::vector<rt::Variant>;

rt::Variant nodeOrNothing(TreeNode* n) { return rt::Variant(rt::Ref<rt::Object>(n)); }

}  // namespace

// ---- Node ----

void TreeNode::setExpanded(bool on) {
  if (on == expanded_) return;
  expanded_ = on;
  if (tree_) fire(on ? tree_->Expand : tree_->Collapse, *this);
}

int32_t TreeNode::Index() const { return tree_ ? tree_->Nodes().indexOf(*this) : 0; }

bool TreeNode::Selected() const { return tree_ && tree_->SelectedItem() == this; }

std::string TreeNode::FullPath() const { return parent_ ? parent_->FullPath() + "\\" + text_ : text_; }

void TreeNode::EnsureVisible() {
  for (TreeNode* p = parent_; p; p = p->parent_) p->setExpanded(true);
}

int32_t TreeNode::idOfName(const std::string& name) {
  static const std::vector<std::string> names = {"text", "key",   "image",    "tag",    "expanded", "parent",
                                                 "children", "index", "selected", "fullpath", "child", "next",
                                                 "expandedimage", "ensurevisible"};
  auto it = std::find(names.begin(), names.end(), rt::memberKey(name));
  return it == names.end() ? rt::DISPID_UNKNOWN : static_cast<int32_t>(it - names.begin());
}

rt::Variant TreeNode::invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  bool put = kind == rt::InvokeKind::PropertyPut || kind == rt::InvokeKind::PropertyPutRef;
  const rt::Variant& value = args.empty() ? rt::Variant() : args.back().deref();
  switch (dispid) {
    case 0:
      if (put) return setText(rt::CStr(value)), rt::Variant();
      return rt::Variant(text_);
    case 1:
      if (put) break;
      return rt::Variant(key_);
    case 2:
      if (put) return setImage(value), rt::Variant();
      return image_;
    case 3:
      if (put) return setTag(value), rt::Variant();
      return tag_;
    case 4:
      if (put) return setExpanded(rt::CBool(value)), rt::Variant();
      return rt::Variant(expanded_);
    case 5:
      return nodeOrNothing(parent_);
    case 6:
      return rt::Variant(Children());
    case 7:
      return rt::Variant(Index());
    case 8:
      if (put) {
        if (tree_ && rt::CBool(value)) tree_->setSelectedItem(this);
        return rt::Variant();
      }
      return rt::Variant(Selected());
    case 9:
      return rt::Variant(FullPath());
    case 10:
      return nodeOrNothing(children_.empty() ? nullptr : children_.front());
    case 11: {
      const std::vector<TreeNode*>& siblings = parent_ ? parent_->children_ : tree_->Nodes().roots();
      auto it = std::find(siblings.begin(), siblings.end(), this);
      return nodeOrNothing(it != siblings.end() && it + 1 != siblings.end() ? *(it + 1) : nullptr);
    }
    case 12:
      if (put) return setExpandedImage(value), rt::Variant();
      return expandedImage_;
    case 13:
      EnsureVisible();
      return rt::Variant(true);
    default:
      break;
  }
  rt::raise(rt::err::NoSuchMember);
}

// ---- Nodes ----

TreeNode* TreeNodes::find(const std::string& key) const {
  for (const auto& n : all_) {
    if (!key.empty() && n->key_ == key) return n.get();
  }
  return nullptr;
}

TreeNode& TreeNodes::Item(const rt::Variant& index) const {
  const rt::Variant& v = index.deref();
  if (v.isObject()) {
    for (const auto& n : all_) {
      if (n.get() == v.asObject().get()) return *n;
    }
    rt::raise(err::ElementNotFoundInCollection, "", "Element not found");
  }
  if (v.type() == rt::VarType::String) {
    if (TreeNode* n = find(v.asString())) return *n;
    rt::raise(err::ElementNotFoundInCollection, "", "Element not found");
  }
  int32_t i = rt::CLng(v);
  if (i < 1 || i > Count()) rt::raise(err::IndexOutOfBounds, "", "Index out of bounds");
  return *all_[static_cast<size_t>(i - 1)];
}

int32_t TreeNodes::indexOf(const TreeNode& n) const {
  for (size_t i = 0; i < all_.size(); ++i) {
    if (all_[i].get() == &n) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

TreeNode& TreeNodes::Add(const rt::Variant& relative, int16_t relationship, const std::string& key,
                         const std::string& text, rt::Variant image) {
  if (!key.empty() && find(key)) rt::raise(err::KeyNotUnique, "", "Key is not unique in collection");
  TreeNode* rel = relative.deref().isMissing() || relative.deref().isEmpty() ? nullptr : &Item(relative);
  auto node = rt::make<TreeNode>();
  node->tree_ = &tree_;
  node->key_ = key;
  node->text_ = text;
  node->image_ = std::move(image);

  // Where the node goes: among the relative's children, or among its siblings.
  std::vector<TreeNode*>* list = &roots_;
  size_t at = roots_.size();
  if (rel) {
    bool asChild = relationship == treeRelation::Child;
    node->parent_ = asChild ? rel : rel->parent_;
    list = asChild ? &rel->children_ : (rel->parent_ ? &rel->parent_->children_ : &roots_);
    size_t relAt = static_cast<size_t>(std::find(list->begin(), list->end(), rel) - list->begin());
    switch (relationship) {
      case treeRelation::First:
        at = 0;
        break;
      case treeRelation::Next:
        at = relAt + 1;
        break;
      case treeRelation::Previous:
        at = relAt;
        break;
      default:
        at = list->size();
        break;
    }
  } else if (relationship == treeRelation::First) {
    at = 0;
  }
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), node.get());
  all_.push_back(node);
  return *node;
}

void TreeNodes::detach(TreeNode& n) {
  for (TreeNode* c : std::vector<TreeNode*>(n.children_)) detach(*c);
  std::erase(n.parent_ ? n.parent_->children_ : roots_, &n);
  if (tree_.selected_ == &n) tree_.selected_ = nullptr;
  n.tree_ = nullptr;
  n.parent_ = nullptr;
  all_.erase(std::remove_if(all_.begin(), all_.end(), [&](const rt::Ref<TreeNode>& r) { return r.get() == &n; }),
             all_.end());
}

void TreeNodes::Remove(const rt::Variant& index) {
  rt::Ref<TreeNode> keep(&Item(index));
  detach(*keep);
}

void TreeNodes::Clear() {
  for (auto& n : all_) {
    n->tree_ = nullptr;
    n->parent_ = nullptr;
    n->children_.clear();
  }
  all_.clear();
  roots_.clear();
  tree_.selected_ = nullptr;
}

std::vector<rt::Variant> TreeNodes::enumerate() {
  std::vector<rt::Variant> out;
  for (const auto& n : all_) out.emplace_back(rt::Ref<rt::Object>(n.get()));
  return out;
}

int32_t TreeNodes::idOfName(const std::string& name) {
  std::string key = rt::memberKey(name);
  if (key == "item") return rt::DISPID_VALUE;
  if (key == "count") return 1;
  if (key == "add") return 2;
  if (key == "remove") return 3;
  if (key == "clear") return 4;
  return rt::DISPID_UNKNOWN;
}

rt::Variant TreeNodes::invoke(int32_t dispid, rt::InvokeKind, std::vector<rt::Variant>& a) {
  auto text = [&](size_t i) { return rt::arg(a, i).isMissing() ? std::string() : rt::CStr(rt::arg(a, i)); };
  switch (dispid) {
    case rt::DISPID_VALUE:
      return rt::Variant(rt::Ref<rt::Object>(&Item(rt::arg(a, 0))));
    case 1:
      return rt::Variant(Count());
    case 2: {
      int16_t relation = rt::arg(a, 1).isMissing() ? treeRelation::Last : rt::CInt(rt::arg(a, 1));
      rt::Variant image = rt::arg(a, 4).isMissing() ? rt::Variant() : rt::arg(a, 4);
      return rt::Variant(rt::Ref<rt::Object>(&Add(rt::arg(a, 0), relation, text(2), text(3), image)));
    }
    case 3:
      Remove(rt::arg(a, 0));
      return {};
    case 4:
      Clear();
      return {};
    default:
      rt::raise(rt::err::NoSuchMember);
  }
}

// ---- Tree view ----

TreeView::TreeView() : nodes_(rt::make<TreeNodes>(*this)) {
  setBackColor(color::WindowBackground);
  setForeColor(color::WindowText);
}

TreeView::~TreeView() { nodes_->Clear(); }

void TreeView::userClickNode(TreeNode& node, int16_t mouseButton) {
  if (canReceiveFocus() && !hasFocus()) SetFocus();
  rt::Ref<TreeNode> keep(&node);
  fire(MouseDown, mouseButton, int16_t{0}, 0.0f, 0.0f);
  selected_ = &node;
  fire(NodeClick, node);
  fire(MouseUp, mouseButton, int16_t{0}, 0.0f, 0.0f);
}

namespace {

// The nodes a person sees, top to bottom: the roots and the children of expanded nodes.
void collectShown(const std::vector<TreeNode*>& nodes, std::vector<TreeNode*>& out) {
  for (TreeNode* n : nodes) {
    out.push_back(n);
    if (n->Expanded()) collectShown(n->children(), out);
  }
}

}  // namespace

void TreeView::keyDownDefault(int16_t keyCode, int16_t) {
  std::vector<TreeNode*> shown;
  collectShown(nodes_->roots(), shown);
  if (shown.empty()) return;
  auto at = std::find(shown.begin(), shown.end(), selected_);
  TreeNode* to = nullptr;
  if (at == shown.end()) {
    if (keyCode == key::Up || keyCode == key::Down || keyCode == key::Home) to = shown.front();
    if (keyCode == key::End) to = shown.back();
  } else if (keyCode == key::Down && at + 1 != shown.end()) {
    to = *(at + 1);
  } else if (keyCode == key::Up && at != shown.begin()) {
    to = *(at - 1);
  } else if (keyCode == key::Home) {
    to = shown.front();
  } else if (keyCode == key::End) {
    to = shown.back();
  } else if (keyCode == key::Right && !selected_->children().empty()) {
    if (!selected_->Expanded()) return selected_->setExpanded(true);
    to = selected_->children().front();
  } else if (keyCode == key::Left) {
    if (selected_->Expanded() && !selected_->children().empty()) return selected_->setExpanded(false);
    to = selected_->Parent();
  }
  if (!to || to == selected_) return;
  rt::Ref<TreeNode> keep(to);
  selected_ = to;
  fire(NodeClick, *to);
}

const MemberTable& TreeView::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<TreeView> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.readOnly("Nodes", [](TreeView& c) { return rt::Variant(rt::Ref<rt::Object>(&c.Nodes())); });
    b.prop("SelectedItem", [](TreeView& c) { return nodeOrNothing(c.SelectedItem()); },
           [](TreeView& c, const rt::Variant& v) {
             c.setSelectedItem(v.isObject() ? &c.Nodes().Item(v) : nullptr);
           });
    b.prop("ImageList", [](TreeView& c) { return rt::Variant(c.ImageList()); },
           [](TreeView& c, const rt::Variant& v) { c.setImageList(v.isObject() ? v.asObject() : nullptr); });
    b.prop("LineStyle", [](TreeView& c) { return c.LineStyle(); },
           [](TreeView& c, const rt::Variant& v) { c.setLineStyle(rt::CInt(v)); });
    b.prop("Style", [](TreeView& c) { return c.Style(); },
           [](TreeView& c, const rt::Variant& v) { c.setStyle(rt::CInt(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms
