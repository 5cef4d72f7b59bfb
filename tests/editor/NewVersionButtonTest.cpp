#include "editor/Editor.h"
#include "services/tests/MessageLoop.h"
#include "plugin/Processor.h"
#include "services/UpdateSettings.h"
#include "services/tests/ReleaseServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quolt::mirova;

// The release service comes from the environment here; the download page is left out so that no
// browser opens.
TEST(NewVersionButton, ShowsWhenTheConfiguredServiceNamesAnotherReleaseAndNothingIsAskedWithoutOne)
{
    test::ReleaseServer server(std::string(R"({"newestVersion":"1.5.3"})"));
    Processor processor;
    processor.getPersistentPropertySet().getScaleFactorValue().set(1.0f);
    ::setenv(UpdateSettings::downloadPageUrlVariable, "", 1);

    ::setenv(UpdateSettings::serviceUrlVariable, server.url().c_str(), 1);
    {
        Editor editor(processor, processor, processor.getFactory());
        auto& button = editor.getMainComponent().find("notificationButton");
        EXPECT_FALSE(button.isVisible());
        for (int i = 0; i < 300 && !button.isVisible(); ++i) {
            test::dispatchMessages(10);
        }
        EXPECT_TRUE(button.isVisible());
    }
    EXPECT_EQ(server.requests().size(), 1u);

    ::setenv(UpdateSettings::serviceUrlVariable, "", 1);
    {
        Editor editor(processor, processor, processor.getFactory());
        test::dispatchMessages(300);
        EXPECT_FALSE(editor.getMainComponent().find("notificationButton").isVisible());
    }
    EXPECT_EQ(server.requests().size(), 1u);
    ::unsetenv(UpdateSettings::serviceUrlVariable);
    ::unsetenv(UpdateSettings::downloadPageUrlVariable);
}
