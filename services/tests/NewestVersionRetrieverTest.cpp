#include "services/NewestVersionRetriever.h"
#include "services/tests/MessageLoop.h"

#include "core/Values.h"
#include "core/tests/TestFactory.h"
#include "services/PreferenceHandler.h"
#include "services/UpdateSettings.h"
#include "services/tests/ReleaseServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace quolt::mirova;
using quolt::mirova::test::ReleaseServer;

namespace {

constexpr const char* ownVersion = "1.5.2";

void pumpMessages(int ms) { test::dispatchMessages(ms); }

struct Recorder final : core::INewestVersionRetriever::Listener {
    void newerVersionFound(const std::string& response) override { found.push_back(response); }
    std::vector<std::string> found;
};

UpdateSettings settingsFor(const std::string& url)
{
    UpdateSettings settings;
    settings.serviceUrl = url;
    settings.accessCode = "AbC-12==";
    settings.timeoutMs = 400;
    return settings;
}

// Runs one check through the button's presenter and reports whether the button was shown.
bool buttonShownAfterCheck(const UpdateSettings& settings, int waitMs)
{
    core::test::TestFactory factory;
    auto visible = factory.createBoolValue(false);
    NewestVersionRetriever retriever(settings, ownVersion);
    struct Showable final : core::IShowable {
        explicit Showable(core::IBoolValue& shown_) : shown(shown_) {}
        void setVisibility(bool visible) override { shown.set(visible); }
        core::IBoolValue& shown;
    };
    auto presenter = factory.createNotificationVisibilityPresenter(std::make_unique<Showable>(*visible), retriever);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!visible->get() && std::chrono::steady_clock::now() < until) {
        pumpMessages(10);
    }
    return visible->get();
}

} // namespace

TEST(NewestVersionRetriever, ButtonShowsForAnyOtherVersionText)
{
    juce::ScopedJuceInitialiser_GUI juce;
    struct Case {
        const char* body;
        bool shown;
    };
    const Case cases[] = {
        {R"({"newestVersion":"1.5.2"})", false},
        {R"({"newestVersion":"1.5.3"})", true},
        {R"({"newestVersion":"1.5.1"})", true},
        {R"({"newestVersion":""})", true},
        {R"({"newestVersion":null})", true},
        {R"({"newestVersion":" 1.5.2"})", true},
        {R"([{"newestVersion":"1.5.3"}])", false},
        {R"("1.5.3")", false},
        {R"({"newestVersion":"1.5.3")", false},
        {R"({"latest":"1.5.3"})", false},
    };
    for (const auto& c : cases) {
        ReleaseServer server(std::string(c.body));
        // A shown button appears within the wait; a hidden one is judged once the server has answered.
        EXPECT_EQ(buttonShownAfterCheck(settingsFor(server.url()), c.shown ? 3000 : 800), c.shown) << c.body;
        EXPECT_EQ(server.requests().size(), 1u) << c.body;
    }
}

TEST(NewestVersionRetriever, RequestCarriesOnlyTheReleaseQuestion)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ReleaseServer server(std::string(R"({"newestVersion":"2.0.0"})"));
    Recorder recorder;
    {
        NewestVersionRetriever retriever(settingsFor(server.url()), ownVersion);
        retriever.addListener(&recorder);
        retriever.retrieve();
        for (int i = 0; i < 300 && recorder.found.empty(); ++i) {
            pumpMessages(10);
        }
        retriever.removeListener(&recorder);
    }
    ASSERT_EQ(recorder.found.size(), 1u);
    EXPECT_EQ(recorder.found[0], R"({"newestVersion":"2.0.0"})");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_EQ(request.rfind("POST /api/GetLatestRelease?code=AbC-12%3D%3D HTTP/1.", 0), 0u) << request;
    EXPECT_NE(request.find("Content-Type: application/json\r\n"), std::string::npos) << request;
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    EXPECT_EQ(body, std::string(R"({"Os":")") + NewestVersionRetriever::os +
                        R"(","Application":"VESKA","Channel":"public"})");
    EXPECT_EQ(request.find("Cookie"), std::string::npos) << request;
}

TEST(NewestVersionRetriever, SilentServerIsCancelledAndNoAddressMakesNoRequest)
{
    juce::ScopedJuceInitialiser_GUI juce;
    {
        ReleaseServer silent(std::nullopt);
        EXPECT_FALSE(buttonShownAfterCheck(settingsFor(silent.url()), 1000));
        EXPECT_EQ(silent.requests().size(), 1u);
    }
    {
        // Closing the editor while the service keeps silent: the request is cancelled at once.
        ReleaseServer silent(std::nullopt);
        auto settings = settingsFor(silent.url());
        settings.timeoutMs = 30000;
        const auto started = std::chrono::steady_clock::now();
        {
            NewestVersionRetriever retriever(settings, ownVersion);
            retriever.retrieve();
            for (int i = 0; i < 100 && silent.requests().empty(); ++i) {
                pumpMessages(10);
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    }
    ReleaseServer server(std::string(R"({"newestVersion":"9.9.9"})"));
    for (const char* address : {"", "file:///etc/passwd", "127.0.0.1:80/api"}) {
        auto settings = settingsFor(server.url());
        settings.serviceUrl = address;
        EXPECT_FALSE(buttonShownAfterCheck(settings, 300)) << address;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(UpdateSettings, ComeFromThePreferencesFileUnlessTheEnvironmentSaysOtherwise)
{
    juce::TemporaryFile folder;
    const juce::File file = folder.getFile().getChildFile("preferences.xml");
    file.create();
    file.replaceWithText("<Preferences><scaleFactor Value=\"1.5\"/>"
                         "<updateServiceUrl Value=\"https://releases.example.org/api/GetLatestRelease\"/>"
                         "<updateAccessCode Value=\"secret==\"/>"
                         "<downloadPageUrl Value=\"https://example.org/downloads?productName=VESKA\"/></Preferences>");

    // Saving the preferences keeps the entries it does not own.
    core::test::TestFactory factory;
    core::PersistentPropertySet set(factory);
    PreferenceHandler handler(file);
    handler.load(set);
    set.getItdScaleFactorValue().set(90);
    handler.save(set);

    for (const char* variable : {UpdateSettings::serviceUrlVariable, UpdateSettings::accessCodeVariable,
                                 UpdateSettings::downloadPageUrlVariable}) {
        ::unsetenv(variable);
    }
    auto settings = UpdateSettings::load(file);
    EXPECT_EQ(settings.serviceUrl, "https://releases.example.org/api/GetLatestRelease");
    EXPECT_EQ(settings.accessCode, "secret==");
    EXPECT_EQ(settings.downloadPageUrl, "https://example.org/downloads?productName=VESKA");

    ::setenv(UpdateSettings::serviceUrlVariable, "", 1);
    ::setenv(UpdateSettings::accessCodeVariable, "other==", 1);
    settings = UpdateSettings::load(file);
    EXPECT_EQ(settings.serviceUrl, "");
    EXPECT_EQ(settings.accessCode, "other==");
    EXPECT_EQ(settings.downloadPageUrl, "https://example.org/downloads?productName=VESKA");
    ::unsetenv(UpdateSettings::serviceUrlVariable);
    ::unsetenv(UpdateSettings::accessCodeVariable);

    EXPECT_EQ(UpdateSettings::load(folder.getFile().getChildFile("missing.xml")).serviceUrl, "");
    folder.getFile().deleteRecursively();
}
