// The late-bound member table of clsQORLibrary.
#include "Common/QORLIB/QorLib4Classes.h"
#include "Common/QORLIB/clsQORLibraryImpl.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorlib {
namespace {

using V = std::vector<rt::Variant>;
using rt::arg;
using rt::Variant;

using rt::longArg;
using rt::objectArg;
using rt::textArg;
// The result of handlers whose method returns nothing, as a handler must still hand back a value.
Variant none() { return Variant(); }

// Both idOfName and invoke read this one table, so a name and its id cannot drift apart. It is
// filled on first use and holds no object of its own.
const rt::DispatchMap<clsQORLibrary>& members() {
  static const rt::DispatchMap<clsQORLibrary> map = [] {
    rt::DispatchMap<clsQORLibrary> m;
    // The offsets below repeat the slot numbers of the interface. A client may have stored an id,
    // so a new member belongs at the end and existing offsets must stay.
    const int32_t b = kLibraryDispidBase;
    m.method("QORGetErrorMessage", b + 0, [](clsQORLibrary& o, V& a) {
      // The method takes the number by reference, so it works on a converted copy that is written
      // back afterwards. An argument holding the text "5" therefore comes back as the number 5.
      int32_t n = rt::CLng(arg(a, 0));
      Variant text(o.QORGetErrorMessage(n));
      // With an empty argument list there is nothing to write back to, and indexing it would be
      // undefined.
      if (!a.empty()) a[0].assign(Variant(n));
      return text;
    });
    m.method("QORDirNameFromLong", b + 1, [](clsQORLibrary& o, V& a) { return Variant(o.QORDirNameFromLong(rt::CLng(arg(a, 0)))); });
    m.method("QORTempDirGet", b + 2, [](clsQORLibrary& o, V&) { return Variant(o.QORTempDirGet()); });
    m.method("QORFileExists", b + 3, [](clsQORLibrary& o, V& a) { return Variant(o.QORFileExists(textArg(a, 0))); });
    m.method("QORFolderFromPath", b + 4, [](clsQORLibrary& o, V& a) { return Variant(o.QORFolderFromPath(textArg(a, 0))); });
    m.method("QORRmDirRecursive", b + 5, [](clsQORLibrary& o, V& a) {
      o.QORRmDirRecursive(textArg(a, 0));
      return none();
    });
    m.method("QORExistsInCollection", b + 6, [](clsQORLibrary& o, V& a) {
      // The search text is by reference too: a number 7 passed in comes back as the text "7". The
      // write happens after the search, so a search that raises leaves the argument as it was.
      std::string find = textArg(a, 1);
      Variant found(o.QORExistsInCollection(objectArg(a, 0), find));
      // The collection is argument 0, so the text exists only from a size of two upwards.
      if (a.size() > 1) a[1].assign(Variant(find));
      return found;
    });
    m.method("QORImageTypeIsMultiPage", b + 7, [](clsQORLibrary& o, V& a) { return Variant(o.QORImageTypeIsMultiPage(rt::CLng(arg(a, 0)))); });
    m.method("QORDestinationsUndefinedGet", b + 8, [](clsQORLibrary& o, V& a) {
      return Variant(o.QORDestinationsUndefinedGet(objectArg(a, 0), textArg(a, 1)));
    });
    m.method("QORFieldIsUsed", b + 9, [](clsQORLibrary& o, V& a) {
      // The links object comes last here, while the other members that take an object take it
      // first.
      return Variant(o.QORFieldIsUsed(textArg(a, 0), rt::CLng(arg(a, 1)), objectArg(a, 2)));
    });
    m.method("QORFieldsUnusedGet", b + 10, [](clsQORLibrary& o, V& a) {
      return Variant(o.QORFieldsUnusedGet(objectArg(a, 0), rt::CLng(arg(a, 1))));
    });
    m.method("QORFieldsUnusedDisplay", b + 11, [](clsQORLibrary& o, V& a) {
      return Variant(o.QORFieldsUnusedDisplay(objectArg(a, 0), rt::CLng(arg(a, 1)), textArg(a, 2)));
    });
    m.method("QORFieldsOKToSave", b + 12, [](clsQORLibrary& o, V& a) {
      return Variant(o.QORFieldsOKToSave(objectArg(a, 0), textArg(a, 1)));
    });
    m.method("QORCustomPropsLog", b + 13, [](clsQORLibrary& o, V& a) {
      o.QORCustomPropsLog(objectArg(a, 0), textArg(a, 1));
      return none();
    });
    m.method("QORLinksLog", b + 14, [](clsQORLibrary& o, V& a) {
      o.QORLinksLog(objectArg(a, 0), textArg(a, 1));
      return none();
    });
    m.method("QORTabControlGetNext", b + 15, [](clsQORLibrary& o, V& a) {
      // Key code and shift state are 16-bit. CInt raises an overflow for a value such as 40000
      // instead of cutting it down to a wrong key.
      return Variant(o.QORTabControlGetNext(objectArg(a, 0), rt::CInt(arg(a, 1)), rt::CInt(arg(a, 2))));
    });
    m.method("QORAboutBox", b + 16, [](clsQORLibrary& o, V& a) {
      // The version parts travel as text, so they appear as the caller wrote them and are not
      // compared or calculated with here.
      o.QORAboutBox(objectArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3), textArg(a, 4), textArg(a, 5));
      return none();
    });
    m.method("QORSettingsQuerySave", b + 17, [](clsQORLibrary& o, V& a) { return Variant(o.QORSettingsQuerySave(textArg(a, 0))); });
    m.method("QORIsCompiled", b + 18, [](clsQORLibrary& o, V&) { return Variant(o.QORIsCompiled()); });
    m.method("QORCStrToVBStr", b + 19, [](clsQORLibrary& o, V& a) { return Variant(o.QORCStrToVBStr(textArg(a, 0))); });
    m.method("QORHelpShow", b + 20, [](clsQORLibrary& o, V& a) {
      // longArg serves the context id because the interface lets callers omit it; required numbers
      // in this table go through CLng or CInt.
      o.QORHelpShow(textArg(a, 0), longArg(a, 1));
      return none();
    });
    m.method("QORHTMLHelpShow", b + 21, [](clsQORLibrary& o, V& a) {
      o.QORHTMLHelpShow(textArg(a, 0), longArg(a, 1));
      return none();
    });
    m.method("QORBatchIDGet", b + 22, [](clsQORLibrary& o, V& a) { return Variant(o.QORBatchIDGet(objectArg(a, 0))); });
    m.method("QORBatchIDSet", b + 23, [](clsQORLibrary& o, V& a) {
      o.QORBatchIDSet(objectArg(a, 0));
      return none();
    });
    return m;
  }();
  return map;
}

}  // namespace

int32_t clsQORLibrary::idOfName(const std::string& name) { return members().idOfName(name); }

// The table is static and knows no instance, so the object is handed over with each call.
rt::Variant clsQORLibrary::invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  return members().invoke(*this, dispid, kind, args);
}

// Each call makes a separate object, returned as the base type so that callers need not see the
// implementation class.
rt::Ref<rt::Object> newQORLibrary() { return rt::Ref<rt::Object>(rt::make<clsQORLibrary>()); }

}  // namespace qorlib
