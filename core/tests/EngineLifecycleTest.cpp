#include "core/EngineManager.h"
#include "core/FailedBuildRetry.h"
#include "core/SetupSynchronizers.h"
#include "core/tests/TestFactory.h"
#include "engine/params/ParameterIdHash.h"
#include "engine/params/ParameterSpecSet.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace quolt::mirova;
using namespace quolt::mirova::core;
using quolt::mirova::test::CountAllocations;

namespace {

// A thread-safe stand-in for the host parameter tree: every id of the set starts at 0.
struct FakeState : IState {
    void addListener(const std::string& id, Listener* l) override
    {
        std::lock_guard lock(mutex);
        listeners[id].insert(l);
    }
    void removeListener(const std::string& id, Listener* l) override
    {
        std::lock_guard lock(mutex);
        listeners[id].erase(l);
    }
    float getValue(const std::string& id) override
    {
        std::lock_guard lock(mutex);
        return values[id];
    }
    void change(const std::string& id, float value)
    {
        std::lock_guard lock(mutex);
        values[id] = value;
        for (auto* l : listeners[id]) {
            l->stateChanged(id, value);
        }
    }
    std::size_t listenerCount()
    {
        std::lock_guard lock(mutex);
        std::size_t n = 0;
        for (auto& [id, set] : listeners) {
            n += set.size();
        }
        return n;
    }
    std::mutex mutex;
    std::map<std::string, float> values;
    std::map<std::string, std::set<Listener*>> listeners;
};

// One host choice parameter; every FakeChoice over it hears its changes, as parameter objects do.
struct ChoiceHub;

struct FakeChoice : IChoiceValue<unsigned long> {
    explicit FakeChoice(ChoiceHub& hub_);
    ~FakeChoice() override;
    void set(unsigned long v) override;
    unsigned long get() const override;
    unsigned long size() const override;
    void addListener(Listener* l) override { listeners.insert(l); }
    void removeListener(Listener* l) override { listeners.erase(l); }
    ChoiceHub& hub;
    std::set<Listener*> listeners;
};

struct ChoiceHub {
    unsigned long value = 0;
    unsigned long count = 3;
    std::set<FakeChoice*> views;
    void set(unsigned long v)
    {
        value = v;
        for (auto* view : views) {
            for (auto* l : view->listeners) {
                l->valueChanged(v);
            }
        }
    }
    std::unique_ptr<FakeChoice> view() { return std::make_unique<FakeChoice>(*this); }
};

FakeChoice::FakeChoice(ChoiceHub& hub_) : hub(hub_) { hub.views.insert(this); }
FakeChoice::~FakeChoice() { hub.views.erase(this); }
void FakeChoice::set(unsigned long v) { hub.set(v); }
unsigned long FakeChoice::get() const { return hub.value; }
unsigned long FakeChoice::size() const { return hub.count; }

engine::SpeakerSetup makeSetup(const std::string& name, std::size_t count)
{
    engine::SpeakerSetup setup{name, {}};
    for (std::size_t i = 0; i < count; ++i) {
        setup.speakers.push_back({false, static_cast<int32_t>(i * 10), 0, "S" + std::to_string(i)});
    }
    return setup;
}

class EngineLifecycleTest : public testing::Test {
protected:
    core::test::TestFactory factory;
    std::vector<engine::SpeakerSetup> setups{makeSetup("Stereo", 2), makeSetup("5_1", 6), makeSetup("7_1_4", 12)};
    ParameterSpecSet specs{{"Stereo", "5.1", "7.1.4"}, {"Model A", "Model B"}};
    YprValue headRotation;
    IntValue itdScaleFactor{100};
    BoolValue lfeGainBoost{false};
    FakeState* state = nullptr;
    std::unique_ptr<EngineManager> manager;

    std::vector<float> left = std::vector<float>(512, 0.5f);
    std::vector<float> right = std::vector<float>(512, 0.5f);
    std::vector<std::vector<float>> extra = std::vector<std::vector<float>>(10, std::vector<float>(512, 0.5f));
    std::vector<float*> channels;

    void SetUp() override
    {
        auto ownedState = std::make_unique<FakeState>();
        state = ownedState.get();
        manager = std::make_unique<EngineManager>(std::move(ownedState), specs, setups, headRotation, itdScaleFactor,
                                                  lfeGainBoost, factory);
        channels = {left.data(), right.data()};
        for (auto& c : extra) {
            channels.push_back(c.data());
        }
    }

    bool processBlock(unsigned long n = 512, unsigned long channelCount = 12)
    {
        return manager->process(channels.data(), channelCount, n, false);
    }
    static unsigned long hash(const char* id) { return hashParameterId(id); }
};

} // namespace

TEST_F(EngineLifecycleTest, NewEngineStartsFromCurrentValuesIncludingTurnedHead)
{
    state->values["master_gain"] = -6.0f;
    state->values["channel_3_state"] = 2.0f;
    state->values["hpc_filter"] = 1.0f;
    itdScaleFactor.set(120);
    lfeGainBoost.set(true);
    headRotation.set(30.0f, 5.0f, -10.0f);

    manager->prepareToPlay(48000.0, 480, 2, "Model B");
    ASSERT_TRUE(manager->isEngineLoaded());
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[2]);
    EXPECT_EQ(factory.lastModel, "Model B");
    EXPECT_EQ(factory.lastBlockSize, 480u);
    EXPECT_EQ(factory.lastSampleRate, 48000.0);
    processBlock();
    auto& engine = *factory.lastEngine;
    EXPECT_EQ(engine.named("channel").size(), 12u);
    EXPECT_EQ(engine.named("channel")[2].b, 2.0f);
    ASSERT_EQ(engine.named("masterGain").size(), 1u);
    EXPECT_EQ(engine.named("masterGain")[0].a, -6.0f);
    EXPECT_EQ(engine.named("itd").at(0).a, 120.0f);
    EXPECT_EQ(engine.named("lfe").at(0).a, 1.0f);
    EXPECT_EQ(engine.named("hpcFilter").at(0).a, 1.0f);
    // Built from the turned head (its IRs handed over on the build thread), then told it once more.
    ASSERT_EQ(engine.named("startRotation").size(), 1u);
    EXPECT_EQ(engine.named("startRotation")[0].a, 30.0f);
    EXPECT_EQ(engine.named("startRotation")[0].b, 5.0f);
    EXPECT_EQ(engine.named("startRotation")[0].c, -10.0f);
    ASSERT_EQ(engine.named("rotation").size(), 1u);
    EXPECT_EQ(engine.named("rotation")[0].a, 30.0f);
    EXPECT_EQ(engine.named("rotation")[0].b, 5.0f);
    EXPECT_EQ(engine.named("rotation")[0].c, -10.0f);

    // Later changes: the host parameter, the preferences and the head rotation.
    state->change("ambience", 50.0f);
    itdScaleFactor.set(95);
    headRotation.set(-45.0f, 0.0f, 0.0f);
    state->change("lfe_level", 1.0f); // the host parameter does not reach the engine
    processBlock();
    EXPECT_EQ(engine.named("ambience").back().a, 50.0f);
    EXPECT_EQ(engine.named("itd").back().a, 95.0f);
    EXPECT_EQ(engine.named("rotation").back().a, -45.0f);
    EXPECT_EQ(engine.named("lfe").size(), 1u);
}

TEST_F(EngineLifecycleTest, FullQueueDropsNewestMessages)
{
    manager->prepareToPlay(48000.0, 512, 0, "Model A");
    processBlock();
    auto& engine = *factory.lastEngine;
    engine.reserve(4096);
    const std::size_t before = engine.named("masterGain").size();
    for (int i = 0; i < 1100; ++i) {
        state->change("master_gain", static_cast<float>(i % 96) * -1.0f);
    }
    processBlock();
    const auto gains = engine.named("masterGain");
    ASSERT_EQ(gains.size() - before, EngineHandler::queueCapacity);
    EXPECT_EQ(gains.back().a, -static_cast<float>(1023 % 96));
}

TEST_F(EngineLifecycleTest, ProcessAllocatesNothing)
{
    manager->prepareToPlay(48000.0, 512, 2, "Model A");
    processBlock();
    for (int i = 0; i < 20; ++i) {
        state->change("master_gain", -float(i));
        headRotation.set(float(i), 0.0f, 0.0f);
    }
    CountAllocations counter;
    processBlock();
    manager->process(channels.data(), channels.size(), 512, true);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(factory.lastEngine->named("rotation").back().a, 19.0f);
}

TEST_F(EngineLifecycleTest, FailedBuildsLeaveNoEngineAndBufferUntouched)
{
    struct Case {
        const char* name;
        unsigned long setup;
        const char* model;
        int blockSize;
    };
    const Case cases[] = {{"missing data", 1, "missing", 512},
                          {"setup index beyond list", 7, "Model A", 512},
                          {"no block size", 0, "Model A", 0}};
    for (const auto& c : cases) {
        manager->prepareToPlay(48000.0, 512, 0, "Model A");
        ASSERT_TRUE(manager->isEngineLoaded());
        manager->prepareToPlay(48000.0, c.blockSize, c.setup, c.model);
        EXPECT_FALSE(manager->isEngineLoaded()) << c.name;
        EXPECT_EQ(manager->getAnalyzer(), nullptr) << c.name;
        std::fill(left.begin(), left.end(), 0.25f);
        processBlock();
        EXPECT_EQ(left[100], 0.25f) << c.name;
    }

    // A failed reload keeps the setup of the last prepare and drops the engine.
    manager->prepareToPlay(48000.0, 512, 1, "Model A");
    manager->reload(2, "missing");
    EXPECT_FALSE(manager->isEngineLoaded());
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[1]);
    manager->reload(2, "Model B");
    EXPECT_TRUE(manager->isEngineLoaded());
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[2]);
    manager->releaseResources();
    EXPECT_FALSE(manager->isEngineLoaded());
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[2]);
}

// A build that failed is tried again at the first poll, then only when a file it reads changes
// (here its status-change time, as a chmod gives), and not at all once it has an engine or is
// released.
TEST_F(EngineLifecycleTest, FailedBuildIsRetriedWhenItsFilesChange)
{
    const quolt::mirova::test::TemporaryDirectory folder("veska-retry");
    const std::string file = folder.file("hrir.dat");
    quolt::mirova::test::writeBytes(file, "data");
    FailedBuildRetry retry(*manager, [&file] { return std::vector<std::string>{file}; });
    EXPECT_FALSE(retry.poll()) << "never prepared";

    factory.failBuilds = true;
    manager->prepareToPlay(48000.0, 512, 1, "Model A");
    ASSERT_TRUE(manager->buildFailed());
    const int requested = factory.enginesRequested;
    EXPECT_TRUE(retry.poll());
    EXPECT_FALSE(retry.poll());
    EXPECT_FALSE(retry.poll());
    EXPECT_EQ(factory.enginesRequested, requested + 1) << "a set that stays broken is not read again";

    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    factory.failBuilds = false;
    EXPECT_TRUE(retry.poll());
    EXPECT_TRUE(manager->isEngineLoaded());
    EXPECT_FALSE(manager->buildFailed());
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[1]);
    EXPECT_EQ(factory.lastModel, "Model A");
    quolt::mirova::test::writeBytes(file, "other data");
    EXPECT_FALSE(retry.poll());

    factory.failBuilds = true;
    manager->reload(2, "Model A");
    ASSERT_TRUE(manager->buildFailed());
    manager->releaseResources();
    EXPECT_FALSE(manager->buildFailed());
    EXPECT_FALSE(retry.poll());
    EXPECT_EQ(factory.enginesRequested, requested + 3);
}

TEST_F(EngineLifecycleTest, ReplacedHandlersStopListeningAndAreFreed)
{
    manager->prepareToPlay(48000.0, 512, 0, "Model A");
    const std::size_t perHandler = state->listenerCount();
    EXPECT_EQ(perHandler, 20u); // every spec but itd_scale_factor, yaw, pitch, roll and lfe_level
    for (int i = 0; i < 5; ++i) {
        manager->reload(static_cast<unsigned long>(i % 3), "Model A");
    }
    EXPECT_EQ(state->listenerCount(), perHandler);
    EXPECT_EQ(manager->retiredCount(), 0u);
    manager->releaseResources();
    EXPECT_EQ(state->listenerCount(), 0u);
}

TEST_F(EngineLifecycleTest, SwapWhileAudioThreadProcesses)
{
    manager->prepareToPlay(48000.0, 512, 2, "Model A");
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> blocks{0};
    std::size_t allocationsOnAudioThread = 0;
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(12, std::vector<float>(64, 0.0f));
        std::vector<float*> pointers;
        for (auto& b : buffers) {
            pointers.push_back(b.data());
        }
        CountAllocations counter;
        while (!stop.load()) {
            manager->process(pointers.data(), pointers.size(), 64, false);
            blocks.fetch_add(1);
        }
        allocationsOnAudioThread = counter.count();
    });
    for (int i = 0; i < 2000; ++i) {
        if (i % 7 == 3) {
            manager->releaseResources();
            manager->prepareToPlay(48000.0, 512, 2, "Model B");
        }
        manager->reload(2, i % 2 ? "Model A" : "Model B");
        state->change("master_gain", -float(i % 50));
        manager->collectRetired();
    }
    while (blocks.load() == 0) {
        std::this_thread::yield();
    }
    stop.store(true);
    audio.join();
    manager->collectRetired();
    EXPECT_EQ(manager->retiredCount(), 0u);
    EXPECT_EQ(allocationsOnAudioThread, 0u);
    EXPECT_GT(blocks.load(), 0u);
}

TEST_F(EngineLifecycleTest, ProducersOnSeveralThreadsKeepTheirOrder)
{
    manager->prepareToPlay(48000.0, 512, 0, "Model A");
    processBlock();
    auto& engine = *factory.lastEngine;
    engine.calls.clear();
    engine.reserve(200000);
    const char* ids[] = {"hpc_ls", "hpc_hs", "master_gain"};
    constexpr int perThread = 3000;
    // Producers pause every 256 messages until the audio thread has drained the queue twice,
    // so the 1024-message queue never overflows however the threads are scheduled.
    constexpr int burst = 256;
    std::atomic<bool> done{false};
    std::atomic<unsigned> blocksDone{0};
    std::thread consumer([&] {
        while (!done.load()) {
            processBlock(16);
            blocksDone.fetch_add(1);
        }
        processBlock(16);
    });
    std::vector<std::thread> producers;
    for (const char* id : ids) {
        producers.emplace_back([&, id] {
            for (int i = 1; i <= perThread; ++i) {
                state->change(id, static_cast<float>(i));
                if (i % burst == 0) {
                    const unsigned seen = blocksDone.load();
                    while (blocksDone.load() < seen + 2) {
                        std::this_thread::yield();
                    }
                }
            }
        });
    }
    for (auto& p : producers) {
        p.join();
    }
    done.store(true);
    consumer.join();
    for (const char* what : {"hpcLs", "hpcHs", "masterGain"}) {
        const auto calls = engine.named(what);
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(perThread)) << what;
        for (std::size_t i = 1; i < calls.size(); ++i) {
            ASSERT_LT(calls[i - 1].a, calls[i].a) << what << " out of order at " << i;
        }
    }
}

TEST_F(EngineLifecycleTest, ReloadAndValidationFollowSetupModelAndInputChannels)
{
    ChoiceHub setup;
    ChoiceHub model;
    model.count = 2;
    IntValue inputChannels{8};
    std::atomic<bool> setupValid{false};
    std::vector<std::string> models{"Model A", "Model B"};
    auto reload = factory.createReloadSynchronizer(setup.view(), model.view(), *manager, inputChannels, setups, models,
                                                   {});
    auto validation = factory.createSpeakerSetupValidationSynchronizer(setup.view(), setups, inputChannels, setupValid);
    EXPECT_TRUE(setupValid.load());

    // Without an engine nothing is built; the first prepare uses the chosen values.
    model.set(1);
    setup.set(1);
    EXPECT_EQ(factory.enginesRequested, 0);
    manager->prepareToPlay(48000.0, 512, setup.value, models[model.value]);
    EXPECT_EQ(factory.enginesRequested, 1);
    EXPECT_EQ(factory.lastModel, "Model B");

    // 7.1.4 with 8 input channels: no rebuild, setup invalid.
    setup.set(2);
    EXPECT_EQ(factory.enginesRequested, 1);
    EXPECT_FALSE(setupValid.load());
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[1]);
    // Widening the input validates the setup but does not rebuild.
    inputChannels.set(12);
    EXPECT_TRUE(setupValid.load());
    EXPECT_EQ(factory.enginesRequested, 1);
    // A model change rebuilds with the current setup, without a channel check.
    model.set(0);
    EXPECT_EQ(factory.enginesRequested, 2);
    EXPECT_EQ(factory.lastModel, "Model A");
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[2]);
    setup.set(0);
    EXPECT_EQ(factory.enginesRequested, 3);
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[0]);

    manager->releaseResources();
    model.set(1);
    EXPECT_EQ(factory.enginesRequested, 3);

    // The validation refuses an index beyond the setups.
    setup.count = 9;
    EXPECT_THROW(setup.set(5), std::out_of_range);
}

TEST_F(EngineLifecycleTest, SecondHostPositionOfAOneModelListRebuildsWithThatModel)
{
    ChoiceHub setup;
    ChoiceHub model;
    model.count = 2; // hosts see one model as two positions
    IntValue inputChannels{12};
    std::vector<std::string> models{"Flat"};
    auto reload = factory.createReloadSynchronizer(setup.view(), model.view(), *manager, inputChannels, setups, models,
                                                   {});
    manager->prepareToPlay(48000.0, 512, 0, "Flat");
    model.set(1);
    const int requested = factory.enginesRequested;
    setup.set(2);
    EXPECT_EQ(factory.enginesRequested, requested + 1);
    EXPECT_EQ(factory.lastModel, "Flat");
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[2]);
}

TEST_F(EngineLifecycleTest, ScheduledChangesOnlyMarkAndRebuildWhenTheBuildThreadRunsThem)
{
    ChoiceHub setup;
    ChoiceHub model;
    model.count = 2;
    IntValue inputChannels{12};
    std::vector<std::string> models{"Model A", "Model B"};
    std::atomic<int> scheduled{0};
    auto reload = factory.createReloadSynchronizer(setup.view(), model.view(), *manager, inputChannels, setups, models,
                                                   [&scheduled] { scheduled.fetch_add(1); });
    manager->prepareToPlay(48000.0, 512, 0, "Model A");
    ASSERT_EQ(factory.enginesRequested, 1);

    // Changes heard on another thread only mark the rebuild; it coalesces to the latest choices.
    std::size_t allocations = 0;
    std::thread other([&] {
        CountAllocations counter;
        setup.set(1);
        model.set(1);
        setup.set(2);
        allocations = counter.count();
    });
    other.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(scheduled.load(), 3);
    EXPECT_EQ(factory.enginesRequested, 1);
    EXPECT_TRUE(reload->hasPending());
    reload->runPending();
    EXPECT_FALSE(reload->hasPending());
    EXPECT_EQ(factory.enginesRequested, 2);
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[2]);
    EXPECT_EQ(factory.lastModel, "Model B");
    reload->runPending();
    EXPECT_EQ(factory.enginesRequested, 2) << "nothing left to do";

    // A refused setup still lets a pending model change rebuild, with the current setup.
    inputChannels.set(6);
    std::thread([&] {
        setup.set(0);
        model.set(0);
        setup.set(2);
    }).join();
    reload->runPending();
    EXPECT_EQ(factory.enginesRequested, 3);
    EXPECT_EQ(factory.lastModel, "Model A");

    // On any thread, this one included, a change waits for the build thread.
    setup.set(0);
    EXPECT_EQ(factory.enginesRequested, 3);
    EXPECT_TRUE(reload->hasPending());
    reload->runPending();
    EXPECT_EQ(factory.enginesRequested, 4);
}

namespace {

// Holds every build at its start until opened; tells when a build is waiting there.
struct BuildGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;

    std::function<void()> hook()
    {
        return [this] {
            std::unique_lock lock(mutex);
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
        };
    }
    void awaitBuild()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return waiting > 0; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// A prepare still building has not failed: a retry then would rebuild the choices of an older build.
TEST_F(EngineLifecycleTest, APrepareStillBuildingIsNoFailureToRetry)
{
    FailedBuildRetry retry(*manager, [] { return std::vector<std::string>{}; });
    BuildGate gate;
    factory.beforeBuild = gate.hook();
    const int requested = factory.enginesRequested;
    std::thread host([&] { manager->prepareToPlay(48000.0, 512, 2, "Model B"); });
    gate.awaitBuild();
    EXPECT_FALSE(manager->buildFailed());
    EXPECT_FALSE(retry.poll());
    gate.release();
    host.join();
    EXPECT_TRUE(manager->isEngineLoaded());
    EXPECT_EQ(factory.lastModel, "Model B");
    EXPECT_EQ(factory.enginesRequested, requested + 1);
}

} // namespace

// A host that deactivates, reactivates and changes the setup while process runs on a buffer
// narrower than the previous engine: the published engine must never see fewer channels than it
// has loudspeakers, since it reads and writes through one pointer per loudspeaker.
TEST_F(EngineLifecycleTest, AnEngineWiderThanTheBufferNeverRuns)
{
    manager->prepareToPlay(48000.0, 512, 2, "Model A"); // 12 loudspeakers
    std::fill(left.begin(), left.end(), 0.25f);
    EXPECT_FALSE(processBlock(512, 2));
    EXPECT_EQ(left[0], 0.25f);

    // While a stereo engine is built, the 12-loudspeaker one is still the published one, and the
    // setup reported is still its setup.
    BuildGate gate;
    factory.beforeBuild = gate.hook();
    std::thread preparing([&] { manager->prepareToPlay(48000.0, 512, 0, "Model A"); });
    gate.awaitBuild();
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[2]);
    EXPECT_FALSE(processBlock(512, 2));
    EXPECT_EQ(left[0], 0.25f);
    gate.release();
    preparing.join();
    EXPECT_EQ(manager->getSpeakerSetup(), &setups[0]);
    EXPECT_TRUE(processBlock(512, 2));
}

TEST_F(EngineLifecycleTest, ReleaseOnTheAudioThreadFreesNothingThereAndOvertakesARunningReload)
{
    manager->prepareToPlay(48000.0, 512, 2, "Model A");
    const auto audioThread = std::this_thread::get_id();
    processBlock();
    manager->releaseResources();
    processBlock();
    EXPECT_FALSE(manager->isEngineLoaded());
    EXPECT_NE(factory.lastDestroyedOn.load(), audioThread) << "the engine was freed on the releasing thread";
    std::thread([&] { manager->collectRetired(); }).join();
    EXPECT_EQ(manager->retiredCount(), 0u);
    EXPECT_NE(factory.lastDestroyedOn.load(), std::thread::id());

    // A reload that was building when the host released is dropped, and a reload after a release
    // builds nothing.
    manager->prepareToPlay(48000.0, 512, 1, "Model A");
    BuildGate gate;
    factory.beforeBuild = gate.hook();
    std::thread reloading([&] { manager->reload(2, "Model B"); });
    gate.awaitBuild();
    manager->releaseResources();
    gate.release();
    reloading.join();
    EXPECT_FALSE(manager->isEngineLoaded());
    const int requested = factory.enginesRequested;
    manager->reload(2, "Model B");
    EXPECT_FALSE(manager->isEngineLoaded());
    EXPECT_EQ(factory.enginesRequested, requested);
}
