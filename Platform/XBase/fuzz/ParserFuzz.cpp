// libFuzzer target for the parsers that read outside bytes: the table header,
// the compound index, the memo file, expressions, and a whole table opened and
// walked from bytes. The first input byte chooses the parser. Every failure must
// be an rt::Error; anything else (a crash, a sanitizer report, a hang) is a find.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "Platform/Runtime/Error.h"
#include "Platform/XBase/CdxFile.h"
#include "Platform/XBase/DbfFormat.h"
#include "Platform/XBase/Expression.h"
#include "Platform/XBase/FieldCodec.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 5) {
      case 0: xb::parseHeader(in, in.size()); break;
      case 1: fuzzIndex(in); break;
      case 2: {
        const xb::MemoHeader h = xb::parseMemoHeader(in);
        if (in.size() >= xb::fpt::kHeaderSize + 8) xb::memoLength(in.substr(xb::fpt::kHeaderSize, 8), h.nextFree);
        break;
      }
      case 3: {
        const FixedRecord r;
        xb::Expression::compile(in, FixedRecord::fields()).evaluate(r);
        break;
      }
      default: fuzzTable(in); break;
    }
  } catch (const rt::Error&) {
    // Refusing damaged input is the expected outcome.
  }
  return 0;
}
