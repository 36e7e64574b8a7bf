// The pack's side of the ActiveDoc writing benches (ActiveDocBench.cpp): a
// program that opens the 100,000-row table, makes its 20 writes, each flushed
// with the four tags kept, and ends, so it is timed as a whole process as
// python3-dbf is.
// Usage: activedoc_write append|blank <table>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "Platform/XBase/Table.h"
#include "Tools/QorDemo/bench/ActiveDocRows.h"

int main(int argc, char** argv) {
  const std::string what = argc == 3 ? argv[1] : "";
  if (what != "append" && what != "blank") {
    std::fprintf(stderr, "usage: activedoc_write append|blank <table>\n");
    return 2;
  }
  try {
    auto t = xb::Table::open(argv[2]);
    for (int i = 1; i <= activedocbench::kWrites; ++i) {
      if (what == "append") {
        t->append();
        activedocbench::fillRow(*t, activedocbench::kRows + i - 1);
      } else {
        // As the hub server frees rows for reuse.
        if (!t->go(static_cast<uint32_t>(i * 4000))) throw std::runtime_error("no row " + std::to_string(i * 4000));
        t->blank();
      }
      t->flush();
    }
    t->close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "activedoc_write: %s of %s failed: %s\n", what.c_str(), argv[2], e.what());
    return 1;
  }
  return 0;
}
