// libFuzzer target for the parsers that read outside bytes: the table header,
// the compound index, the memo file, expressions, a table opened and walked from
// bytes, and a whole table with its .cdx and .fpt files opened, walked by every
// tag, written to and appended to. The first input byte chooses the target. Every
// failure must be an rt::Error; anything else (a crash, a sanitizer report, a
// hang) is a find. With XBASE_FUZZ_SEED_DIR set, the target first writes a seed
// of the whole-table kind (built by the engine) into that folder.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Runtime/CodePage.h"
#include "Platform/Runtime/Error.h"
#include "Platform/XBase/CdxFile.h"
#include "Platform/XBase/DbfFormat.h"
#include "Platform/XBase/Expression.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/FptFormat.h"
#include "Platform/XBase/Table.h"

namespace {

class FixedRecord : public xb::RecordView {
 public:
  xb::Value field(int i) const override {
    static const std::string raw[] = {"OC42      ", "  252", "20240315", "T"};
    return xb::decodeField(fields()[static_cast<size_t>(i)], raw[i]);
  }
  uint32_t recNo() const override { return 1; }
  bool deleted() const override { return false; }
  static const std::vector<xb::FieldDef>& fields() {
    static const std::vector<xb::FieldDef> f = {{"DOCNAME", 'C', 10}, {"STATUS", 'N', 5}, {"DAY", 'D', 8}, {"OK", 'L', 1}};
    return f;
  }
};

void fuzzIndex(const std::string& in) {
  const xb::PageSource src = [&](uint64_t at, size_t n) { return at < in.size() ? in.substr(at, n) : std::string(); };
  for (const xb::TagInfo& tag : xb::readDirectory(src, in.size())) xb::readTagKeys(src, in.size(), tag.header, ' ');
}

void fuzzTable(const std::string& in) {
  const int fd = ::memfd_create("table", 0);
  if (fd < 0) return;
  if (::write(fd, in.data(), in.size()) == static_cast<ssize_t>(in.size())) {
    auto t = xb::Table::open("/proc/self/fd/" + std::to_string(fd));
    for (bool on = t->top(); on; on = t->skip())
      for (size_t f = 0; f < t->fields().size(); ++f) t->getText(static_cast<int>(f));
  }
  ::close(fd);
}

// A private folder for the whole-table files, removed at exit (kept alive until then).
const std::string& scratch() {
  static const std::string* dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "xbase-fuzz-XXXXXX").string();
    auto* made = new std::string(::mkdtemp(pattern.data()));
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch(), ec);
    });
    return made;
  }();
  return *dir;
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs one step; a refused step (an rt::Error) lets the next one run.
template <class F>
void step(F&& f) {
  try {
    f();
  } catch (const rt::Error&) {
  }
}

// Input: the .dbf length and the .cdx length (4 bytes each, little-endian), then the
// three files' bytes. Opens the table, walks every tag, changes the first record's
// fields, appends a record, and walks again.
void fuzzWholeTable(const std::string& in) {
  if (in.size() < 8) return;
  const size_t dbfLen = std::min<size_t>(xb::le32(in.data()), in.size() - 8);
  const size_t cdxLen = std::min<size_t>(xb::le32(in.data() + 4), in.size() - 8 - dbfLen);
  const std::string base = scratch() + "/T";
  writeFile(base + ".DBF", std::string_view(in).substr(8, dbfLen));
  writeFile(base + ".CDX", std::string_view(in).substr(8 + dbfLen, cdxLen));
  writeFile(base + ".FPT", std::string_view(in).substr(8 + dbfLen + cdxLen));
  if (cdxLen == 0) std::filesystem::remove(base + ".CDX");
  xb::OpenOptions once;
  once.lockRetry = xb::RetryPolicy::once();
  auto t = xb::Table::open(base + ".DBF", once);
  auto walkAll = [&] {
    for (const std::string& name : t->tagNames()) {
      step([&] {
        t->selectTag(t->tag(name));
        int rows = 0;
        for (bool on = t->top(); on && rows < 2000; on = t->skip(), ++rows)
          for (size_t f = 0; f < t->fields().size(); ++f) step([&] { t->getValue(static_cast<int>(f)); });
      });
    }
    step([&] { t->selectTag({}); });
  };
  walkAll();
  auto fill = [&](int seed) {
    for (size_t f = 0; f < t->fields().size(); ++f) {
      const int i = static_cast<int>(f);
      step([&] { t->setText(i, seed % 2 ? "20240315" : "42"); });
      step([&] { t->setNumber(i, seed * 1.5); });
      step([&] { t->setText(i, "memo text " + std::to_string(seed)); });
    }
    step([&] { t->flush(); });
  };
  step([&] {
    if (t->go(1)) fill(1);
  });
  step([&] {
    t->append();
    fill(2);
  });
  walkAll();
  step([&] { t->close(); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* seedDir = std::getenv("XBASE_FUZZ_SEED_DIR");
  if (!seedDir) return 0;
  try {
    const std::string base = scratch() + "/seed";
    xb::TableFixture({{"NAME", 'C', 12}, {"NUM", 'N', 8, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1}, {"NOTES", 'M', 10}})
        .row({"alpha", "1.5", "20240315", "T", "first memo"})
        .row({"", "-2", "", "F", ""})
        .row({"beta", "3", "20231231", "T", "second"})
        .tag("NAME", "UPPER(NAME)")
        .tag("NUM", "NUM", "NUM > 0")
        .write(base + ".DBF");
    auto bytes = [](const std::string& path) {
      std::ifstream f(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string dbf = bytes(base + ".DBF"), cdx = bytes(base + ".CDX"), fpt = bytes(base + ".FPT");
    std::string seed(9, '\0');
    seed[0] = 5;  // the whole-table target
    xb::putLe32(seed.data() + 1, static_cast<uint32_t>(dbf.size()));
    xb::putLe32(seed.data() + 5, static_cast<uint32_t>(cdx.size()));
    writeFile(std::string(seedDir) + "/whole", seed + dbf + cdx + fpt);
  } catch (const rt::Error&) {
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 6) {
      case 0: xb::parseHeader(in, in.size()); break;
      case 1: fuzzIndex(in); break;
      case 2: {
        const xb::MemoHeader h = xb::parseMemoHeader(in);
        if (in.size() >= xb::fpt::kHeaderSize + 8) xb::memoLength(in.substr(xb::fpt::kHeaderSize, 8), h.nextFree);
        break;
      }
      case 3: {
        // As a table's own expressions: its alias, and a code page other than 1252.
        const FixedRecord r;
        const xb::ExprContext table{"ACTIVEDOC", rt::CodePage::byNumber(in.size() % 2 ? 437 : 1251)};
        xb::Expression::compile(in, FixedRecord::fields(), table).evaluate(r);
        break;
      }
      case 4: fuzzTable(in); break;
      default: fuzzWholeTable(in); break;
    }
  } catch (const rt::Error&) {
    // Refusing damaged input is the expected outcome.
  }
  return 0;
}
