#include "Notifier/RecordBlocks.h"

#include <algorithm>
#include <cstring>

#include "Platform/Runtime/Text.h"

namespace notifier {

std::atomic<int64_t>& detail::liveBlocks() {
  static std::atomic<int64_t> count{0};
  return count;
}

int64_t liveRecordBlocks() { return detail::liveBlocks().load(); }

void putTextInto(char* field, size_t size, std::string_view utf8) {
  if (size == 0) return;
  // A value as wide as its field (a CREATOR of 64 characters) loses its last
  // character so that the terminating zero still fits.
  const std::string ansi = rt::toAnsi(utf8);
  const size_t n = std::min(ansi.size(), size - 1);
  std::memcpy(field, ansi.data(), n);
  std::memset(field + n, 0, size - n);
}

std::string textOf(const char* field, size_t size) {
  const void* end = std::memchr(field, '\0', size);
  const size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - field) : size;
  return rt::fromAnsi(std::string_view(field, n));
}

}  // namespace notifier
