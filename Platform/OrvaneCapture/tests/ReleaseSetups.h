// Two ways to hold a release setup in tests of components that store their settings
// in one: in memory (reopening gives what was committed) and in the capture database
// (reopening opens it anew after Commit). Both give the same member functions, so one
// typed test can run on both.
#pragma once

#include <gtest/gtest.h>

#include "Platform/OrvaneCapture/DbReleaseSetupData.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace orvane::testing {

// A release setup in memory; reopening gives what was committed.
struct MemorySetups {
  rt::Ref<orvane::ReleaseSetupData> open() {
    return rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
  }
  rt::Ref<orvane::ReleaseSetupData> reopen(const rt::Ref<orvane::ReleaseSetupData>& setup) {
    setup->Commit();
    return rt::queryInterface<orvane::MemoryReleaseSetup>(setup)->CommittedCopy();
  }
};

// A release setup of the capture database; reopening opens it anew after Commit.
struct DatabaseSetups {
  orvane::testing::CaptureDbFiles files;
  rt::Ref<orvane::AdminDatabase> admin;
  DatabaseSetups() {
    orvane::testing::seedDefault(files.path);
    admin = orvane::testing::loggedIn(files.path)->OpenAdminDatabase();
  }
  rt::Ref<orvane::ReleaseSetupData> open() {
    auto batchDef = orvane::testing::itemAs<orvane::BatchDef>(admin->BatchDefs(), rt::Variant("Accounts"));
    auto docDef = orvane::testing::itemAs<orvane::DocDef>(batchDef->DocDefs(), rt::Variant("Invoices"));
    auto setup = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
    EXPECT_EQ(setup->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef),
                          rt::Variant(batchDef->ReleaseSetupOf(docDef))),
              0);
    return setup;
  }
  rt::Ref<orvane::ReleaseSetupData> reopen(const rt::Ref<orvane::ReleaseSetupData>& setup) {
    setup->Commit();
    return open();
  }
};

}  // namespace orvane::testing
