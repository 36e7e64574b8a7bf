#include "Platform/System/HelpService.h"

#include <gtest/gtest.h>

namespace sys {

TEST(HelpServiceTest, AnInstalledRecorderReceivesTheRequests) {
  auto recorder = std::make_shared<RecordingHelp>();
  setHelpService(recorder);
  EXPECT_TRUE(helpService().show({"/opt/pack/help/setup.hlp", kHelpContext, 42}));
  EXPECT_TRUE(helpService().show({"/opt/pack/help/pdf.chm", kHtmlHelpContext, 0}));
  EXPECT_EQ(recorder->requests(), (std::vector<HelpRequest>{{"/opt/pack/help/setup.hlp", kHelpContext, 42},
                                                            {"/opt/pack/help/pdf.chm", kHtmlHelpContext, 0}}));
  setHelpService(nullptr);
  EXPECT_NE(dynamic_cast<DesktopHelp*>(&helpService()), nullptr);
}

}  // namespace sys
