// Walks over damaged indexes: whatever the shape of the damage, a walk of the tag
// ends with the engine's damaged-index error, never goes on for ever.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Runtime/tests/RaisedError.h"
#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/tests/TempDir.h"

namespace xb {
namespace {

// Opens the table, selects tag NAME and walks it to its end, in a child process
// ended after 30 s: 0 when the walk ended with the damaged-index error, 1 when it
// ended without an error, 2 with another error, -1 when the child hung or crashed.
int walkOutcome(const std::string& dbf) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(30);
    const auto number = static_cast<uint32_t>(rt::test::raisedError([&] {
      auto t = Table::open(dbf);
      t->selectTag(t->tag("NAME"));
      for (bool on = t->top(); on; on = t->skip()) {
      }
    }));
    ::_exit(number == 0x80040E02u ? 0 : number == 0 ? 1 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tables the fuzz target found: leaves whose keys do not rise, so that each time
// the walk found its place again it met keys it had given before.
TEST(DamagedIndexTest, TheFuzzFindsEndInTheDamagedIndexError) {
  for (const char* find : {"walk-never-ends", "walk-beyond-records"}) {
    SCOPED_TRACE(find);
    test::TempDir dir;
    const std::filesystem::path from = std::filesystem::path(XBASE_TEST_DATA) / "damaged-index" / find;
    for (const char* file : {"T.DBF", "T.CDX", "T.FPT"}) std::filesystem::copy_file(from / file, dir.file(file));
    EXPECT_EQ(walkOutcome(dir.file("T.DBF")), 0);
  }
}

// A tag without keys whose only leaf names itself as both neighbours: stepping
// from one empty leaf to the next never meets a key to check against.
TEST(DamagedIndexTest, EmptyLeavesThatLinkInALoopEndInTheDamagedIndexError) {
  test::TempDir dir;
  TableFixture({{"NAME", 'C', 12}}).tag("NAME", "NAME").write(dir.file("T.DBF"))->close();
  std::string index = dir.file("T.CDX");
  std::string bytes;
  {
    std::ifstream in(index, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  int linked = 0;
  for (size_t page = 512; page + 512 <= bytes.size(); page += 512) {
    const bool emptyLeaf = (static_cast<uint8_t>(bytes[page]) & 2) != 0 && bytes[page + 1] == 0 && bytes[page + 2] == 0 &&
                           bytes[page + 3] == 0;
    if (!emptyLeaf) continue;
    for (const size_t link : {page + 4, page + 8})
      for (int b = 0; b < 4; ++b) bytes[link + static_cast<size_t>(b)] = static_cast<char>(page >> (8 * b));
    ++linked;
  }
  ASSERT_EQ(linked, 1);
  std::ofstream(index, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(walkOutcome(dir.file("T.DBF")), 0);
}

// A leaf whose keys rise but whose entries name the table's three records over and
// over: the walk would end by itself, showing more rows than the table has records.
TEST(DamagedIndexTest, MoreKeysThanTheTableHasRecordsEndInTheDamagedIndexError) {
  test::TempDir dir;
  TableFixture fixture({{"NAME", 'C', 12}});
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) fixture.row({name});
  fixture.tag("NAME", "NAME").write(dir.file("T.DBF"))->close();
  EXPECT_EQ(walkOutcome(dir.file("T.DBF")), 1);  // sound as written
  const auto readAll = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto writeAll = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  std::string bytes = readAll(dir.file("T.CDX"));
  int renumbered = 0;
  for (size_t page = 512; page + 512 <= bytes.size(); page += 512) {
    const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[page + i]); };
    if ((at(0) & 2) == 0 || at(2) != 10 || at(3) != 0) continue;  // the leaf of the ten keys
    // Each entry's lowest byte is the low byte of its record number: 1, 2, 3, 1, 2, ...
    for (size_t i = 0; i < 10; ++i) bytes[page + 24 + i * at(23)] = static_cast<char>(1 + i % 3);
    ++renumbered;
  }
  ASSERT_EQ(renumbered, 1);
  writeAll(dir.file("T.CDX"), bytes);
  // The table keeps its first three records.
  bytes = readAll(dir.file("T.DBF"));
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<size_t>(static_cast<uint8_t>(bytes[9])) << 8;
  const size_t record = static_cast<uint8_t>(bytes[10]) | static_cast<size_t>(static_cast<uint8_t>(bytes[11])) << 8;
  bytes[4] = 3;
  bytes.resize(header + 3 * record);
  bytes.push_back('\x1a');
  writeAll(dir.file("T.DBF"), bytes);
  EXPECT_EQ(walkOutcome(dir.file("T.DBF")), 0);
}

}  // namespace
}  // namespace xb
