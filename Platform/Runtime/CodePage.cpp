#include "Platform/Runtime/CodePage.h"

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Platform/Runtime/Text.h"

namespace rt {

namespace {

// The iconv name of a Windows code page number.
std::string iconvName(int number) {
  if (number >= 10000) {
    static const std::map<int, std::string> mac = {{10000, "MACINTOSH"}, {10006, "MACGREEK"},
                                                   {10007, "MAC-CYRILLIC"}, {10029, "MAC-CENTRALEUROPE"}};
    const auto it = mac.find(number);
    return it == mac.end() ? std::string() : it->second;
  }
  return (number >= 1250 ? "CP" : "IBM") + std::to_string(number);
}

// Code points of a page's 256 bytes from iconv; false when iconv lacks the page.
bool codePointsOf(int number, std::array<char32_t, 256>& out) {
  const std::string name = iconvName(number);
  if (name.empty()) return false;
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char buf[8] = {};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(buf);
    size_t inLeft = 1, outLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const bool one = r != static_cast<size_t>(-1) && inLeft == 0 && sizeof buf - outLeft == 4;
    out[static_cast<size_t>(b)] =
        one ? static_cast<char32_t>(buf[0] | buf[1] << 8 | buf[2] << 16 | static_cast<char32_t>(buf[3]) << 24)
            : static_cast<char32_t>(b);
  }
  iconv_close(cd);
  return true;
}

std::array<char32_t, 256> ansiCodePoints() {
  std::array<char32_t, 256> cps{};
  for (int b = 0; b < 256; ++b) cps[static_cast<size_t>(b)] = codePoints(fromAnsi(std::string(1, static_cast<char>(b))))[0];
  return cps;
}

}  // namespace

CodePage::CodePage(int number, const std::array<char32_t, 256>& points) : number_(number), codePoints_(points) {
  for (int b = 255; b >= 0; --b) byteOf_[codePoints_[static_cast<size_t>(b)]] = static_cast<char>(b);
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = utf8Of(codePoints_[static_cast<size_t>(b)]);
    auto partner = [&](const std::string& other) {
      const std::u32string cps = codePoints(other);
      const auto it = cps.size() == 1 ? byteOf_.find(cps[0]) : byteOf_.end();
      return it == byteOf_.end() ? static_cast<char>(b) : it->second;
    };
    upper_[static_cast<size_t>(b)] = partner(ucase(utf8));
    lower_[static_cast<size_t>(b)] = partner(lcase(utf8));
  }
}

const CodePage& CodePage::ansi() {
  static const CodePage page(1252, ansiCodePoints());
  return page;
}

const CodePage* CodePage::byNumber(int number) {
  if (number == 1252) return &ansi();
  static std::mutex lock;
  static std::map<int, std::unique_ptr<CodePage>> pages;
  const std::lock_guard<std::mutex> hold(lock);
  const auto it = pages.find(number);
  if (it != pages.end()) return it->second.get();
  std::array<char32_t, 256> cps{};
  std::unique_ptr<CodePage> page = codePointsOf(number, cps) ? std::make_unique<CodePage>(number, cps) : nullptr;
  return (pages[number] = std::move(page)).get();
}

std::string CodePage::toUtf8(std::string_view bytes) const {
  if (number_ == 1252) return fromAnsi(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) out += utf8Of(codePoints_[static_cast<unsigned char>(c)]);
  return out;
}

std::string CodePage::fromUtf8(std::string_view utf8) const {
  if (number_ == 1252) return toAnsi(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (char32_t cp : codePoints(utf8)) {
    const auto it = byteOf_.find(cp);
    out += it == byteOf_.end() ? '?' : it->second;
  }
  return out;
}

std::string CodePage::upper(std::string_view bytes) const {
  std::string out(bytes);
  for (char& c : out) c = upper_[static_cast<unsigned char>(c)];
  return out;
}

std::string CodePage::lower(std::string_view bytes) const {
  std::string out(bytes);
  for (char& c : out) c = lower_[static_cast<unsigned char>(c)];
  return out;
}

}  // namespace rt
