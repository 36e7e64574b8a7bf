// The folder browser, answered by a scripted user through the folder dialog service.
#include "Common/QORLIB/clsQORBrowse.h"

#include <gtest/gtest.h>

#include "Common/QORLIB/QorLib4Errors.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {
namespace {

using Request = forms::ScriptedUser::Request;

class BrowseTest : public ::testing::Test {
 protected:
  forms::ScriptedUser user;
  rt::Ref<_clsQORBrowse> browse = rt::CreateObjectAs<_clsQORBrowse>(kProgIdQORBrowse);
};

TEST_F(BrowseTest, ANewObjectIsEmptyAndRefusesToBrowseWithoutOwner) {
  EXPECT_EQ(browse->get_Path(), "");
  EXPECT_EQ(browse->get_Title(), "");
  EXPECT_EQ(browse->get_Owner(), 0);
  EXPECT_FALSE(browse->get_EditBox());
  EXPECT_FALSE(browse->get_FoldersOnly());
  try {
    rt::callMethod(browse.get(), "Browse");
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), QOR_ERR_BROWSE_OWNER_NOT_SET);
    EXPECT_EQ(e.source(), "clsQORBrowse.BrowseFolder()");
    EXPECT_NE(e.description().find("without setting the Owner property"), std::string::npos);
  }
  EXPECT_TRUE(user.requests().empty());
}

TEST_F(BrowseTest, TheSwitchesMakeTheDialogFlags) {
  struct Case {
    bool foldersOnly, editBox;
    int32_t flags;
  } cases[] = {{true, true, 17}, {false, false, 0}, {true, false, 1}, {false, true, 16}};
  rt::setProperty(browse.get(), "Owner", rt::Variant(int32_t{0x10010}));
  rt::setProperty(browse.get(), "Title", rt::Variant("Pick the hub"));
  for (const Case& c : cases) {
    browse->put_FoldersOnly(c.foldersOnly);
    browse->put_EditBox(c.editBox);
    user.chooseFolder("/srv/hub");
    browse->Browse();
    Request r = user.requests().back();
    EXPECT_EQ(r.style, c.flags);
    EXPECT_EQ(r.owner, 0x10010);
    EXPECT_EQ(r.text, "Pick the hub");
    EXPECT_TRUE(r.automation);
  }
  EXPECT_EQ(rt::CStr(rt::getProperty(browse.get(), "Path")), "/srv/hub");
}

TEST_F(BrowseTest, ACancelOrAVirtualItemKeepsThePath) {
  browse->put_Owner(1);
  browse->put_Path("/set/by/client");  // not the start folder, and kept on cancel
  user.cancelFolderDialog().chooseFolder("Printers", false);
  browse->Browse();
  browse->Browse();
  EXPECT_EQ(browse->get_Path(), "/set/by/client");
  user.expectDone();
}

TEST_F(BrowseTest, WithoutTheAutomationFormTheFunctionFormServes) {
  browse->put_Owner(1);
  user.setFolderAutomationAvailable(false);
  user.chooseFolder("/data/out").chooseFolder("Control Panel", false).cancelFolderDialog();
  browse->Browse();
  EXPECT_EQ(browse->get_Path(), "/data/out");
  browse->Browse();
  browse->Browse();
  EXPECT_EQ(browse->get_Path(), "/data/out");
  for (const Request& r : user.requests()) EXPECT_FALSE(r.automation);
}

}  // namespace
}  // namespace qorlib
