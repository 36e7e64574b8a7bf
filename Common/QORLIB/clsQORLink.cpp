#include "Common/QORLIB/clsQORLink.h"

#include "Common/QORLIB/QorLib4Classes.h"
#include "Common/QORLIB/QorLib4ReleaseObjects.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorlib {
namespace {

using V = std::vector<rt::Variant>;
using rt::arg;
using rt::Variant;

class QORLink : public _QORLink {
 public:
  std::string typeName() const override { return "QORLink"; }

  std::string get_Destination() override { return m_strDestination; }
  void put_Destination(const std::string& value) override { m_strDestination = value; }
  int32_t get_SourceType() override { return m_eSourceType; }
  void put_SourceType(int32_t value) override { m_eSourceType = value; }
  std::string get_Source() override { return m_strSource; }
  void put_Source(const std::string& value) override { m_strSource = value; }
  std::string get_Caption() override { return m_strCaption; }
  void put_Caption(const std::string& value) override { m_strCaption = value; }

  void CopyFrom(orvane::ReleaseLink* link) override {
    if (!link) rt::raise(rt::err::ObjectNotSet);
    m_strDestination = link->get_Destination();
    m_eSourceType = link->get_SourceType();
    m_strSource = link->get_Source();
  }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<QORLink>& members() {
    static const rt::DispatchMap<QORLink> map = [] {
      rt::DispatchMap<QORLink> m;
      namespace d = dispid_link;
      m.property(
          "Destination", d::Destination, [](QORLink& o, V&) { return Variant(o.m_strDestination); },
          [](QORLink& o, V&, const Variant& v) { o.m_strDestination = rt::CStr(v); });
      m.property(
          "SourceType", d::SourceType, [](QORLink& o, V&) { return Variant(o.m_eSourceType); },
          [](QORLink& o, V&, const Variant& v) { o.m_eSourceType = rt::CLng(v); });
      m.property(
          "Source", d::Source, [](QORLink& o, V&) { return Variant(o.m_strSource); },
          [](QORLink& o, V&, const Variant& v) { o.m_strSource = rt::CStr(v); });
      m.property(
          "Caption", d::Caption, [](QORLink& o, V&) { return Variant(o.m_strCaption); },
          [](QORLink& o, V&, const Variant& v) { o.m_strCaption = rt::CStr(v); });
      m.method("CopyFrom", d::CopyFrom, [](QORLink& o, V& a) {
        o.CopyFrom(rt::objectAs<orvane::ReleaseLink>(arg(a, 0)));
        return Variant();
      });
      return m;
    }();
    return map;
  }

  std::string m_strDestination;
  int32_t m_eSourceType = orvane::VRK_REL_INDEXFIELD;
  std::string m_strSource;
  std::string m_strCaption;
};

}  // namespace

rt::Ref<rt::Object> newQORLink() { return rt::Ref<rt::Object>(rt::make<QORLink>()); }

}  // namespace qorlib
