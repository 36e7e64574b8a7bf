/*
 * Answers numbered action events by editing the links of a release setup. The single public
 * handler chooses by action id: deletions and renames go to helpers that count the links they
 * touch, additions append one link, and the upgrade is passed to an object supplied by the caller.
 * The setup travels by reference, because an upgrade may replace it with another object.
 * Late-bound calls enter through the dispatch map, which unpacks the arguments, calls the same
 * handler and writes the setup back.
 */
#include "Common/QORLIB/clsQORAction.h"

#include <vector>

#include "Common/QORLIB/QorLib4Classes.h"
#include "Common/QORLIB/QorLib4Errors.h"
#include "Common/QORLIB/QorLib4ReleaseObjects.h"
#include "Common/QORLIB/clsQORConstant.h"
#include "Common/QORLIB/clsQORLibrary.h"
#include "Common/QORLIB/clsQORLink.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Text.h"

namespace qorlib {
namespace {

using V = std::vector<rt::Variant>;
using rt::arg;
using rt::Variant;

// The noreturn mark matters to the switch below: the case for the undefined action has no return
// of its own and would otherwise run on into the cases that answer 0.
[[noreturn]] void raiseActionError(const std::string& source) {
  rt::raise(-1, source, rt::runtimeErrorText(-1));
}

// The library's error with its own text (looked up where every text of the library is).
[[noreturn]] void raiseUpgradeError(int32_t number) {
  // The text comes from a library object made just for this lookup, while the error number is
  // raised unchanged, so callers can still test for it.
  auto library = rt::queryInterface<_clsQORLibrary>(newQORLibrary());
  int32_t n = number;
  rt::raise(number, "clsQORAction.OnUpgrade()", library->QORGetErrorMessage(n));
}

// Turns a missing setup into error 91 before anything is dereferenced. Actions that never ask for
// the links do not make this check.
orvane::ReleaseLinks& linksOf(const rt::Ref<orvane::ReleaseSetupData>& oSetup) {
  if (!oSetup) rt::raise(rt::err::ObjectNotSet);
  return *oSetup->Links();
}

// Both parts must agree, so an index field and a batch field of the same name stay apart. The name
// is compared exactly: "Total" does not match "total".
bool matches(orvane::ReleaseLink& link, int32_t sourceType, const std::string& source) {
  return link.get_SourceType() == sourceType && link.get_Source() == source;
}

class clsQORAction : public _clsQORAction {
 public:
  std::string typeName() const override { return "clsQORAction"; }

  int32_t QORActionEventDefaultHandler(int32_t nActionID, rt::Ref<orvane::ReleaseSetupData>& oSetup,
                                       const std::string& strData1, const std::string& strData2,
                                       rt::Object* oExtra) override {
    switch (nActionID) {
      case action::Undefined:
        raiseActionError("clsQORAction.OnUndefinedAction()");
      case 0:
      // These ids are accepted and do nothing. The setup is not looked at, so it may even be
      // Nothing here.
      case 1:
      case 8:
      case 9:
        return 0;
      case action::IndexFieldDeleted:
        return OnFieldDeleted(oSetup, orvane::VRK_REL_INDEXFIELD, strData1);
      case action::BatchFieldDeleted:
        return OnFieldDeleted(oSetup, orvane::VRK_REL_BATCHFIELD, strData1);
      case action::IndexFieldAdded:
      case action::BatchFieldAdded:
        // The field name serves as both source and destination of the new link. The answer is 0
        // although a link was added, since only removals and renames are counted.
        linksOf(oSetup).Add(strData1, orvane::VRK_REL_UNDEFINED_LINK, strData1);
        return 0;
      case action::IndexFieldRenamed:
        return OnFieldRenamed(oSetup, orvane::VRK_REL_INDEXFIELD, strData1, strData2);
      case action::BatchFieldRenamed:
        return OnFieldRenamed(oSetup, orvane::VRK_REL_BATCHFIELD, strData1, strData2);
      case action::Upgrade:
        OnUpgrade(oSetup, strData1, strData2, oExtra);
        return 0;
      default:
        raiseActionError("clsQORAction.QORActionEventDefaultHandler()");
    }
  }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // Keeps every other link in a list of link records; when any link goes, the
  // setup's links are emptied and the kept ones added back in their order.
  static int32_t OnFieldDeleted(const rt::Ref<orvane::ReleaseSetupData>& oSetup, int32_t sourceType,
                                const std::string& source) {
    orvane::ReleaseLinks& links = linksOf(oSetup);
    int32_t count = links.Count();
    std::vector<rt::Ref<_QORLink>> kept;
    // The links are first copied into separate records, because the originals are about to be
    // cleared from the collection. Nothing is changed during this loop, so a wrong item type
    // raises an error while the setup is still whole.
    for (const Variant& item : links.enumerate()) {
      auto& link = requireReleaseObject<orvane::ReleaseLink>(item.asObject().get());
      if (matches(link, sourceType, source)) continue;
      auto record = rt::queryInterface<_QORLink>(newQORLink());
      record->put_SourceType(link.get_SourceType());
      record->put_Source(link.get_Source());
      record->put_Destination(link.get_Destination());
      kept.push_back(record);
    }
    // With five links of which two match, three are kept and the result is 2. With no match the
    // result is 0 and the collection is not rebuilt.
    int32_t removed = count - static_cast<int32_t>(kept.size());
    if (removed > 0) {
      links.RemoveAll();
      for (const auto& record : kept) links.Add(record->get_Source(), record->get_SourceType(), record->get_Destination());
    }
    return removed;
  }

  static int32_t OnFieldRenamed(const rt::Ref<orvane::ReleaseSetupData>& oSetup, int32_t sourceType,
                                const std::string& oldSource, const std::string& newSource) {
    // Renaming works on the links in place, so their order, types and destinations stay as they
    // are. Each matching link is changed, not just the first; two matches among three links give
    // 2.
    int32_t changed = 0;
    for (const Variant& item : linksOf(oSetup).enumerate()) {
      auto& link = requireReleaseObject<orvane::ReleaseLink>(item.asObject().get());
      if (!matches(link, sourceType, oldSource)) continue;
      link.put_Source(newSource);
      ++changed;
    }
    return changed;
  }

  // The upgrade object may hand back another setup object through its by-reference
  // argument; the caller's reference then follows it.
  static void OnUpgrade(rt::Ref<orvane::ReleaseSetupData>& oSetup, const std::string& strProgID,
                        const std::string& strVersion, rt::Object* oExtra) {
    // The identifier is checked before the version, so when both are wrong the identifier error is
    // the one raised. "orvrel.EXE" passes, but a version of "2.X" fails because its letter case
    // counts.
    if (!rt::equalsNoCase(strProgID, qor20::ProgID)) raiseUpgradeError(QOR_ERR_SCRIPT_PROGID_INVALID);
    if (strVersion != qor20::Version) raiseUpgradeError(QOR_ERR_SCRIPT_VERSION_INVALID);
    // The setup is wrapped in a local variant that the call can overwrite. The caller's reference
    // is assigned only after the call has returned and left an object, so a failing upgrade does
    // not redirect it.
    Variant setup{rt::Ref<rt::Object>(oSetup)};
    rt::callMethod(oExtra, "Upgrade", {Variant::byRef(setup)});
    if (!setup.isObject()) rt::raise(rt::err::TypeMismatch);
    oSetup = rt::objectAs<orvane::ReleaseSetupData>(setup.asObject().get());
  }

  static const rt::DispatchMap<clsQORAction>& members() {
    static const rt::DispatchMap<clsQORAction> map = [] {
      rt::DispatchMap<clsQORAction> m;
      m.method("QORActionEventDefaultHandler", dispid_action::QORActionEventDefaultHandler,
               [](clsQORAction& o, V& a) {
                 // An omitted text argument becomes empty text, matching the defaults of the C++
                 // method.
                 auto text = [&a](size_t i) { return arg(a, i).isMissing() ? std::string() : rt::CStr(arg(a, i)); };
                 rt::Ref<orvane::ReleaseSetupData> setup(rt::objectAs<orvane::ReleaseSetupData>(arg(a, 1)));
                 // An extra argument that is not an object is passed as null, again the default of
                 // the C++ method.
                 const Variant& extra = arg(a, 4);
                 int32_t result = o.QORActionEventDefaultHandler(rt::CLng(arg(a, 0)), setup, text(2), text(3),
                                                                 extra.isObject() ? extra.asObject().get() : nullptr);
                 // The handler worked on a local reference, so a setup replaced by the upgrade
                 // reaches a late-bound caller only through this assignment. It is skipped when
                 // the handler raises an error, and when the call had no second argument to write
                 // to.
                 if (a.size() > 1) a[1].assign(Variant(rt::Ref<rt::Object>(setup)));
                 return Variant(result);
               });
      return m;
    }();
    return map;
  }
};

}  // namespace

rt::Ref<rt::Object> newQORAction() { return rt::Ref<rt::Object>(rt::make<clsQORAction>()); }

}  // namespace qorlib
