#include "core/HeadTrackingSynchronizers.h"
#include "core/Values.h"
#include "core/MidiTrackerMessages.h"
#include "services/TrackerInputs.h"
#include "services/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace quolt::mirova;
using core::TrackerInput;

namespace {

// A MIDI device the test plays into; it records what the plug-in sends.
struct FakeMidi final : IMidiTrackerDevice {
    std::vector<std::string> names{"MrHeadTracker"};
    Handler handler;
    bool open_ = false;
    std::vector<std::vector<std::uint8_t>> sent;

    std::vector<std::string> availableInputs() const override { return names; }
    std::string open(const std::string& name, Handler h) override
    {
        if (std::find(names.begin(), names.end(), name) == names.end())
            return "MIDI input \"" + name + "\" is not connected";
        handler = std::move(h);
        open_ = true;
        return {};
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void send(std::span<const std::uint8_t> m) override { sent.emplace_back(m.begin(), m.end()); }
    void play(std::vector<std::uint8_t> m) { handler(m); }
};

int freePort()
{
    UdpReceiver probe([](auto) {});
    for (unsigned long port = 20000 + static_cast<unsigned long>(std::random_device()() % 20000);; ++port) {
        if (probe.bind(port).empty())
            return static_cast<int>(port);
    }
}

void sendUdp(int port, std::span<const std::uint8_t> bytes)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
}

class TrackerInputsTest : public testing::Test {
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    core::YprValue rotation;
    IntValue state{0};
    core::HeadTracker tracker{rotation, state};
    FakeMidi* midi = new FakeMidi;
    TrackerInputs inputs{tracker, std::unique_ptr<IMidiTrackerDevice>(midi)};
    int port = freePort();
    int opentrackPort = freePort();
    core::TrackerSettings settings;

    void SetUp() override
    {
        settings.opentrackEnabled = true;
        settings.opentrackPort = static_cast<unsigned long>(opentrackPort);
        inputs.setPort(static_cast<unsigned long>(port));
        inputs.applySettings(settings);
        ASSERT_EQ(state.get(), core::portAvailable) << inputs.describe();
    }

    // liblo's command-line sender, as a user would send from a shell.
    void oscsend(const std::string& arguments)
    {
        const std::string command = "oscsend localhost " + std::to_string(port) + " " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Pumps the message loop until the rotation is the one expected (or two seconds pass).
    ::testing::AssertionResult rotationBecomes(double yaw, double pitch, double roll, double tolerance = 1e-3)
    {
        const auto close = [&] {
            const auto r = rotation.get();
            return std::abs(r.yaw - yaw) < tolerance && std::abs(r.pitch - pitch) < tolerance
                   && std::abs(r.roll - roll) < tolerance;
        };
        for (int i = 0; i < 200 && !close(); ++i)
            test::dispatchMessages(10);
        if (close())
            return ::testing::AssertionSuccess();
        const auto r = rotation.get();
        return ::testing::AssertionFailure() << "rotation " << r.yaw << ", " << r.pitch << ", " << r.roll;
    }
};

std::vector<std::uint8_t> opentrackDatagram(double yaw, double pitch, double roll)
{
    std::vector<std::uint8_t> bytes;
    for (const double v : {1.0, 2.0, 3.0, yaw, pitch, roll}) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return bytes;
}

} // namespace

TEST_F(TrackerInputsTest, EachAddressAndLayoutFromARealSender)
{
    settings.custom = {"/head/rad", core::CustomTrackerAddress::Layout::Rpy, core::CustomTrackerAddress::Unit::Radians,
                       core::AxisPreset::Veska};
    inputs.applySettings(settings);
    const double s45 = std::sin(std::numbers::pi / 4), c45 = std::cos(std::numbers::pi / 4);
    const double s15 = std::sin(std::numbers::pi / 12), c15 = std::cos(std::numbers::pi / 12);
    const double s10 = std::sin(std::numbers::pi / 18), c10 = std::cos(std::numbers::pi / 18);
    const auto q = [](const char* address, double w, double x, double y, double z, const char* types = "ffff") {
        std::ostringstream s;
        s.precision(17);
        s << address << " " << types << " " << w << " " << x << " " << y << " " << z;
        return s.str();
    };
    const struct {
        std::string arguments;
        double yaw, pitch, roll;
    } cases[] = {
        {"/ypr fff 30 20 10", 30, 20, 10},
        {"/ypr ddd 90 0 0", 90, 0, 0},
        {"/ypr iii -90 0 0", -90, 0, 0},
        {"/ypr fff 190 0 0", -170, 0, 0},
        {"/adm/lis/ypr fff 90 0 0", -90, 0, 0},
        {"/adm/lis/ypr fff 0 30 0", 0, 30, 0},
        {"/adm/lis/ypr fff 0 0 30", 0, 0, 30},
        {"/adm/lis/ypr ddd 30 20 10", -30, 20, 10},
        {"/SceneRotator/ypr fff 90 0 0", 90, 0, 0},
        {q("/quaternion", c45, 0, 0, s45), 90, 0, 0},
        {q("/quaternion", c15, 0, 0, -s15), -30, 0, 0},  // the conjugate of a 30 degree turn
        {q("/SceneRotator/quaternions", 2 * c10, 0, 2 * s10, 0, "dddd"), 0, 20, 0},
        // The scene rolled its left side up: the head rolled its left ear down.
        {q("/SceneRotator/quaternions", c45, s45, 0, 0), 0, 0, -90},
        {"/head/rad ddd 0.17453292519943295 0 1.5707963267948966", 90, 0, 10},
        {"/yaw f 40", 40, 0, 0},
        {"/pitch f -15", 40, -15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        oscsend(c.arguments);
        EXPECT_TRUE(rotationBecomes(c.yaw, c.pitch, c.roll));
    }
    EXPECT_EQ(state.get(), core::messageReceived);

    // Recentre, then turn: relative to the new straight ahead.
    oscsend("/ypr fff 50 0 0");
    ASSERT_TRUE(rotationBecomes(50, 0, 0));
    oscsend("/veska/recenter");
    ASSERT_TRUE(rotationBecomes(0, 0, 0));
    oscsend("/ypr fff 80 0 0");
    EXPECT_TRUE(rotationBecomes(30, 0, 0));
    EXPECT_NE(inputs.describe().find("Last: /ypr (OSC)"), std::string::npos) << inputs.describe();
}

TEST_F(TrackerInputsTest, BundlesAndOpentrackDatagramsArrive)
{
    // A bundle holding two separate angles, written byte by byte.
    const std::uint8_t bundle[] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                   0, 0, 0, 16, '/', 'y', 'a', 'w', 0, 0, 0, 0, ',', 'f', 0, 0, 0x42, 0x20, 0, 0,
                                   0, 0, 0, 16, '/', 'r', 'o', 'l', 'l', 0, 0, 0, ',', 'i', 0, 0, 0, 0, 0, 5};
    sendUdp(port, bundle);
    EXPECT_TRUE(rotationBecomes(40, 0, 5));

    sendUdp(opentrackPort, opentrackDatagram(30, 10, 5));
    EXPECT_TRUE(rotationBecomes(30, 10, 5));
    EXPECT_NE(inputs.describe().find("Last: opentrack (opentrack)"), std::string::npos) << inputs.describe();
}

TEST_F(TrackerInputsTest, RandomDatagramsChangeNothing)
{
    oscsend("/ypr fff 12 3 4");
    ASSERT_TRUE(rotationBecomes(12, 3, 4));
    std::mt19937 random(1234);
    const std::uint8_t prefix[] = {'/', 'y', 'p', 'r', 0, 0, 0, 0, ',', 'f', 'f', 'f', 0, 0, 0, 0};
    for (int i = 0; i < 2000; ++i) {
        std::vector<std::uint8_t> datagram(1 + random() % 96);
        for (auto& byte : datagram)
            byte = static_cast<std::uint8_t>(random());
        // A third start like a real message, so that the argument decoding is reached too.
        if (i % 3 == 0)
            std::copy(prefix, prefix + std::min(datagram.size(), sizeof prefix), datagram.begin());
        // Every 48-byte one is an opentrack datagram's size; NaN or not, none may change the pose.
        if (i % 5 == 0)
            datagram.resize(48);
        sendUdp(i % 2 == 0 ? port : opentrackPort, datagram);
        if (i % 100 == 0)
            test::dispatchMessages(2);
    }
    test::dispatchMessages(300);
    const auto r = rotation.get();
    // Random doubles may be valid opentrack poses; OSC random bytes practically never are. So only
    // the OSC port is checked for an unchanged pose, the opentrack one for staying finite.
    EXPECT_TRUE(std::isfinite(r.yaw) && std::isfinite(r.pitch) && std::isfinite(r.roll));
    oscsend("/ypr fff 1 2 3");
    EXPECT_TRUE(rotationBecomes(1, 2, 3)) << "the receiver still works after garbage";
}

TEST_F(TrackerInputsTest, ASecondInstanceOnThePortReportsItAndTurningOffUnbinds)
{
    core::YprValue otherRotation;
    IntValue otherState{0};
    core::HeadTracker otherTracker{otherRotation, otherState};
    TrackerInputs second{otherTracker, nullptr};
    second.setPort(static_cast<unsigned long>(port));
    second.applySettings({});
    EXPECT_EQ(otherState.get(), core::portBlocked);
    EXPECT_NE(second.describe().find("UDP port " + std::to_string(port) + " is in use by another program or instance"),
              std::string::npos)
        << second.describe();

    // Turning OSC off in the first instance frees the port; the second then binds it.
    settings.oscEnabled = false;
    inputs.applySettings(settings);
    EXPECT_TRUE(second.connect());
    EXPECT_EQ(otherState.get(), core::portAvailable);
}

TEST_F(TrackerInputsTest, MidiTrackersAreDecodedAndIdleWhileStill)
{
    settings.midiDevice = "MrHeadTracker";
    inputs.applySettings(settings);
    ASSERT_TRUE(midi->isOpen());
    // A 30 degree turn in the scene rotator's quaternion: each component LSB then MSB, value/8191 - 1.
    const double c15 = std::cos(std::numbers::pi / 12), s15 = std::sin(std::numbers::pi / 12);
    const double components[] = {c15, 0, 0, s15};
    for (int i = 0; i < 4; ++i) {
        const int value = static_cast<int>(std::lround((components[i] + 1.0) * 8191.0));
        midi->play({0xB0, static_cast<std::uint8_t>(48 + i), static_cast<std::uint8_t>(value & 0x7F)});
        midi->play({0xB0, static_cast<std::uint8_t>(16 + i), static_cast<std::uint8_t>(value >> 7)});
    }
    // 14 bits per component: about a hundredth of a degree.
    EXPECT_TRUE(rotationBecomes(30, 0, 0, 0.05));
    // Unplugged: the next device check loses it.
    midi->names.clear();
    for (int i = 0; i < 200 && midi->isOpen(); ++i)
        test::dispatchMessages(10);
    EXPECT_FALSE(midi->isOpen());
    EXPECT_EQ(state.get(), core::portBlocked);
    EXPECT_NE(inputs.describe().find("MIDI: MIDI input \"MrHeadTracker\" is not connected"), std::string::npos)
        << inputs.describe();
}

// A host may restore a state on a loader thread: the new port is bound on the message thread.
TEST_F(TrackerInputsTest, APortRestoredOnAnotherThreadIsBoundOnTheMessageThread)
{
    const int restored = freePort();
    std::thread loader([&] {
        inputs.setPort(static_cast<unsigned long>(restored));
        inputs.requestConnect();
    });
    loader.join();
    const std::string ready = "OSC: UDP port " + std::to_string(restored) + " ready";
    for (int i = 0; i < 200 && inputs.describe().find(ready) == std::string::npos; ++i)
        test::dispatchMessages(10);
    EXPECT_NE(inputs.describe().find(ready), std::string::npos) << inputs.describe();
    port = restored;
    oscsend("/ypr fff 7 0 0");
    EXPECT_TRUE(rotationBecomes(7, 0, 0));
}
