// The dispatch identifiers of every class of the library, as late-bound clients
// and hosts hold them: literal numbers, so that a table of the library that
// drifts from them is caught here and not in a client.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Object.h"

namespace {

struct Member {
  const char* name;
  uint32_t id;
};

struct ClassIds {
  const char* progId;
  std::vector<Member> members;
};

const std::vector<ClassIds>& classes() {
  static const std::vector<ClassIds> table = {
      {"QorLib4.clsQORLog",
       {{"m_boolEnable", 0x40030003}, {"FunctionAutoLog", 0x60030001}, {"FunctionEntryLog", 0x60030002},
        {"FunctionExitLog", 0x60030003}, {"StringLog", 0x60030004}, {"VariableLog", 0x60030006},
        {"Assert", 0x60030007}, {"ZERRLog", 0x60030008}, {"ErrorLog", 0x60030009}}},
      {"QorLib4.QORLink",
       {{"Destination", 0x40030000}, {"SourceType", 0x40030001}, {"Source", 0x40030002}, {"Caption", 0x40030003},
        {"CopyFrom", 0x60030000}}},
      {"QorLib4.clsQORCustomPropertyHelper",
       {{"Init", 0x60030000}, {"Add", 0x60030001}, {"Item", 0x60030002}, {"Remove", 0x60030003},
        {"RemoveAll", 0x60030004}}},
      {"QorLib4.clsQORLibrary",
       {{"QORGetErrorMessage", 0x60030000},        {"QORDirNameFromLong", 0x60030001},
        {"QORTempDirGet", 0x60030002},             {"QORFileExists", 0x60030003},
        {"QORFolderFromPath", 0x60030004},         {"QORRmDirRecursive", 0x60030005},
        {"QORExistsInCollection", 0x60030006},     {"QORImageTypeIsMultiPage", 0x60030007},
        {"QORDestinationsUndefinedGet", 0x60030008}, {"QORFieldIsUsed", 0x60030009},
        {"QORFieldsUnusedGet", 0x6003000A},        {"QORFieldsUnusedDisplay", 0x6003000B},
        {"QORFieldsOKToSave", 0x6003000C},         {"QORCustomPropsLog", 0x6003000D},
        {"QORLinksLog", 0x6003000E},               {"QORTabControlGetNext", 0x6003000F},
        {"QORAboutBox", 0x60030010},               {"QORSettingsQuerySave", 0x60030011},
        {"QORIsCompiled", 0x60030012},             {"QORCStrToVBStr", 0x60030013},
        {"QORHelpShow", 0x60030014},               {"QORHTMLHelpShow", 0x60030015},
        {"QORBatchIDGet", 0x60030016},             {"QORBatchIDSet", 0x60030017}}},
      {"QorLib4.clsQORInternational", {{"QORFontsCorrect", 0x60030000}}},
      {"QorLib4.clsQORAction", {{"QORActionEventDefaultHandler", 0x60030000}}},
      {"QorLib4.clsQORIni",
       {{"QORIniIntegerGet", 0x60030000}, {"QORIniIntegerPut", 0x60030001}, {"QORIniStringGet", 0x60030002},
        {"QORIniStringPut", 0x60030003}}},
      {"QorLib4.clsQORBrowse",
       {{"Browse", 0x60030006}, {"Path", 0x68030004}, {"Title", 0x68030003}, {"Owner", 0x68030002},
        {"EditBox", 0x68030001}, {"FoldersOnly", 0x68030000}}},
      {"QorLib4.clsQORLogin",
       {{"PassSave", 0x6803000D}, {"PassSaveVisible", 0x6803000C}, {"Title", 0x6803000B}, {"Status", 0x6803000A},
        {"Username", 0x68030009}, {"Password", 0x68030008}, {"Icon", 0x68030007}, {"Extra", 0x68030006},
        {"ExtraStyle", 0x68030005}, {"ExtraName", 0x68030004}, {"ExtraList", 0x68030003},
        {"LoginObject", 0x68030002}, {"LoginFailureMessage", 0x68030001}, {"Login", 0x6003000F},
        {"Instructions", 0x68030000}}},
  };
  return table;
}

TEST(QorLib4DispatchIds, EveryMemberAnswersItsIdentifier) {
  for (const ClassIds& c : classes()) {
    rt::Ref<rt::Object> object = rt::CreateObject(c.progId);
    ASSERT_TRUE(object) << c.progId;
    for (const Member& m : c.members)
      EXPECT_EQ(static_cast<uint32_t>(object->idOfName(m.name)), m.id) << c.progId << "." << m.name;
  }
}

}  // namespace
