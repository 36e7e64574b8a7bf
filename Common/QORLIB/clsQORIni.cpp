/*
 * Late-bound and typed callers end in the same four methods here, which pass their texts to the
 * profile layer and hand back its answer. A late-bound call first turns a name into an id with
 * idOfName, then invoke finds the handler in a member table shared by the whole class, and the
 * handler unpacks the argument list into a typed call. The integer write becomes a text write, so
 * both kinds of value are stored by one path. Objects hold no fields, so calls may come in any
 * order.
 */
#include "Common/QORLIB/clsQORIni.h"

#include "Common/QORLIB/QorLib4Classes.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/System/Profile.h"

namespace qorlib {
namespace {

// The read buffer of a text value holds 512 characters, its last for the NUL.
constexpr int32_t kStringBuffer = 512;

class clsQORIni : public _clsQORIni {
 public:
  std::string typeName() const override { return "clsQORIni"; }

  // The profile layer converts the texts to the ANSI code page at the file's edge
  // and treats an empty file name as the main settings file.
  int32_t QORIniIntegerGet(const std::string& strSection, const std::string& strKey, const std::string& strFile,
                           int32_t lDefault) override {
    // The profile layer takes the default before the file name, the reverse of this method's
    // order.
    return sys::getProfileInt(strSection, strKey, lDefault, strFile);
  }

  int32_t QORIniIntegerPut(const std::string& strSection, const std::string& strKey, int32_t lValue,
                           const std::string& strFile) override {
    // The number goes through the text write, so -5 is stored as "-5" and the result follows the
    // same 1 or 0 rule.
    return QORIniStringPut(strSection, strKey, std::to_string(lValue), strFile);
  }

  std::string QORIniStringGet(const std::string& strSection, const std::string& strKey, const std::string& strFile,
                              const std::string& strDefault) override {
    return sys::getProfileString(strSection, strKey, strDefault, kStringBuffer, strFile);
  }

  int32_t QORIniStringPut(const std::string& strSection, const std::string& strKey, const std::string& strValue,
                          const std::string& strFile) override {
    // A refused write and a failed one both arrive as false and give 0, so the caller cannot tell
    // them apart.
    return sys::writeProfileString(strSection, strKey, strValue, strFile) ? 1 : 0;
  }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  static const rt::DispatchMap<clsQORIni>& members() {
    using V = std::vector<rt::Variant>;
    using rt::longArg;
    using rt::textArg;
    // Built on the first lookup and kept for the life of the program. The handlers receive the
    // object as a parameter, so one table serves all instances.
    static const rt::DispatchMap<clsQORIni> map = [] {
      rt::DispatchMap<clsQORIni> m;
      const int32_t b = kIniDispidBase;
      // Here the file is argument 2 and the default argument 3; longArg reads the one that may be
      // left out.
      m.method("QORIniIntegerGet", b + 0, [](clsQORIni& o, V& a) {
        return rt::Variant(o.QORIniIntegerGet(textArg(a, 0), textArg(a, 1), textArg(a, 2), longArg(a, 3)));
      });
      // In the writes the value comes third and the file last, unlike the reads.
      m.method("QORIniIntegerPut", b + 1, [](clsQORIni& o, V& a) {
        return rt::Variant(o.QORIniIntegerPut(textArg(a, 0), textArg(a, 1), rt::CLng(rt::arg(a, 2)), textArg(a, 3)));
      });
      m.method("QORIniStringGet", b + 2, [](clsQORIni& o, V& a) {
        return rt::Variant(o.QORIniStringGet(textArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3)));
      });
      m.method("QORIniStringPut", b + 3, [](clsQORIni& o, V& a) {
        return rt::Variant(o.QORIniStringPut(textArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3)));
      });
      return m;
    }();
    return map;
  }
};

}  // namespace

rt::Ref<rt::Object> newQORIni() { return rt::Ref<rt::Object>(rt::make<clsQORIni>()); }

}  // namespace qorlib
