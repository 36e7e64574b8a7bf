#include "Common/QORLIB/clsQORLogin.h"

#include "Common/QORLIB/QorLib4Classes.h"
#include "Common/QORLIB/QorLib4Strings.h"
#include "Common/QORLIB/TracedProcedure.h"
#include "Common/QORLIB/frmQORLogin.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorlib {
namespace {

constexpr int32_t kTextLoginFailure = 1013;
constexpr int32_t kTextExtraNotInList = 10011;
constexpr int32_t kTextExtraNone = 10012;
constexpr int32_t kTextExtraNotList = 10014;

class clsQORLogin : public _clsQORLogin {
 public:
  clsQORLogin() {
    tracedProcedure("clsQORLogin.Class_Initialize", "clsQORLogin.Class_Initialize", [this](_clsQORLog&) {
      m_frmLogin = rt::make<frmQORLogin>();
      forms::Load(*m_frmLogin);
      m_frmLogin->QueryDone = [this](bool& bDone) { m_frmLogin_QueryDone(bDone); };
      put_ExtraStyle(QOR_EXTRA_STYLE_NONE);
    });
  }

  ~clsQORLogin() override {
    tracedProcedure("clsQORLogin.Class_Terminate", "clsQORLogin.Class_Terminate", [this](_clsQORLog&) {
      if (!m_frmLogin) return;
      m_frmLogin->QueryDone = nullptr;
      forms::Unload(*m_frmLogin);
      m_frmLogin = nullptr;
    });
  }

  std::string typeName() const override { return "clsQORLogin"; }

  bool get_PassSave() override { return form().chkSavePassword.Value() == forms::checkValue::Checked; }
  void put_PassSave(bool value) override {
    form().chkSavePassword.setValue(value ? forms::checkValue::Checked : forms::checkValue::Unchecked);
  }
  bool get_PassSaveVisible() override { return form().chkSavePassword.Visible(); }
  void put_PassSaveVisible(bool value) override {
    form().chkSavePassword.setVisible(value);
    form().chkSavePassword.setTabStop(value);
  }
  std::string get_Title() override { return form().Caption(); }
  void put_Title(const std::string& value) override { form().setCaption(value); }
  std::string get_Status() override { return form().lblStatus.Caption(); }
  void put_Status(const std::string& value) override { form().setStatus(value); }
  std::string get_Username() override { return form().txtUsername.Text(); }
  void put_Username(const std::string& value) override { form().txtUsername.setText(value); }
  std::string get_Password() override { return form().txtPassword.Text(); }
  void put_Password(const std::string& value) override { form().txtPassword.setText(value); }
  rt::Ref<rt::Object> get_Icon() override { return form().picIcon.Picture(); }
  void put_Icon(rt::Ref<rt::Object> value) override { form().picIcon.setPicture(std::move(value)); }

  std::string get_Extra() override {
    switch (m_eStyle) {
      case QOR_EXTRA_STYLE_TEXT:
        return form().txtExtra.Text();
      case QOR_EXTRA_STYLE_COMBO:
        return form().cboExtra.Text();
      case QOR_EXTRA_STYLE_LIST:
        return form().cboExtraList.Text();
      default:
        rt::raise(rt::err::ObjectNotSet);  // no extra control to read
    }
  }

  void put_Extra(const std::string& value) override {
    switch (m_eStyle) {
      case QOR_EXTRA_STYLE_LIST: {
        int32_t i = form().cboExtraList.findExact(value);
        if (i < 0) {
          rt::raise(QOR_ERR_PWEXTRA_NOT_IN_LIST, "clsQORLogin.Extra Let()", strings().load(kTextExtraNotInList));
        }
        form().cboExtraList.setListIndex(i);
        return;
      }
      case QOR_EXTRA_STYLE_TEXT:
        return form().txtExtra.setText(value);
      case QOR_EXTRA_STYLE_COMBO:
        return form().cboExtra.setText(value);
      default:
        rt::raise(QOR_ERR_PWEXTRA_NONE, "clsQORLogin.Extra Let()", strings().load(kTextExtraNone));
    }
  }

  QOR_EXTRA_STYLE get_ExtraStyle() override { return m_eStyle; }
  void put_ExtraStyle(QOR_EXTRA_STYLE value) override {
    m_eStyle = value;
    frmQORLogin& f = form();
    auto include = [](forms::Control& c, bool on) {
      c.setVisible(on);
      c.setTabStop(on);
    };
    include(f.txtExtra, value == QOR_EXTRA_STYLE_TEXT);
    include(f.cboExtra, value == QOR_EXTRA_STYLE_COMBO);
    include(f.cboExtraList, value == QOR_EXTRA_STYLE_LIST);
    f.lblExtra.setVisible(value != QOR_EXTRA_STYLE_NONE);
  }

  std::string get_ExtraName() override { return form().lblExtra.Caption(); }
  void put_ExtraName(const std::string& value) override { form().lblExtra.setCaption(value); }

  void putref_ExtraList(rt::Object* colItems) override {
    forms::ComboBox* list = m_eStyle == QOR_EXTRA_STYLE_COMBO  ? &form().cboExtra
                            : m_eStyle == QOR_EXTRA_STYLE_LIST ? &form().cboExtraList
                                                               : nullptr;
    if (!list) rt::raise(QOR_ERR_PWEXTRA_NOT_LIST, "clsQORLogin.ExtraList Let", strings().load(kTextExtraNotList));
    std::vector<rt::Variant> items = rt::forEachItems(colItems);
    list->Clear();
    for (const rt::Variant& item : items) list->AddItem(rt::CStr(item));
    if (list->ListCount() > 0) list->setListIndex(0);
  }

  rt::Ref<rt::Object> get_LoginObject() override { return m_oLogin; }
  void putref_LoginObject(rt::Ref<rt::Object> value) override { m_oLogin = std::move(value); }
  std::string get_LoginFailureMessage() override { return strings().load(kTextLoginFailure); }

  int16_t Login() override {
    // The entries as they stand, put back when the user cancels.
    std::string strUsername = get_Username();
    std::string strPassword = get_Password();
    bool bPassSave = get_PassSave();
    std::string strExtra = m_eStyle != QOR_EXTRA_STYLE_NONE ? get_Extra() : std::string();

    int16_t nResult = form().ShowForm();
    if (nResult == frmQORLogin::kResultCancel) {
      put_Username(strUsername);
      put_Password(strPassword);
      put_PassSave(bPassSave);
      if (m_eStyle != QOR_EXTRA_STYLE_NONE) {
        try {
          put_Extra(strExtra);
        } catch (const rt::Error& e) {
          // A fixed list that no longer holds the saved text keeps its selection: the
          // cancel is still a cancel.
          if (e.number() != QOR_ERR_PWEXTRA_NOT_IN_LIST) throw;
        }
      }
    }
    return nResult;
  }

  std::string get_Instructions() override { return form().lblInstructions.Caption(); }
  void put_Instructions(const std::string& value) override { form().lblInstructions.setCaption(value); }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  // The form as every property reaches it. A form that the close box unloaded is
  // loaded again at the first access, as the original's forms are, so that what
  // the client sets from then on stands when the next Login shows it.
  frmQORLogin& form() {
    if (!m_frmLogin) rt::raise(rt::err::ObjectNotSet);
    if (!m_frmLogin->loaded()) forms::Load(*m_frmLogin);
    return *m_frmLogin;
  }

  // The form's OK: asks the login object whether the entry is accepted.
  void m_frmLogin_QueryDone(bool& bDone) {
    tracedProcedure("clsQORLogin.m_frmLogin_QueryDone", "clsQORLogin.m_frmLogin_QueryDone",
                    [&](_clsQORLog& log) {
                      log.StringLog("Before RaiseEvent clsQORLogin.QueryDone");
                      if (m_oLogin) {
                        forms::Screen& screen = forms::screen();
                        int16_t previous = screen.MousePointer();
                        screen.setMousePointer(forms::pointer::Hourglass);
                        try {
                          rt::Ref<rt::Object> self(static_cast<rt::Object*>(this));
                          bDone = rt::CBool(rt::callMethod(m_oLogin.get(), "LoginExtended", {rt::Variant(self)}));
                        } catch (const rt::Error&) {
                          bDone = false;
                          screen.setMousePointer(previous);
                          throw;
                        }
                        screen.setMousePointer(previous);
                      }
                      log.StringLog(std::string("After RaiseEvent clsQORLogin.QueryDone: bSuccess = ") +
                                    (bDone ? "True" : "False"));
                    });
  }

  static const rt::DispatchMap<clsQORLogin>& members();

  rt::Ref<frmQORLogin> m_frmLogin;
  rt::Ref<rt::Object> m_oLogin;
  QOR_EXTRA_STYLE m_eStyle = QOR_EXTRA_STYLE_NONE;
};

const rt::DispatchMap<clsQORLogin>& clsQORLogin::members() {
  using V = std::vector<rt::Variant>;
  using rt::Variant;
  static const rt::DispatchMap<clsQORLogin> map = [] {
    rt::DispatchMap<clsQORLogin> m;
    namespace d = dispid_login;
    auto text = [](auto get, auto put) {
      return std::make_pair([get](clsQORLogin& o, V&) { return Variant((o.*get)()); },
                            [put](clsQORLogin& o, V&, const Variant& v) { (o.*put)(rt::CStr(v)); });
    };
    auto addText = [&](const char* name, int32_t id, auto get, auto put) {
      auto [g, p] = text(get, put);
      m.property(name, id, g, p);
    };
    m.property("PassSave", d::PassSave, [](clsQORLogin& o, V&) { return Variant(o.get_PassSave()); },
               [](clsQORLogin& o, V&, const Variant& v) { o.put_PassSave(rt::CBool(v)); });
    m.property("PassSaveVisible", d::PassSaveVisible,
               [](clsQORLogin& o, V&) { return Variant(o.get_PassSaveVisible()); },
               [](clsQORLogin& o, V&, const Variant& v) { o.put_PassSaveVisible(rt::CBool(v)); });
    addText("Title", d::Title, &clsQORLogin::get_Title, &clsQORLogin::put_Title);
    addText("Status", d::Status, &clsQORLogin::get_Status, &clsQORLogin::put_Status);
    addText("Username", d::Username, &clsQORLogin::get_Username, &clsQORLogin::put_Username);
    addText("Password", d::Password, &clsQORLogin::get_Password, &clsQORLogin::put_Password);
    m.property("Icon", d::Icon, [](clsQORLogin& o, V&) { return Variant(o.get_Icon()); },
               [](clsQORLogin& o, V&, const Variant& v) {
                 o.put_Icon(v.isObject() ? v.asObject() : rt::Ref<rt::Object>());
               });
    addText("Extra", d::Extra, &clsQORLogin::get_Extra, &clsQORLogin::put_Extra);
    m.property("ExtraStyle", d::ExtraStyle, [](clsQORLogin& o, V&) { return Variant(int32_t{o.get_ExtraStyle()}); },
               [](clsQORLogin& o, V&, const Variant& v) {
                 int32_t style = rt::CLng(v);
                 if (style < QOR_EXTRA_STYLE_NONE || style > QOR_EXTRA_STYLE_LIST) {
                   rt::raise(rt::err::InvalidPropertyValue);
                 }
                 o.put_ExtraStyle(static_cast<QOR_EXTRA_STYLE>(style));
               });
    addText("ExtraName", d::ExtraName, &clsQORLogin::get_ExtraName, &clsQORLogin::put_ExtraName);
    m.property("ExtraList", d::ExtraList, {}, [](clsQORLogin& o, V&, const Variant& v) {
      o.putref_ExtraList(v.isObject() ? v.asObject().get() : nullptr);
    });
    m.property("LoginObject", d::LoginObject, [](clsQORLogin& o, V&) { return Variant(o.get_LoginObject()); },
               [](clsQORLogin& o, V&, const Variant& v) {
                 o.putref_LoginObject(v.isObject() ? v.asObject() : rt::Ref<rt::Object>());
               });
    m.property("LoginFailureMessage", d::LoginFailureMessage,
               [](clsQORLogin& o, V&) { return Variant(o.get_LoginFailureMessage()); });
    m.method("Login", d::Login, [](clsQORLogin& o, V&) { return Variant(o.Login()); });
    addText("Instructions", d::Instructions, &clsQORLogin::get_Instructions, &clsQORLogin::put_Instructions);
    return m;
  }();
  return map;
}

}  // namespace

rt::Ref<rt::Object> newQORLogin() { return rt::Ref<rt::Object>(rt::make<clsQORLogin>()); }

}  // namespace qorlib
