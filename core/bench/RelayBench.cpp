// Cost of the editor's message-thread relay: one pass over the relayed values of the main view's
// presenters (as the editor makes them), idle and after a host change, against the 16 ms period of
// the timer that runs it, measured in the same run. Prints microseconds per pass and the ratio.

#include "core/IFactory.h"
#include "core/MessageThreadRelay.h"
#include "core/tests/FakeWidgets.h"
#include "core/tests/TestFactory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace quolt::mirova;
using namespace quolt::mirova::core;
using namespace quolt::mirova::core::test;
using engine::ChannelState;

namespace {

// A host choice parameter: an atomic read through a virtual call, as the parameter-backed values do.
template <typename T>
struct AtomicChoice final : IChoiceValue<T> {
    void set(T v) override { value.store(v); }
    T get() const override { return value.load(); }
    unsigned long size() const override { return 3; }
    void addListener(typename IChoiceValue<T>::Listener*) override {}
    void removeListener(typename IChoiceValue<T>::Listener*) override {}
    std::atomic<T> value{};
};

struct AtomicInt final : IIntValue {
    int get() const override { return value.load(); }
    void set(int v) override { value.store(v); }
    void addListener(Listener*) override {}
    void removeListener(Listener*) override {}
    std::atomic<int> value{12};
};

template <typename Pass>
double microsecondsPerPass(Pass&& pass, int rounds)
{
    pass();
    std::vector<double> times;
    for (int repetition = 0; repetition < 7; ++repetition) {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r) {
            pass();
        }
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count()
                        / rounds);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    TestFactory factory;
    std::vector<engine::SpeakerSetup> setups{{"7_1_4", {}}};
    for (const char* label : {"L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS", "LTF", "RTF", "LTR", "RTR"}) {
        setups[0].speakers.push_back({std::string(label) == "LFE", 0, label[1] == 'T' ? 45 : 0, label});
    }
    AtomicChoice<unsigned long> setup;
    AtomicInt channelCount;
    std::array<AtomicChoice<ChannelState>, Constants::channelCount> states;
    ChannelStateValues stateValues{};
    for (std::size_t i = 0; i < states.size(); ++i) {
        stateValues[i] = &states[i];
    }

    // The presenters of the main view that hear host parameters.
    std::vector<std::unique_ptr<IPresenter>> presenters;
    presenters.push_back(
        factory.createSpeakerSetupPresenter(std::make_unique<FakeDropDownMenu>(), setup, channelCount, stateValues, setups));
    for (std::size_t channel = 0; channel < Constants::channelCount; ++channel) {
        presenters.push_back(factory.createSoloMuteButtonPresenter(
            std::make_unique<FakeToggleButton>(), std::make_unique<FakeToggleButton>(), states[channel]));
        presenters.push_back(factory.createTernaryButtonPresenter(std::make_unique<FakeTernaryButton>(),
                                                                  setups[0].speakers[channel].label, setup, setups,
                                                                  stateValues));
    }
    for (int i = 0; i < 2; ++i) {
        presenters.push_back(
            factory.createHeightButtonPresenter(std::make_unique<FakeMomentaryButton>(), setup, setups, stateValues));
    }
    for (int i = 0; i < 5; ++i) {
        presenters.push_back(factory.createHorizontalButtonPresenter(std::make_unique<FakeMomentaryButton>(), setup,
                                                                     setups, stateValues));
    }
    presenters.push_back(factory.createClearButtonPresenter(std::make_unique<FakeMomentaryButton>(), stateValues));

    MessageThreadRelay& relay = factory.getMessageThreadRelay();
    const double tickUs = 16000.0;
    const double idle = microsecondsPerPass([&] { relay.deliverPending(); }, 2000);
    int flip = 0;
    const double changed = microsecondsPerPass(
        [&] {
            ++flip;
            states[flip % 12].set(static_cast<ChannelState>(flip % 3));
            relay.deliverPending();
        },
        2000);
    std::printf("relay pass over %zu presenters, idle:           %8.3f us  (%.6f of a 16 ms tick)\n",
                presenters.size(), idle, idle / tickUs);
    std::printf("relay pass after one channel-state change:    %8.3f us  (%.6f of a 16 ms tick)\n", changed,
                changed / tickUs);
    return 0;
}
