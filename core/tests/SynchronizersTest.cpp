#include "core/HeadTracker.h"
#include "core/HeadTrackingSynchronizers.h"
#include "core/ParameterSynchronizers.h"
#include "core/PersistentPropertySet.h"
#include "core/tests/TestFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;

namespace {

struct RecordingUpdater : IParameterUpdater {
    void update(unsigned long idHash, float value) override { updates.emplace_back(idHash, value); }
    std::vector<std::pair<unsigned long, float>> updates;
};

struct FakeState : IState {
    void addListener(const std::string& id, Listener* l) override { listeners[id].insert(l); }
    void removeListener(const std::string& id, Listener* l) override { listeners[id].erase(l); }
    float getValue(const std::string& id) override { return values[id]; }
    void change(const std::string& id, float value)
    {
        values[id] = value;
        for (auto* l : listeners[id]) {
            l->stateChanged(id, value);
        }
    }
    std::map<std::string, float> values;
    std::map<std::string, std::set<Listener*>> listeners;
};

struct FakeIntParameter : IIntParameter {
    explicit FakeIntParameter(int v) : value(std::move(v)) {}
    int get() const override { return value.get(); }
    void set(int v) override { value.set(v); }
    void addListener(Listener* l) override { value.addListener(l); }
    void removeListener(Listener* l) override { value.removeListener(l); }
    void beginValueChange() override {}
    void endValueChange() override {}
    bool isValueBeingChanged() const override { return false; }
    IntValue value;
};

struct YprRecorder : IYprValue::Listener {
    void valueChanged(float y, float p, float r) override { received.push_back({y, p, r}); }
    std::vector<std::vector<float>> received;
};

} // namespace

TEST(ParameterSynchronizers, ForwardInitialAndLaterValuesUntilDestroyed)
{
    FakeState state;
    state.values["ambience"] = 0.75f;
    RecordingUpdater updater;
    auto sync = std::make_unique<ParameterSynchronizer>(std::make_unique<Parameter>(state, "ambience"), 42, updater);
    EXPECT_THAT(updater.updates, testing::ElementsAre(std::make_pair(42ul, 0.75f)));
    state.change("ambience", -20.0f);
    state.change("master_gain", 3.0f);
    EXPECT_EQ(updater.updates.size(), 2u);
    EXPECT_EQ(updater.updates[1].second, -20.0f);
    sync.reset();
    EXPECT_TRUE(state.listeners["ambience"].empty());
    state.change("ambience", 5.0f);
    EXPECT_EQ(updater.updates.size(), 2u);
}

TEST(ParameterSynchronizers, ExternalValuesSendOnlyChanges)
{
    RecordingUpdater updater;
    BoolValue boolValue(false);
    IntValue intValue(100);
    FloatValue floatValue(0.0f);
    YprValue ypr;
    {
        ExternalBoolParameterSynchronizer b(boolValue, updater, 1);
        ExternalIntParameterSynchronizer i(intValue, updater, 2);
        ExternalFloatParameterSynchronizer f(floatValue, updater, 3);
        ExternalHeadRotationParameterSynchronizer h(ypr, updater, 10, 11, 12);
        EXPECT_TRUE(updater.updates.empty());
        boolValue.set(true);
        boolValue.set(true);
        intValue.set(95);
        floatValue.set(0.5f);
        ypr.set(30.0f, 5.0f, -2.0f);
        EXPECT_THAT(updater.updates, testing::ElementsAre(std::make_pair(1ul, 1.0f), std::make_pair(2ul, 95.0f),
                                                          std::make_pair(3ul, 0.5f), std::make_pair(10ul, 30.0f),
                                                          std::make_pair(11ul, 5.0f), std::make_pair(12ul, -2.0f)));
    }
    updater.updates.clear();
    boolValue.set(false);
    intValue.set(1);
    floatValue.set(1.0f);
    ypr.set(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(updater.updates.empty());
}

class HeadTrackingTest : public testing::Test {
protected:
    test::TestFactory factory;
    FakeIntParameter yaw{0};
    YprValue rotation;
    IntValue connectionState{0};
    YprRecorder rotations;
    HeadTrackingParameterSynchronizer parameterSync{yaw, rotation, connectionState};
    HeadTracker tracker{rotation, connectionState};
    HeadTrackingParameterResetSynchronizer resetSync{yaw, rotation, connectionState};

    void SetUp() override
    {
        rotation.addListener(&rotations);
        tracker.setInputState(TrackerInput::Osc, {true, true, "UDP port 7001", "", false});
    }
    void TearDown() override { rotation.removeListener(&rotations); }
    void send(double yaw, double nowMs)
    {
        tracker.receive({TrackerEvent::Kind::Orientation, HeadOrientation::fromYawPitchRoll({yaw, 0, 0}),
                         TrackerInput::Osc, "/ypr"},
                        nowMs);
    }
};

TEST_F(HeadTrackingTest, TrackedRotationHoldsUntilTimeoutThenManualYawReturns)
{
    yaw.set(10);
    send(30, 0);
    EXPECT_EQ(connectionState.get(), messageReceived);
    send(30, 4000); // same values: no new notification, time-out restarted
    yaw.set(45);    // ignored while tracking
    EXPECT_EQ(rotations.received.size(), 2u);
    tracker.tick(8999);
    EXPECT_EQ(connectionState.get(), messageReceived);
    tracker.tick(9001);
    EXPECT_EQ(connectionState.get(), portAvailable);
    ASSERT_EQ(rotations.received.size(), 3u);
    EXPECT_THAT(rotations.received[0], testing::ElementsAre(10.0f, 0.0f, 0.0f));
    EXPECT_THAT(rotations.received[1], testing::ElementsAre(30.0f, 0.0f, 0.0f));
    EXPECT_THAT(rotations.received[2], testing::ElementsAre(45.0f, 0.0f, 0.0f));
}

TEST_F(HeadTrackingTest, BlockedPortDoesNotResetRotation)
{
    rotation.set(20.0f, 1.0f, 2.0f);
    connectionState.set(portBlocked);
    connectionState.set(portAvailable);
    EXPECT_EQ(rotations.received.size(), 1u);
}

namespace {

struct FakeHandler : IPreferenceHandler {
    bool isAvailable() const override { return available; }
    void createOnDisk() const override { ++created; }
    void load(IPersistentPropertySet& set) const override
    {
        ++loads;
        set.getItdScaleFactorValue().set(90);
        set.getUnitChoiceValue().set(Unit::Imperial);
    }
    void save(const IPersistentPropertySet& set) const override
    {
        ++saves;
        savedItd = set.getItdScaleFactorValue().get();
    }
    bool available = false;
    mutable int created = 0;
    mutable int loads = 0;
    mutable int saves = 0;
    mutable int savedItd = 0;
};

} // namespace

TEST(Preferences, DefaultsAndOneSavePerChange)
{
    test::TestFactory factory;
    PersistentPropertySet set(factory);
    EXPECT_EQ(set.getScaleFactorValue().get(), 1.0f);
    EXPECT_TRUE(set.getTooltipsEnabledValue().get());
    EXPECT_FALSE(set.getRoomViewEnabledValue().get());
    EXPECT_FALSE(set.getLFEGainBoostEnabledValue().get());
    EXPECT_EQ(set.getItdScaleFactorValue().get(), 100);
    EXPECT_EQ(set.getHeadCircumferenceValue().get(), 61.0f);
    EXPECT_EQ(set.getIntertragusDistanceValue().get(), 15.5f);
    EXPECT_EQ(set.getUnitChoiceValue().get(), Unit::Metric);

    FakeHandler fresh;
    PreferenceSynchronizer first(set, fresh);
    EXPECT_EQ(fresh.created, 1);
    EXPECT_EQ(fresh.saves, 1);
    set.getItdScaleFactorValue().set(95);
    set.getItdScaleFactorValue().set(95);
    set.getScaleFactorValue().set(1.5f);
    EXPECT_EQ(fresh.saves, 3);
    EXPECT_EQ(fresh.savedItd, 95);
}

// The preferences an engine build reads and listens to (on the build thread) while the editor sets
// them on the message thread. Asserts what each build saw first; a race on the values or their
// listener lists shows under ThreadSanitizer.
TEST(Preferences, EngineBuildsListenWhileTheEditorSetsThemUnderThreadSanitizer)
{
    test::TestFactory factory;
    PersistentPropertySet set(factory);
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        for (int i = 0; !stop.load(); ++i) {
            set.getItdScaleFactorValue().set(90 + i % 20);
            set.getLFEGainBoostEnabledValue().set(i % 2 == 0);
            set.getLatencyValue().set(64 << (i % 4));
        }
    });
    // The engine's updater is a lock-free queue; this one counts.
    struct CountingUpdater : IParameterUpdater {
        void update(unsigned long, float) override { ++count; }
        std::atomic<int> count{0};
    };
    for (int build = 0; build < 500; ++build) {
        ASSERT_GE(set.getItdScaleFactorValue().get(), 90);
        ASSERT_GE(set.getLatencyValue().get(), 64);
        CountingUpdater updater;
        ExternalIntParameterSynchronizer itd(set.getItdScaleFactorValue(), updater, 1);
        ExternalBoolParameterSynchronizer lfe(set.getLFEGainBoostEnabledValue(), updater, 2);
        ExternalIntParameterSynchronizer latency(set.getLatencyValue(), updater, 3);
    }
    stop.store(true);
    editor.join();
}

TEST(Preferences, LoadingDoesNotSave)
{
    test::TestFactory factory;
    PersistentPropertySet set(factory);
    FakeHandler existing;
    existing.available = true;
    PreferenceSynchronizer sync(set, existing);
    EXPECT_EQ(existing.loads, 1);
    EXPECT_EQ(existing.saves, 0);
    EXPECT_EQ(existing.created, 0);
    EXPECT_EQ(set.getItdScaleFactorValue().get(), 90);
    set.getLFEGainBoostEnabledValue().toggle();
    EXPECT_EQ(existing.saves, 1);
}
