#include "Platform/Forms/ListItems.h"

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace forms {

int32_t ListItems::add(const std::string& text, int32_t index, bool sorted) {
  if (index < -1 || index > count()) rt::raise(rt::err::InvalidCall);
  if (index == -1) {
    index = count();
    if (sorted) {
      index = 0;
      while (index < count() && rt::strComp(items_[static_cast<size_t>(index)].text, text, rt::CompareMode::Text) <= 0) {
        ++index;
      }
    }
  }
  items_.insert(items_.begin() + index, Item{text, 0});
  if (selected_ >= index) ++selected_;
  newIndex_ = index;
  return index;
}

const ListItems::Item& ListItems::at(int32_t index) const {
  if (index < 0 || index >= count()) rt::raise(rt::err::InvalidPropertyArrayIndex);
  return items_[static_cast<size_t>(index)];
}

ListItems::Item& ListItems::at(int32_t index) {
  if (index < 0 || index >= count()) rt::raise(rt::err::InvalidPropertyArrayIndex);
  return items_[static_cast<size_t>(index)];
}

void ListItems::remove(int32_t index) {
  at(index);
  items_.erase(items_.begin() + index);
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
}

void ListItems::clear() {
  items_.clear();
  selected_ = newIndex_ = -1;
}

const std::string& ListItems::text(int32_t index) const { return at(index).text; }
void ListItems::setText(int32_t index, std::string text) { at(index).text = std::move(text); }
int32_t ListItems::itemData(int32_t index) const { return at(index).data; }
void ListItems::setItemData(int32_t index, int32_t data) { at(index).data = data; }

int32_t ListItems::findExact(const std::string& text, int32_t after) const {
  for (int32_t i = after + 1; i < count(); ++i) {
    if (rt::equalsNoCase(items_[static_cast<size_t>(i)].text, text)) return i;
  }
  return -1;
}

int32_t ListItems::findPrefix(const std::string& prefix) const {
  int32_t n = rt::len(prefix);
  for (int32_t i = 0; i < count(); ++i) {
    if (rt::equalsNoCase(rt::left(items_[static_cast<size_t>(i)].text, n), prefix)) return i;
  }
  return -1;
}

}  // namespace forms
