// A program that opens a table, walks it once in the order of one tag reading
// some fields of every record, and ends: what a client or the Notifier does when
// it looks a table up. The benches time it as a whole process, its start, the
// table's opening and its end included, beside cat of the same files.
// Usage: xbase_tag_walk <table> <tag> <rows expected> <field>...
// Ends with 0 when the walk met exactly the rows expected, 1 when not or when the
// table could not be read (saying why on standard error).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/XBase/Table.h"

namespace {

// Keeps a value read from being left out by the compiler.
template <class T>
void keep(const T& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: xbase_tag_walk <table> <tag> <rows expected> <field>...\n");
    return 2;
  }
  try {
    auto t = xb::Table::open(argv[1]);
    const xb::TagRef tag = t->tag(argv[2]);
    if (!tag) throw std::runtime_error(std::string("the table has no tag ") + argv[2]);
    t->selectTag(tag);
    std::vector<int> fields;
    for (int i = 4; i < argc; ++i) {
      fields.push_back(t->fieldIndex(argv[i]));
      if (fields.back() < 0) throw std::runtime_error(std::string("the table has no field ") + argv[i]);
    }
    const long expected = std::atol(argv[3]);
    long rows = 0;
    for (bool on = t->top(); on; on = t->skip(), ++rows) {
      for (const int f : fields) {
        const xb::FieldDef& def = t->fields()[static_cast<size_t>(f)];
        if (def.type != 'N') keep(t->getText(f));
        else if (def.decimals > 0) keep(t->getNumber(f));
        else keep(t->getInteger(f));
      }
    }
    if (rows != expected) {
      std::fprintf(stderr, "xbase_tag_walk: %s in %s order has %ld rows, not %ld\n", argv[1], argv[2], rows, expected);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xbase_tag_walk: %s could not be walked: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
