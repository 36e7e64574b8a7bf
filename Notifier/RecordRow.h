// What both record classes share: the one-row block each owns (set at creation,
// never changed, freed with the object), the lock that orders reads of it, and
// reads that give an empty text or 0 when the object holds no row.
#pragma once

#include <mutex>
#include <string>

#include "Notifier/RecordBlocks.h"
#include "Platform/Runtime/Variant.h"

namespace notifier {

template <class Data>
class RecordRow {
 protected:
  explicit RecordRow(RecordBlock<Data> block) : m_block(std::move(block)) {}

  template <size_t N>
  std::string text(char (Data::*field)[N]) const {
    std::lock_guard lock(m_lock);
    return row() ? textOf(row()->*field) : std::string();
  }
  template <class T>
  T value(T Data::*field) const {
    std::lock_guard lock(m_lock);
    return row() ? row()->*field : T{};
  }
  rt::DateValue date(double Data::*field) const { return rt::DateValue{value(field)}; }

 private:
  const Data* row() const { return m_block.size() > 0 ? &m_block[0] : nullptr; }

  mutable std::mutex m_lock;
  const RecordBlock<Data> m_block;
};

}  // namespace notifier
