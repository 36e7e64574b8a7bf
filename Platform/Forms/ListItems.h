// The items of a list box or combo box: texts with their ItemData numbers, kept in
// the order added or, when sorted, in case-insensitive text order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forms {

class ListItems {
 public:
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  // Adds an item and returns where it went: at `index` (-1: the end, or its sorted
  // place when sorted). An index beyond the end raises 5. The selection moves with
  // its item; newIndex() is the place of the last item added.
  int32_t add(const std::string& text, int32_t index, bool sorted);
  // Raises 381 for an index outside the list; removing the selected item leaves none
  // selected.
  void remove(int32_t index);
  void clear();
  // The selected item, -1 for none. The owner raises its events.
  int32_t selected() const { return selected_; }
  void setSelected(int32_t index) { selected_ = index; }
  int32_t newIndex() const { return newIndex_; }
  const std::string& text(int32_t index) const;
  void setText(int32_t index, std::string text);
  int32_t itemData(int32_t index) const;
  void setItemData(int32_t index, int32_t data);
  // The first item equal to `text` without regard to case, after `after`; -1 when none.
  int32_t findExact(const std::string& text, int32_t after = -1) const;
  // The first item that begins with `prefix` without regard to case; -1 when none.
  int32_t findPrefix(const std::string& prefix) const;

 private:
  struct Item {
    std::string text;
    int32_t data = 0;
  };
  const Item& at(int32_t index) const;
  Item& at(int32_t index);

  std::vector<Item> items_;
  int32_t selected_ = -1;
  int32_t newIndex_ = -1;
};

}  // namespace forms
