// The common login dialog for release scripts: user name, password, an optional
// save-password switch and an optional extra field. The dialog checks nothing
// itself: on OK it asks the client's login object ("LoginExtended", called by name
// with this object) whether the entry is accepted, and stays open until it is or the
// user cancels. The password is held only in the dialog and never traced.
#pragma once

#include <cstdint>
#include <string>

#include "Common/QORLIB/QorLib4Errors.h"
#include "Platform/Runtime/Object.h"

namespace qorlib {

inline constexpr const char* kProgIdQORLogin = "QorLib4.clsQORLogin";

namespace dispid_login {
inline constexpr int32_t PassSave = 0x6803000D;
inline constexpr int32_t PassSaveVisible = 0x6803000C;
inline constexpr int32_t Title = 0x6803000B;
inline constexpr int32_t Status = 0x6803000A;
inline constexpr int32_t Username = 0x68030009;
inline constexpr int32_t Password = 0x68030008;
inline constexpr int32_t Icon = 0x68030007;
inline constexpr int32_t Extra = 0x68030006;
inline constexpr int32_t ExtraStyle = 0x68030005;
inline constexpr int32_t ExtraName = 0x68030004;
inline constexpr int32_t ExtraList = 0x68030003;
inline constexpr int32_t LoginObject = 0x68030002;
inline constexpr int32_t LoginFailureMessage = 0x68030001;
inline constexpr int32_t Login = 0x6003000F;
inline constexpr int32_t Instructions = 0x68030000;
}  // namespace dispid_login

// Members in slot order.
class _clsQORLogin : public virtual rt::Object {
 public:
  virtual bool get_PassSave() = 0;
  virtual void put_PassSave(bool value) = 0;
  // Shows or hides the save-password box and puts it in or takes it out of the tab order.
  virtual bool get_PassSaveVisible() = 0;
  virtual void put_PassSaveVisible(bool value) = 0;
  virtual std::string get_Title() = 0;
  virtual void put_Title(const std::string& value) = 0;
  // The status line; a non-empty text shows it, an empty one hides it.
  virtual std::string get_Status() = 0;
  virtual void put_Status(const std::string& value) = 0;
  virtual std::string get_Username() = 0;
  virtual void put_Username(const std::string& value) = 0;
  virtual std::string get_Password() = 0;
  virtual void put_Password(const std::string& value) = 0;
  virtual rt::Ref<rt::Object> get_Icon() = 0;
  virtual void put_Icon(rt::Ref<rt::Object> value) = 0;
  // The extra field's text. Put with LIST selects the item equal without regard to
  // case (0x8004000B when there is none); with NONE raises 0x8004000C; get with NONE
  // raises 91.
  virtual std::string get_Extra() = 0;
  virtual void put_Extra(const std::string& value) = 0;
  virtual QOR_EXTRA_STYLE get_ExtraStyle() = 0;
  virtual void put_ExtraStyle(QOR_EXTRA_STYLE value) = 0;
  virtual std::string get_ExtraName() = 0;
  virtual void put_ExtraName(const std::string& value) = 0;
  // Fills the extra list with the items of a collection (COMBO and LIST only, else
  // 0x8004000D) and selects the first.
  virtual void putref_ExtraList(rt::Object* colItems) = 0;
  virtual rt::Ref<rt::Object> get_LoginObject() = 0;
  virtual void putref_LoginObject(rt::Ref<rt::Object> value) = 0;
  virtual std::string get_LoginFailureMessage() = 0;
  // Shows the dialog: 1 OK (accepted), 2 Cancel. A cancel puts back the entries as
  // they were when Login began, as far as they can be put back.
  virtual int16_t Login() = 0;
  virtual std::string get_Instructions() = 0;
  virtual void put_Instructions(const std::string& value) = 0;
};

}  // namespace qorlib
