#include "Common/QORLIB/clsQORLog.h"

#include "Common/QORLIB/QorLib4Classes.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Secrets.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/DebugChannel.h"

namespace qorlib {
namespace {

constexpr int16_t kMaxDepth = 20;
constexpr const char* kAssertMessage = "VB Assertion Failed!";

class clsQORLog : public _clsQORLog {
 public:
  ~clsQORLog() override {
    // The release of the last reference closes the scope FunctionAutoLog opened.
    // Nothing may escape a destructor: a failing debug channel is ignored here.
    if (!m_bAuto) return;
    try {
      FunctionExitLog(m_strKept, rt::Variant::missing());
    } catch (...) {
    }
  }

  std::string typeName() const override { return "clsQORLog"; }

  bool get_m_boolEnable() override { return m_boolEnable; }
  void put_m_boolEnable(bool value) override { m_boolEnable = value; }

  void FunctionAutoLog(const std::string& strFunction) override {
    m_bAuto = true;
    FunctionEntryLog(strFunction);
    m_strKept = strFunction;
  }

  void FunctionEntryLog(const std::string& strFunction) override {
    IndentedStringLog("-> " + strFunction + "()");
    if (++m_nDepth > kMaxDepth) m_nDepth = kMaxDepth;
  }

  void FunctionExitLog(const std::string& strFunction, const rt::Variant& vntReturn) override {
    if (--m_nDepth < 0) m_nDepth = 0;
    std::string line = "<- " + strFunction + "()";
    if (!vntReturn.isMissing()) line += " returns: " + rt::CStr(vntReturn);
    IndentedStringLog(line);
  }

  void StringLog(const std::string& strString) override {
    if (!m_boolEnable) return;
    sys::debugOut(rt::toAnsi(strString + "\r\n"));
  }

  void VariableLog(const std::string& strDescription, const rt::Variant& vntVariable) override {
    // A trace file is read by more people than the setup it traces: secrets are masked.
    std::string text = rt::CStr(vntVariable);
    IndentedStringLog(strDescription + " = " + rt::shownValue(strDescription, text));
  }

  void Assert(bool bCondition, std::optional<std::string> strFile, std::optional<int32_t> lngLine) override {
    if (bCondition || !m_boolEnable) return;
    StringLog("\r\n");
    sys::assertFailedLine(rt::toAnsi(strFile.value_or("(unknown)")), kAssertMessage, lngLine.value_or(0));
  }

  void ZERRLog(int32_t lngError, std::optional<std::string> strFile, std::optional<int32_t> lngLine) override {
    IndentedStringLog("Status = " + std::to_string(lngError));
    IndentedStringLog("ERROR: File: " + strFile.value_or("") + " Line: " + std::to_string(lngLine.value_or(0)));
  }

  void ErrorLog(rt::Object* oError) override {
    std::string description = rt::CStr(rt::getProperty(oError, "Description"));
    std::string number = rt::CStr(rt::getProperty(oError, "Number"));
    std::string source = rt::CStr(rt::getProperty(oError, "Source"));
    IndentedStringLog("Description = " + description + " Number: " + number + " Source: " + source);
  }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  void IndentedStringLog(const std::string& text) { StringLog(std::string(3 * m_nDepth, ' ') + text); }


  static const rt::DispatchMap<clsQORLog>& members() {
    using rt::arg;
    using V = std::vector<rt::Variant>;
    static const rt::DispatchMap<clsQORLog> map = [] {
      rt::DispatchMap<clsQORLog> m;
      namespace d = dispid_log;
      m.property("m_boolEnable", d::m_boolEnable, [](clsQORLog& o, V&) { return rt::Variant(o.m_boolEnable); },
                 [](clsQORLog& o, V&, const rt::Variant& v) { o.m_boolEnable = rt::CBool(v); });
      m.method("FunctionAutoLog", d::FunctionAutoLog, [](clsQORLog& o, V& a) {
        o.FunctionAutoLog(rt::CStr(arg(a, 0)));
        return rt::Variant();
      });
      m.method("FunctionEntryLog", d::FunctionEntryLog, [](clsQORLog& o, V& a) {
        o.FunctionEntryLog(rt::CStr(arg(a, 0)));
        return rt::Variant();
      });
      m.method("FunctionExitLog", d::FunctionExitLog, [](clsQORLog& o, V& a) {
        o.FunctionExitLog(rt::CStr(arg(a, 0)), arg(a, 1));
        return rt::Variant();
      });
      m.method("StringLog", d::StringLog, [](clsQORLog& o, V& a) {
        o.StringLog(rt::CStr(arg(a, 0)));
        return rt::Variant();
      });
      m.method("VariableLog", d::VariableLog, [](clsQORLog& o, V& a) {
        o.VariableLog(rt::CStr(arg(a, 0)), arg(a, 1));
        return rt::Variant();
      });
      m.method("Assert", d::Assert, [](clsQORLog& o, V& a) {
        o.Assert(rt::CBool(arg(a, 0)), rt::optTextArg(a, 1), rt::optLongArg(a, 2));
        return rt::Variant();
      });
      m.method("ZERRLog", d::ZERRLog, [](clsQORLog& o, V& a) {
        o.ZERRLog(rt::CLng(arg(a, 0)), rt::optTextArg(a, 1), rt::optLongArg(a, 2));
        return rt::Variant();
      });
      m.method("ErrorLog", d::ErrorLog, [](clsQORLog& o, V& a) {
        const rt::Variant& e = arg(a, 0);
        o.ErrorLog(e.isObject() ? e.asObject().get() : nullptr);
        return rt::Variant();
      });
      return m;
    }();
    return map;
  }

  bool m_boolEnable = true;
  int16_t m_nDepth = 0;
  bool m_bAuto = false;
  std::string m_strKept;
};

}  // namespace

rt::Ref<rt::Object> newQORLog() { return rt::Ref<rt::Object>(rt::make<clsQORLog>()); }

}  // namespace qorlib
