// The wrapper's members by name and dispatch identifier (in interface order), for
// hosts and scripts that call it late-bound. The Log event is a forms event that
// holders connect to in code.
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace zud {
namespace {

using Self = clsOrvaneWrapper;
using V = std::vector<rt::Variant>;
using rt::Variant;

// Reads the argument at position i as an object of class T. Each call has to name T, because the
// compiler can't deduce it from the argument list.
template <class T>
rt::Ref<T> objectArg(const V& a, size_t i) {
  return rt::Ref<T>(rt::objectAs<T>(rt::arg(a, i)));
}

// Registers an object field of the wrapper as a property that can be read and set. The
// pointer-to-member is captured once and applied to whichever wrapper the call arrives on, so a
// single map serves all instances.
template <class T>
void variable(rt::DispatchMap<Self>& m, const char* name, int32_t id, rt::Ref<T> Self::*field) {
  // The setter converts the value to T before it assigns, so a conversion that throws leaves the
  // field holding its earlier object.
  m.property(
      name, id, [field](Self& o, V&) { return Variant(o.*field); },
      [field](Self& o, V&, const Variant& v) { o.*field = rt::Ref<T>(rt::objectAs<T>(v)); });
}

// Adapts a handler without a result to the map's method signature: it runs the handler and returns
// a default Variant. An exception from the handler passes straight through.
template <class F>
rt::DispatchMap<Self>::Method sub(F f) {
  return [f](Self& o, V& a) {
    f(o, a);
    return Variant();
  };
}

// Holds the one table that both name lookup and calls go through, so a name and its identifier
// can't drift apart.
const rt::DispatchMap<Self>& members() {
  // Built on the first call and const afterwards; C++ guarantees that a function-local static is
  // initialised once, even when threads race to it.
  static const rt::DispatchMap<Self> map = [] {
    rt::DispatchMap<Self> m;
    // Identifiers run from 1 to 32 without a gap. Late-bound callers may keep an identifier they
    // looked up, so give a new member the next free number instead of shifting existing ones.
    variable(m, "ActiveBatchInfo", 1, &Self::ActiveBatchInfo);
    variable(m, "ActiveBatchDef", 2, &Self::ActiveBatchDef);
    variable(m, "ActiveDocDef", 3, &Self::ActiveDocDef);
    variable(m, "ActiveFormDef", 4, &Self::ActiveFormDef);
    variable(m, "ActiveReleaseSetup", 5, &Self::ActiveReleaseSetup);
    // ImagesPath is text, so it can't use variable(), which takes Ref fields only.
    m.property(
        "ImagesPath", 6, [](Self& o, V&) { return Variant(o.ImagesPath); },
        [](Self& o, V&, const Variant& v) { o.ImagesPath = rt::CStr(v); });
    m.method("BatchDefCol", 7, [](Self& o, V&) { return Variant(o.BatchDefCol()); });
    m.method("DocumentDefCol", 8, [](Self& o, V& a) { return Variant(o.DocumentDefCol(objectArg<orvane::BatchDef>(a, 0))); });
    m.method("BatchInfoCol", 9, [](Self& o, V& a) { return Variant(o.BatchInfoCol(objectArg<orvane::BatchDef>(a, 0))); });
    m.method("FormDefCol", 10, [](Self& o, V& a) { return Variant(o.FormDefCol(objectArg<orvane::DocDef>(a, 0))); });
    // Both numbers pass through CInt, so 40000, beyond the 16-bit range, raises an overflow before
    // the wrapper is entered.
    m.method("CreateNewScanBatch", 11, [](Self& o, V& a) {
      return Variant(o.CreateNewScanBatch(rt::CInt(rt::arg(a, 0)), rt::CInt(rt::arg(a, 1))));
    });
    m.method("ChangeBatchState", 12, sub([](Self& o, V& a) { o.ChangeBatchState(rt::longArg(a, 0)); }));
    m.method("PublishBatchDef", 13, sub([](Self& o, V&) { o.PublishBatchDef(); }));
    m.method("SetupRelease", 14, sub([](Self& o, V&) { o.SetupRelease(); }));
    m.method("ReleaseBatch", 15, sub([](Self& o, V& a) { o.ReleaseBatch(rt::CBool(rt::arg(a, 0))); }));
    m.method("DeleteBatch", 16, sub([](Self& o, V&) { o.DeleteBatch(); }));
    m.method("GetBatchStateString", 17, [](Self& o, V& a) { return Variant(o.GetBatchStateString(rt::longArg(a, 0))); });
    m.method("SetActiveBatchInfo", 18, sub([](Self& o, V& a) { o.SetActiveBatchInfo(rt::textArg(a, 0)); }));
    m.method("SetActiveBatchDef", 19, sub([](Self& o, V& a) { o.SetActiveBatchDef(rt::textArg(a, 0)); }));
    m.method("SetActiveDocDef", 20, sub([](Self& o, V& a) { o.SetActiveDocDef(rt::textArg(a, 0)); }));
    m.method("SetActiveFormDef", 21, sub([](Self& o, V& a) { o.SetActiveFormDef(rt::textArg(a, 0)); }));
    m.method("SetActiveReleaseSetup", 22, sub([](Self& o, V& a) { o.SetActiveReleaseSetup(rt::textArg(a, 0)); }));
    m.method("MoveToRelease", 23, sub([](Self& o, V& a) { o.MoveToRelease(rt::textArg(a, 0)); }));
    m.method("CreateSetupDataObject", 24, [](Self& o, V&) { return Variant(o.CreateSetupDataObject()); });
    // Registered with a getter only, as are ReleaseScript and ReleaseSetup below; the script is
    // changed through methods 26 and 27.
    m.property("ReleaseScriptCol", 25, [](Self& o, V&) { return Variant(o.ReleaseScriptCol()); });
    m.method("ChangeReleaseScript", 26,
             sub([](Self& o, V& a) { o.ChangeReleaseScript(objectArg<orvane::ReleaseScript>(a, 0)); }));
    m.method("ChangeReleaseScriptKeepOldData", 27,
             sub([](Self& o, V& a) { o.ChangeReleaseScriptKeepOldData(objectArg<orvane::ReleaseScript>(a, 0)); }));
    m.property("ReleaseScript", 28, [](Self& o, V&) { return Variant(o.ReleaseScript()); });
    m.property("ReleaseSetup", 29, [](Self& o, V&) { return Variant(o.ReleaseSetup()); });
    m.method("UpgradeRelease", 30, sub([](Self& o, V& a) { o.UpgradeRelease(rt::textArg(a, 0), rt::textArg(a, 1)); }));
    // The batch comes first and its parent batch class second; swapping them would convert each to
    // the wrong class.
    m.method("GetCachedFormKeys", 31, [](Self& o, V& a) {
      return Variant(o.GetCachedFormKeys(objectArg<orvane::BatchInfo>(a, 0), objectArg<orvane::BatchDef>(a, 1)));
    });
    m.method("IsCached", 32, [](Self& o, V& a) { return Variant(o.IsCached(rt::textArg(a, 0))); });
    return m;
  }();
  return map;
}

}  // namespace

int32_t clsOrvaneWrapper::idOfName(const std::string& name) { return members().idOfName(name); }
// The map holds no instance, so the wrapper the call is meant for is passed in here.
rt::Variant clsOrvaneWrapper::invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  return members().invoke(*this, id, kind, args);
}

}  // namespace zud
