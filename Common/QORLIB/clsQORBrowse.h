// The folder browser: lets the user pick a folder in the folder dialog.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Object.h"

namespace qorlib {

inline constexpr const char* kProgIdQORBrowse = "QorLib4.clsQORBrowse";

namespace dispid_browse {
inline constexpr int32_t Browse = 0x60030006;
inline constexpr int32_t Path = 0x68030004;
inline constexpr int32_t Title = 0x68030003;
inline constexpr int32_t Owner = 0x68030002;
inline constexpr int32_t EditBox = 0x68030001;
inline constexpr int32_t FoldersOnly = 0x68030000;
}  // namespace dispid_browse

// Members in slot order.
class _clsQORBrowse : public virtual rt::Object {
 public:
  // Shows the dialog. A chosen file-system folder becomes Path; a cancel, or an item
  // that is no file-system folder, leaves Path as it was. Raises 0x8004000D when
  // Owner is 0 (nothing is shown).
  virtual void Browse() = 0;
  virtual std::string get_Path() = 0;
  virtual void put_Path(const std::string& value) = 0;
  virtual std::string get_Title() = 0;
  virtual void put_Title(const std::string& value) = 0;
  virtual int32_t get_Owner() = 0;
  virtual void put_Owner(int32_t value) = 0;
  virtual bool get_EditBox() = 0;
  virtual void put_EditBox(bool value) = 0;
  virtual bool get_FoldersOnly() = 0;
  virtual void put_FoldersOnly(bool value) = 0;
};

}  // namespace qorlib
