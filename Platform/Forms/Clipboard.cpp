/*
 * Keeps the current clipboard in one function-local slot, built on first use around the in-memory
 * fallback, for readers and installers alike.
 */
#include "Platform/Forms/Clipboard.h"

#include "Platform/Forms/Service.h"

namespace forms {
namespace {

ServiceSlot<Clipboard>& slot() {
  static MemoryClipboard fallback;
  static ServiceSlot<Clipboard> s(fallback);
  return s;
}

}  // namespace

Clipboard& clipboard() { return slot().current(); }
Clipboard* setClipboard(Clipboard* clipboard) { return slot().install(clipboard); }

}  // namespace forms
