// The 2.x upgrade constants, read by name from the global object as release
// scripts read them.
#include "Common/QORLIB/clsQORConstant.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorlib {
namespace {

// Reads thirteen constants by name from the global object, checking for each its dispatch
// identifier, its variant type and its text, then reads two of them again through the typed
// interface.
TEST(QORConstantTest, NamesValuesAndDispatchIdsInSlotOrder) {
  auto constants = rt::GlobalObject(kProgIdQORConstant);
  const std::pair<const char*, const char*> table[] = {
      {"QOR20Base", "2.0 Base"},
      {"QOR20Offset", "2.0 Offset"},
      {"QOR20Disposition", "2.0 Disposition"},
      {"QOR20ReleaseType", "2.0 ReleaseType"},
      {"QOR20UseQMV", "2.0 UseQMV"},
      {"QOR20QMVPassword", "2.0 QMVPassword"},
      {"QOR20QMVProfile", "2.0 QMVProfile"},
      {"QOR20QMVProfileCount", "2.0 QMVProfileCount"},
      {"QOR20QMVProfileIndex", "2.0 QMVProfileIndex"},
      {"QOR20QMVServer", "2.0 QMVServer"},
      {"QOR20QMVUser", "2.0 QMVUser"},
      {"QOR20Version", "2.x"},
      {"QOR20ProgID", "OrvRel.exe"},
  };
  // The identifiers count down in table order: QOR20Base has 0x6803000C and, twelve rows later,
  // QOR20ProgID has 0x68030000. Moving a row or putting one in between shifts the expected number
  // of the rows after it.
  int32_t dispid = 0x6803000C;
  for (const auto& [name, value] : table) {
    EXPECT_EQ(constants->idOfName(name), dispid--) << name;
    rt::Variant v = rt::getProperty(constants.get(), name);
    EXPECT_EQ(v.type(), rt::VarType::String) << name;
    EXPECT_EQ(rt::CStr(v), value);
  }
  // The typed getters must give the same texts as the reads by name.
  auto typed = rt::queryInterface<_clsQORConstant>(constants);
  EXPECT_EQ(typed->get_QOR20QMVPassword(), "2.0 QMVPassword");
  EXPECT_EQ(rt::CStr(typed->get_QOR20ProgID()), "OrvRel.exe");
}

}  // namespace
}  // namespace qorlib
