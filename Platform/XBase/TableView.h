// A record of a table as expressions see it: fields decoded from the record's
// bytes, memo fields read from the memo file.
#pragma once

#include "Platform/XBase/Expression.h"
#include "Platform/XBase/Table.h"

namespace xb {

class TableView : public RecordView {
 public:
  TableView(const Table& table, std::string_view record, uint32_t recNo)
      : table_(table), record_(record), recNo_(recNo) {}

  Value field(int index) const override;
  uint32_t recNo() const override { return recNo_; }
  bool deleted() const override { return !record_.empty() && record_[0] == dbf::kDeleted; }

 private:
  const Table& table_;
  std::string_view record_;
  uint32_t recNo_;
};

}  // namespace xb
