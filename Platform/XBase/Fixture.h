// Builds small tables for tests: declare the fields, the rows and the tags, then
// write the table with its index (and memo file) in one go.
//
//   xb::TableFixture({{"DOCNAME", 'C', 240}, {"SUBMITTED", 'N', 19, 8}})
//       .row({"OC42", "45000.5"})
//       .blankRow()
//       .tag("SUBMITTAG", "SUBMITTED", "SUBMITTED > 0")
//       .write(dir + "/ActiveDoc.DBF");
#pragma once

#include <string>
#include <vector>

#include "Platform/XBase/Table.h"

namespace xb {

class TableFixture {
 public:
  explicit TableFixture(std::vector<FieldDef> fields) : fields_(std::move(fields)) {}

  TableFixture& format(TableFormat f) {
    format_ = f;
    return *this;
  }
  // The code page of the table's texts (1252 unless set).
  TableFixture& codePage(int page) {
    codePage_ = page;
    return *this;
  }
  // One row: values (UTF-8) in field order, as Table::setText reads them (numbers as
  // text, dates as YYYYMMDD, logicals as T or F); missing trailing values stay blank.
  TableFixture& row(std::vector<std::string> values) {
    rows_.push_back({std::move(values), false});
    return *this;
  }
  TableFixture& blankRow() { return row({}); }
  // A row marked deleted.
  TableFixture& deletedRow(std::vector<std::string> values) {
    rows_.push_back({std::move(values), true});
    return *this;
  }
  TableFixture& tag(std::string name, std::string key, std::string filter = {}) {
    tags_.push_back(TagDef{std::move(name), std::move(key), std::move(filter), false});
    return *this;
  }

  // Writes the table (replacing one of that name) and returns it open.
  std::unique_ptr<Table> write(const std::string& path, const OpenOptions& options = {}) const;

 private:
  struct Row {
    std::vector<std::string> values;
    bool deleted = false;
  };
  std::vector<FieldDef> fields_;
  TableFormat format_ = TableFormat::FoxPro2;
  int codePage_ = 1252;
  std::vector<Row> rows_;
  std::vector<TagDef> tags_;
};

}  // namespace xb
