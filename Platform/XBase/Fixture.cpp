#include "Platform/XBase/Fixture.h"

#include "Platform/XBase/XBaseError.h"

namespace xb {

std::unique_ptr<Table> TableFixture::write(const std::string& path, const OpenOptions& options) const {
  CreateOptions create;
  create.format = format_;
  create.codePage = codePage_;
  create.open = options;
  create.open.lockEnforce = false;
  std::unique_ptr<Table> t = Table::create(path, fields_, create);
  for (const Row& r : rows_) {
    if (r.values.size() > fields_.size()) fail(err::BadDefinition, "Fixture row has more values than fields");
    t->append();
    for (size_t i = 0; i < r.values.size(); ++i) t->setText(static_cast<int>(i), r.values[i]);
    if (r.deleted) t->setDeleted(true);
    t->flush();
  }
  // Tags last: each is built from all rows at once.
  for (const TagDef& tag : tags_) t->createTag(tag);
  t->close();
  return Table::open(path, options);
}

}  // namespace xb
