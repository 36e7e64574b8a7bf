// The default handler of the numbered action events that the capture product
// raises on a release setup while it is edited: a release script's setup object
// passes each event on. A global class (rt::GlobalObject(kProgIdQORAction)).
#pragma once

#include <cstdint>
#include <string>

#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/Object.h"

namespace qorlib {

inline constexpr const char* kProgIdQORAction = "QorLib4.clsQORAction";

namespace dispid_action {
inline constexpr int32_t QORActionEventDefaultHandler = 0x60030000;
}

// The action ids the handler knows.
namespace action {
inline constexpr int32_t Undefined = -1;
inline constexpr int32_t IndexFieldDeleted = 2;     // remove the index field's links
inline constexpr int32_t IndexFieldAdded = 3;       // add an undefined link
inline constexpr int32_t IndexFieldRenamed = 4;     // rename the index field's links
inline constexpr int32_t BatchFieldDeleted = 5;
inline constexpr int32_t BatchFieldAdded = 6;
inline constexpr int32_t BatchFieldRenamed = 7;
inline constexpr int32_t Upgrade = 10;
}  // namespace action

class _clsQORAction : public virtual rt::Object {
 public:
  // Acts on oSetup by the action id and returns the number of links removed or
  // renamed (0 for the others). -1 and unknown ids raise error -1. The upgrade
  // (id 10) checks strData1 (program identifier, any letter case) and strData2
  // (version, exact), calls "Upgrade" of oExtra with the setup by reference and
  // hands back in oSetup the setup that call leaves.
  virtual int32_t QORActionEventDefaultHandler(int32_t nActionID, rt::Ref<orvane::ReleaseSetupData>& oSetup,
                                               const std::string& strData1 = {}, const std::string& strData2 = {},
                                               rt::Object* oExtra = nullptr) = 0;
};

}  // namespace qorlib
