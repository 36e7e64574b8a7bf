/*
 * Serves a fixed set of texts as read-only properties, by two routes. C++ callers use the virtual
 * getters, late-bound callers the dispatch map, and both take their values from the same constants
 * in the header. A new property therefore needs an entry on each route. Objects of this class hold
 * no data of their own.
 */
#include "Common/QORLIB/clsQORConstant.h"

#include <utility>
#include <vector>

#include "Common/QORLIB/QorLib4Classes.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorlib {
namespace {

using V = std::vector<rt::Variant>;

class clsQORConstant : public _clsQORConstant {
 public:
  std::string typeName() const override { return "clsQORConstant"; }

  std::string get_QOR20Base() override { return qor20::Base; }
  std::string get_QOR20Offset() override { return qor20::Offset; }
  std::string get_QOR20Disposition() override { return qor20::Disposition; }
  std::string get_QOR20ReleaseType() override { return qor20::ReleaseType; }
  std::string get_QOR20UseQMV() override { return qor20::UseQMV; }
  std::string get_QOR20QMVPassword() override { return qor20::QMVPassword; }
  std::string get_QOR20QMVProfile() override { return qor20::QMVProfile; }
  std::string get_QOR20QMVProfileCount() override { return qor20::QMVProfileCount; }
  std::string get_QOR20QMVProfileIndex() override { return qor20::QMVProfileIndex; }
  std::string get_QOR20QMVServer() override { return qor20::QMVServer; }
  std::string get_QOR20QMVUser() override { return qor20::QMVUser; }
  std::string get_QOR20Version() override { return qor20::Version; }
  // Unlike its neighbours this getter returns a variant; on the dispatch route all the properties
  // arrive as variants.
  rt::Variant get_QOR20ProgID() override { return rt::Variant(qor20::ProgID); }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<clsQORConstant>& members() {
    static const rt::DispatchMap<clsQORConstant> map = [] {
      // In slot order, each one dispatch identifier below the one before.
      const std::pair<const char*, const char*> table[] = {
          {"QOR20Base", qor20::Base},
          {"QOR20Offset", qor20::Offset},
          {"QOR20Disposition", qor20::Disposition},
          {"QOR20ReleaseType", qor20::ReleaseType},
          {"QOR20UseQMV", qor20::UseQMV},
          {"QOR20QMVPassword", qor20::QMVPassword},
          {"QOR20QMVProfile", qor20::QMVProfile},
          {"QOR20QMVProfileCount", qor20::QMVProfileCount},
          {"QOR20QMVProfileIndex", qor20::QMVProfileIndex},
          {"QOR20QMVServer", qor20::QMVServer},
          {"QOR20QMVUser", qor20::QMVUser},
          {"QOR20Version", qor20::Version},
          {"QOR20ProgID", qor20::ProgID},
      };
      rt::DispatchMap<clsQORConstant> m;
      // Identifiers are handed out by counting down through the table: the first row gets
      // 0x6803000C and the thirteenth 0x68030000. Moving or inserting a row would shift the
      // identifiers after it and break callers that have stored them.
      int32_t dispid = 0x6803000C;
      for (const auto& [name, value] : table) {
        // The getter runs long after this loop has ended, so it captures its own copy of the text
        // instead of referring to a loop variable.
        std::string text = value;
        m.property(name, dispid--, [text](clsQORConstant&, V&) { return rt::Variant(text); });
      }
      return m;
    }();
    return map;
  }
};

}  // namespace

rt::Ref<rt::Object> newQORConstant() { return rt::Ref<rt::Object>(rt::make<clsQORConstant>()); }

}  // namespace qorlib
