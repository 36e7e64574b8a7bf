#include "Platform/Runtime/ClassRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Platform/Runtime/Error.h"

namespace rt {
namespace {

// Registers the test library into a registry of the test's own through the
// registration tool, as the build does for the pack's libraries.
class ClassRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qor-registry-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    registry_ = (dir_ / "registry.txt").string();
    std::string cmd = std::string(QOR_REGSVR) + " " + registry_ + " " + QOR_TEST_MODULE;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    saved_ = std::getenv("QOR_REGISTRY_FILE") ? std::getenv("QOR_REGISTRY_FILE") : "";
    ::setenv("QOR_REGISTRY_FILE", registry_.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("QOR_REGISTRY_FILE", saved_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string registry_, saved_;
};

TEST_F(ClassRegistryTest, CreatesRegisteredClassesAndRefusesOthersWith429) {
  auto entries = readRegistry(registry_);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].threading, "Free");

  Ref<Object> o = CreateObject("QorTest.Greeter");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->typeName(), "Greeter");

  try {
    CreateObject("QorTest.Unknown");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::CannotCreateObject);
  }
}

TEST_F(ClassRegistryTest, UnregisteringRemovesOnlyTheNamedClasses) {
  unregisterClasses(registry_, {"QorTest.Greeter"});
  EXPECT_FALSE(findClass("QorTest.Greeter"));
  EXPECT_TRUE(findClass("QorTest.Solitary"));
  EXPECT_THROW(CreateObject("QorTest.Greeter"), Error);
}

}  // namespace
}  // namespace rt
