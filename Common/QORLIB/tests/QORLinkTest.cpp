// The link record, created by program identifier.
#include "Common/QORLIB/clsQORLink.h"

#include <gtest/gtest.h>

#include "Common/QORLIB/tests/ReleaseObjects.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorlib {
namespace {

using namespace qorlib::testing;

rt::Ref<_QORLink> newLink() { return rt::CreateObjectAs<_QORLink>(kProgIdQORLink); }

TEST(QORLinkTest, NewRecordIsEmptyWithIndexFieldSourceType) {
  auto link = newLink();
  EXPECT_EQ(link->get_Destination(), "");
  EXPECT_EQ(link->get_Source(), "");
  EXPECT_EQ(link->get_Caption(), "");
  EXPECT_EQ(link->get_SourceType(), orvane::VRK_REL_INDEXFIELD);
}

TEST(QORLinkTest, CopyFromTakesTheReleaseLinkButKeepsTheCaption) {
  auto setup = newSetup();
  auto released = setup->Links()->Add("Batch ID", orvane::VRK_REL_VARIABLE, "QORBATCHID");
  auto link = newLink();
  link->put_Caption("Batch");
  link->CopyFrom(released.get());
  EXPECT_EQ(link->get_Destination(), "QORBATCHID");
  EXPECT_EQ(link->get_Source(), "Batch ID");
  EXPECT_EQ(link->get_SourceType(), orvane::VRK_REL_VARIABLE);
  EXPECT_EQ(link->get_Caption(), "Batch");
}

TEST(QORLinkTest, LateBoundMembersUseTheirDispatchIds) {
  auto link = newLink();
  EXPECT_EQ(link->idOfName("Destination"), dispid_link::Destination);
  EXPECT_EQ(link->idOfName("copyfrom"), dispid_link::CopyFrom);
  rt::setProperty(link.get(), "SourceType", rt::Variant(int32_t{-1}));
  rt::setProperty(link.get(), "Source", rt::Variant("x"));
  EXPECT_EQ(link->get_SourceType(), orvane::VRK_REL_UNDEFINED_LINK);
  EXPECT_EQ(rt::CStr(rt::getProperty(link.get(), "Source")), "x");

  auto released = newSetup()->Links()->Add("Vendor", orvane::VRK_REL_INDEXFIELD, "Author");
  rt::callMethod(link.get(), "CopyFrom", {rt::Variant(released)});
  EXPECT_EQ(link->get_Destination(), "Author");
  // Only a link of the release interface can be copied from; Nothing is 91.
  EXPECT_EQ(raisedBy([&] { rt::callMethod(link.get(), "CopyFrom", {rt::Variant(newSetup())}); }).number(),
            rt::err::TypeMismatch);
  EXPECT_EQ(raisedBy([&] { rt::callMethod(link.get(), "CopyFrom", {rt::Variant(rt::Ref<rt::Object>())}); }).number(),
            rt::err::ObjectNotSet);
}

}  // namespace
}  // namespace qorlib
