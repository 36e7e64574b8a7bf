#include "Platform/Forms/ViewNotify.h"

#include <atomic>

namespace forms {
namespace {
std::atomic<ModelObserver*> observer{nullptr};
}  // namespace

ModelObserver* setModelObserver(ModelObserver* o) { return observer.exchange(o); }

void notifyChanged(Control& control) {
  if (ModelObserver* o = observer.load()) o->controlChanged(control);
}

}  // namespace forms
