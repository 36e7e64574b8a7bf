#include "Platform/Imaging/FaxCheck.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <memory>

namespace img {
namespace {

// ---- The code tables of the run lengths (white and black terminating codes for
// runs of 0 to 63, make-up codes for multiples of 64 up to 1728, the make-up codes
// both colours share for 1792 to 2560) and of the two-dimensional modes.

struct Code {
  const char* bits;
  uint16_t run;
};

constexpr Code kWhiteCodes[] = {
    {"00110101", 0},    {"000111", 1},      {"0111", 2},        {"1000", 3},        {"1011", 4},
    {"1100", 5},        {"1110", 6},        {"1111", 7},        {"10011", 8},       {"10100", 9},
    {"00111", 10},      {"01000", 11},      {"001000", 12},     {"000011", 13},     {"110100", 14},
    {"110101", 15},     {"101010", 16},     {"101011", 17},     {"0100111", 18},    {"0001100", 19},
    {"0001000", 20},    {"0010111", 21},    {"0000011", 22},    {"0000100", 23},    {"0101000", 24},
    {"0101011", 25},    {"0010011", 26},    {"0100100", 27},    {"0011000", 28},    {"00000010", 29},
    {"00000011", 30},   {"00011010", 31},   {"00011011", 32},   {"00010010", 33},   {"00010011", 34},
    {"00010100", 35},   {"00010101", 36},   {"00010110", 37},   {"00010111", 38},   {"00101000", 39},
    {"00101001", 40},   {"00101010", 41},   {"00101011", 42},   {"00101100", 43},   {"00101101", 44},
    {"00000100", 45},   {"00000101", 46},   {"00001010", 47},   {"00001011", 48},   {"01010010", 49},
    {"01010011", 50},   {"01010100", 51},   {"01010101", 52},   {"00100100", 53},   {"00100101", 54},
    {"01011000", 55},   {"01011001", 56},   {"01011010", 57},   {"01011011", 58},   {"01001010", 59},
    {"01001011", 60},   {"00110010", 61},   {"00110011", 62},   {"00110100", 63},   {"11011", 64},
    {"10010", 128},     {"010111", 192},    {"0110111", 256},   {"00110110", 320},  {"00110111", 384},
    {"01100100", 448},  {"01100101", 512},  {"01101000", 576},  {"01100111", 640},  {"011001100", 704},
    {"011001101", 768}, {"011010010", 832}, {"011010011", 896}, {"011010100", 960}, {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

constexpr Code kBlackCodes[] = {
    {"0000110111", 0},     {"010", 1},            {"11", 2},             {"10", 3},
    {"011", 4},            {"0011", 5},           {"0010", 6},           {"00011", 7},
    {"000101", 8},         {"000100", 9},         {"0000100", 10},       {"0000101", 11},
    {"0000111", 12},       {"00000100", 13},      {"00000111", 14},      {"000011000", 15},
    {"0000010111", 16},    {"0000011000", 17},    {"0000001000", 18},    {"00001100111", 19},
    {"00001101000", 20},   {"00001101100", 21},   {"00000110111", 22},   {"00000101000", 23},
    {"00000010111", 24},   {"00000011000", 25},   {"000011001010", 26},  {"000011001011", 27},
    {"000011001100", 28},  {"000011001101", 29},  {"000001101000", 30},  {"000001101001", 31},
    {"000001101010", 32},  {"000001101011", 33},  {"000011010010", 34},  {"000011010011", 35},
    {"000011010100", 36},  {"000011010101", 37},  {"000011010110", 38},  {"000011010111", 39},
    {"000001101100", 40},  {"000001101101", 41},  {"000011011010", 42},  {"000011011011", 43},
    {"000001010100", 44},  {"000001010101", 45},  {"000001010110", 46},  {"000001010111", 47},
    {"000001100100", 48},  {"000001100101", 49},  {"000001010010", 50},  {"000001010011", 51},
    {"000000100100", 52},  {"000000110111", 53},  {"000000111000", 54},  {"000000100111", 55},
    {"000000101000", 56},  {"000001011000", 57},  {"000001011001", 58},  {"000000101011", 59},
    {"000000101100", 60},  {"000001011010", 61},  {"000001100110", 62},  {"000001100111", 63},
    {"0000001111", 64},    {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384}, {"000000110101", 448}, {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};

constexpr Code kSharedMakeUpCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// The longest run code has 13 bits: a run's code is looked up by the next 13,
// first by the next 9 alone (the short codes of most runs, in a table small
// enough to stay in the cache), then in the whole table for the longer ones.
constexpr int kRunBits = 13;
constexpr int kShortRunBits = 9;

enum class Kind : uint8_t { None, Terminating, MakeUp, Longer };

struct RunEntry {
  uint16_t run = 0;
  uint8_t length = 0;
  Kind kind = Kind::None;
};

struct RunTables {
  std::array<RunEntry, 1u << kShortRunBits> first{};
  std::array<RunEntry, 1u << kRunBits> whole{};
};

// Every index whose first bits are a code's bits names that code.
void addCode(std::array<RunEntry, 1u << kRunBits>& table, const Code& code) {
  uint32_t bits = 0, length = 0;
  for (const char* c = code.bits; *c; ++c, ++length) bits = (bits << 1) | (*c == '1' ? 1u : 0u);
  const uint32_t spare = kRunBits - length;
  for (uint32_t tail = 0; tail < (1u << spare); ++tail) {
    table[(bits << spare) | tail] = {code.run, static_cast<uint8_t>(length),
                                     code.run < 64 ? Kind::Terminating : Kind::MakeUp};
  }
}

template <size_t N>
RunTables runTables(const Code (&codes)[N]) {
  RunTables tables;
  for (const Code& code : codes) addCode(tables.whole, code);
  for (const Code& code : kSharedMakeUpCodes) addCode(tables.whole, code);
  constexpr int kRest = kRunBits - kShortRunBits;
  for (uint32_t i = 0; i < tables.first.size(); ++i) {
    const RunEntry& e = tables.whole[i << kRest];
    tables.first[i] = e.kind != Kind::None && e.length <= kShortRunBits ? e : RunEntry{0, 0, Kind::Longer};
  }
  return tables;
}

const RunTables& runTablesOf(int colour) {
  static const RunTables white = runTables(kWhiteCodes);
  static const RunTables black = runTables(kBlackCodes);
  return colour == 0 ? white : black;
}

// The two-dimensional modes by the next 7 bits; what starts with seven zeros
// (an end-of-line mark, uncompressed mode) is none of them.
enum class Mode : uint8_t { None, Pass, Horizontal, Vertical };

struct ModeEntry {
  Mode mode = Mode::None;
  uint8_t length = 0;
  int8_t shift = 0;  // a vertical mode's a1 - b1
};

constexpr int kModeBits = 7;

std::array<ModeEntry, 1u << kModeBits> modeTable() {
  const struct {
    const char* bits;
    ModeEntry entry;
  } codes[] = {
      {"1", {Mode::Vertical, 1, 0}},        {"011", {Mode::Vertical, 3, 1}},     {"010", {Mode::Vertical, 3, -1}},
      {"001", {Mode::Horizontal, 3, 0}},    {"0001", {Mode::Pass, 4, 0}},        {"000011", {Mode::Vertical, 6, 2}},
      {"000010", {Mode::Vertical, 6, -2}},  {"0000011", {Mode::Vertical, 7, 3}}, {"0000010", {Mode::Vertical, 7, -3}},
  };
  std::array<ModeEntry, 1u << kModeBits> table{};
  for (const auto& code : codes) {
    uint32_t bits = 0, length = 0;
    for (const char* c = code.bits; *c; ++c, ++length) bits = (bits << 1) | (*c == '1' ? 1u : 0u);
    const uint32_t spare = kModeBits - length;
    for (uint32_t tail = 0; tail < (1u << spare); ++tail) table[(bits << spare) | tail] = code.entry;
  }
  return table;
}

// ---- Reading the data most significant bit first, up to 64 bits ahead. Past the
// end it reads zeros, so that a code near the end is looked up like any other;
// `overrun` then says whether what was taken reached beyond the data.

class Bits {
 public:
  explicit Bits(std::string_view data)
      : data_(reinterpret_cast<const unsigned char*>(data.data())), size_(data.size()), total_(uint64_t{data.size()} * 8) {}

  // The next `n` (1 to 32) bits, zeros beyond the end.
  uint32_t peek(int n) {
    fill();
    return static_cast<uint32_t>(ahead_ >> (64 - n));
  }
  // How many ones come next, up to 32.
  int ones() {
    fill();
    return std::min(std::countl_one(ahead_), 32);
  }
  void skip(int n) {
    ahead_ <<= n;
    held_ -= n;
    pos_ += static_cast<uint64_t>(n);
  }
  bool overrun() const { return pos_ > total_; }
  bool atEnd() const { return pos_ >= total_; }

 private:
  // At least 32 bits ahead; those not yet taken from the data are zeros.
  void fill() {
    if (held_ >= 32) return;
    if (next_ + 4 <= size_) {
      const uint64_t word = (uint64_t{data_[next_]} << 24) | (uint64_t{data_[next_ + 1]} << 16) |
                            (uint64_t{data_[next_ + 2]} << 8) | data_[next_ + 3];
      ahead_ |= word << (32 - held_);
      next_ += 4;
      held_ += 32;
      return;
    }
    while (held_ <= 56) {
      ahead_ |= uint64_t{next_ < size_ ? data_[next_] : 0u} << (56 - held_);
      ++next_;
      held_ += 8;
    }
  }

  const unsigned char* data_;
  size_t size_;
  uint64_t total_;
  size_t next_ = 0;   // the next byte to put into `ahead_`
  uint64_t ahead_ = 0;  // the bits ahead, the next one highest
  int held_ = 0;        // how many of them there are
  uint64_t pos_ = 0;    // bits taken
};

// One run of `colour` (0 white, 1 black): make-up codes, then a terminating code.
// False for a code that is no run code (an end-of-line mark included), one beyond
// the data, or a run longer than `limit`.
bool readRun(Bits& bits, int colour, uint32_t limit, uint32_t* run) {
  const RunTables& tables = runTablesOf(colour);
  uint32_t total = 0;
  for (;;) {
    const uint32_t next = bits.peek(kRunBits);
    const RunEntry* found = &tables.first[next >> (kRunBits - kShortRunBits)];
    if (found->kind == Kind::Longer) found = &tables.whole[next];
    const RunEntry& e = *found;
    if (e.kind == Kind::None) return false;
    bits.skip(e.length);
    total += e.run;
    if (bits.overrun() || total > limit) return false;
    if (e.kind == Kind::Terminating) break;
  }
  *run = total;
  return true;
}

// The changing elements of a row: where a run of the other colour starts, left
// to right; the first is where black starts. Three marks at the width follow
// them, so that b1 and b2 always exist.
class Changes {
 public:
  // A row codes at most `most` changes.
  Changes(uint32_t width, size_t most) : at_(std::make_unique_for_overwrite<uint32_t[]>(most + 3)), width_(width) {
    close();
  }
  uint32_t operator[](size_t i) const { return at_[i]; }
  void clear() { count_ = 0; }
  void push(uint32_t x) { at_[count_++] = x; }
  void append(const uint32_t* from, size_t n) {
    std::copy_n(from, n, at_.get() + count_);
    count_ += n;
  }
  const uint32_t* from(size_t i) const { return at_.get() + i; }
  size_t size() const { return count_; }
  void close() { std::fill_n(at_.get() + count_, 3, width_); }
  bool blank() const { return at_[0] == width_; }

 private:
  std::unique_ptr<uint32_t[]> at_;
  uint32_t width_;
  size_t count_ = 0;
};

// One Group 4 row coded against `reference`, its changes into `coding`.
bool checkTwoDimensionalRow(Bits& bits, const Changes& reference, uint32_t width, Changes& coding) {
  static const std::array<ModeEntry, 1u << kModeBits> modes = modeTable();
  coding.clear();
  int64_t a0 = -1;  // before the row's first pixel, white
  int colour = 0;
  size_t above = 0;  // the first change of the reference row right of a0
  const auto w = static_cast<int64_t>(width);
  while (a0 < w) {
    while (reference[above] <= a0) ++above;
    // b1: the first change right of a0 to the colour a0 does not have.
    size_t b1at = above + ((above & 1) != static_cast<size_t>(colour) ? 1 : 0);
    // Vertical modes with no shift, most of a page: each puts a change where the
    // row above has one, and the next b1 is the one after it.
    if (const auto same = static_cast<size_t>(bits.ones())) {
      // The row above's changes from b1 on are copied as they are; one more
      // (onto the mark at the width) ends the row.
      const size_t copied = std::min(same, b1at < reference.size() ? reference.size() - b1at : 0);
      coding.append(reference.from(b1at), copied);
      b1at += copied;
      size_t taken = copied;
      if (taken < same) {
        a0 = w;
        ++taken;
      } else {
        a0 = reference[b1at - 1];
      }
      colour ^= static_cast<int>(taken & 1);
      bits.skip(static_cast<int>(taken));
      above = b1at;
      continue;
    }
    const int64_t b1 = reference[b1at];
    const ModeEntry& m = modes[bits.peek(kModeBits)];
    bits.skip(m.length);
    if (m.mode == Mode::None || bits.overrun()) return false;
    if (m.mode == Mode::Pass) {
      const int64_t b2 = reference[b1at + 1];
      if (b2 >= w) return false;  // a pass to the row's end: no sound coder's
      a0 = b2;
    } else if (m.mode == Mode::Vertical) {
      const int64_t a1 = b1 + m.shift;
      if (a1 <= a0 || a1 > w) return false;
      if (a1 < w) coding.push(static_cast<uint32_t>(a1));
      a0 = a1;
      colour ^= 1;
    } else {
      const uint32_t from = a0 < 0 ? 0 : static_cast<uint32_t>(a0);
      uint32_t first = 0, second = 0;
      if (!readRun(bits, colour, width - from, &first) || !readRun(bits, colour ^ 1, width - from - first, &second))
        return false;
      const uint32_t a1 = from + first, a2 = a1 + second;
      // Only the row's first run may be empty (a row starting black), and only the
      // last (a row ending in a0's colour).
      if ((first == 0 && a0 >= 0) || (second == 0 && a2 < width)) return false;
      if (a1 < width) coding.push(a1);
      if (a2 < width) coding.push(a2);
      a0 = a2;
    }
  }
  coding.close();
  return true;
}

// One Group 3 row: its end-of-line mark (eleven zeros or more, fill bits
// included, then a one), then runs of white and black to the width.
bool checkOneDimensionalRow(Bits& bits, uint32_t width) {
  int zeros = 0;
  while (!bits.atEnd() && bits.peek(1) == 0) {
    bits.skip(1);
    ++zeros;
  }
  if (zeros < 11 || bits.atEnd()) return false;
  bits.skip(1);
  uint32_t a0 = 0;
  for (int colour = 0; a0 < width; colour ^= 1) {
    uint32_t run = 0;
    if (!readRun(bits, colour, width - a0, &run)) return false;
    if (run == 0 && a0 > 0) return false;  // only a row starting black opens with an empty run
    a0 += run;
  }
  return true;
}

}  // namespace

bool faxRowsAreWhole(std::string_view data, FaxCoding coding, uint32_t width, uint32_t rows) {
  if (width == 0) return false;
  Bits bits(data);
  if (coding == FaxCoding::Group3OneD) {
    for (uint32_t row = 0; row < rows; ++row) {
      if (!checkOneDimensionalRow(bits, width)) return false;
    }
    return true;
  }
  // Every change a row codes takes at least one bit of the data: a page declared
  // far wider than its data takes no more memory than its data could fill.
  const size_t most = std::min<size_t>(width, data.size() * 8);
  Changes reference(width, most), current(width, most);  // above the strip's first row, a white one
  for (uint32_t row = 0; row < rows;) {
    // Under a white row, a one codes another white row: blank rows go by the word.
    if (reference.blank()) {
      if (const auto blank = std::min<uint32_t>(static_cast<uint32_t>(bits.ones()), rows - row)) {
        bits.skip(static_cast<int>(blank));
        if (bits.overrun()) return false;
        row += blank;
        continue;
      }
    }
    if (!checkTwoDimensionalRow(bits, reference, width, current)) return false;
    std::swap(reference, current);
    ++row;
  }
  return true;
}

}  // namespace img
