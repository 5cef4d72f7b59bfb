// Cost of carrying parameter messages to the engine, against the single-producer ring that a
// one-thread design would use, measured in the same run. Prints nanoseconds per message and ratios.

#include "core/EngineHandler.h"
#include "core/Values.h"
#include "core/tests/TestFactory.h"
#include "engine/params/ParameterIdHash.h"
#include "engine/params/ParameterSpecSet.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <chrono>
#include <cstdio>
#include <map>

using namespace quolt::mirova;
using namespace quolt::mirova::core;

namespace {

// Applies nothing, so the figures show the carrying, not an engine.
struct NullEngine final : engine::IEngine {
    std::vector<engine::Level> getInputLevels() const override { return {}; }
    std::vector<engine::Level> getOutputLevels() const override { return {}; }
    void setChannelState(unsigned long, engine::ChannelState) noexcept override {}
    void setHpcFilterOn(bool) noexcept override {}
    void setHpcLowshelfGain(float) noexcept override {}
    void setHpcHighshelfGain(float) noexcept override {}
    void setAmbience(int) noexcept override {}
    void setItdScaleFactor(int) noexcept override {}
    void setMasterGain(float) noexcept override {}
    void setHeadRotation(float, float, float) noexcept override {}
    void setLfe10DbGainEnabled(bool) noexcept override {}
    void setItuDownMixEnabled(bool) noexcept override {}
    void process(float**, unsigned long, bool) noexcept override {}
};

struct NullEngineFactory : test::TestFactory {
    std::unique_ptr<engine::IEngine> createEngine(unsigned long, const std::vector<engine::Speaker>&,
                                                  const std::string&, double) const override
    {
        return std::make_unique<NullEngine>();
    }
};

struct MapState : IState {
    void addListener(const std::string&, Listener*) override {}
    void removeListener(const std::string&, Listener*) override {}
    float getValue(const std::string&) override { return 0.0f; }
};

template <typename Body>
double nanosecondsPerMessage(Body&& body, int rounds, int messagesPerRound)
{
    body(); // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        body();
    }
    const auto elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return elapsed / (static_cast<double>(rounds) * messagesPerRound);
}

} // namespace

int main()
{
    constexpr int batch = 1000;
    constexpr int rounds = 2000;
    const unsigned long gainHash = hashParameterId("master_gain");

    boost::lockfree::spsc_queue<Message> reference(1024);
    volatile float sink = 0.0f;
    const double spsc = nanosecondsPerMessage(
        [&] {
            for (int i = 0; i < batch; ++i) {
                reference.push(Message{gainHash, float(i)});
            }
            Message m;
            while (reference.pop(m)) {
                sink = sink + m.value;
            }
        },
        rounds, batch);

    boost::lockfree::queue<Message, boost::lockfree::capacity<1024>> multiProducer;
    const double mpmc = nanosecondsPerMessage(
        [&] {
            for (int i = 0; i < batch; ++i) {
                multiProducer.bounded_push(Message{gainHash, float(i)});
            }
            Message m;
            while (multiProducer.pop(m)) {
                sink = sink + m.value;
            }
        },
        rounds, batch);

    NullEngineFactory factory;
    ParameterSpecSet specs{{"Stereo", "5.1", "7.1.4"}, {"Model"}};
    YprValue headRotation;
    IntValue itd{100};
    BoolValue lfe{false};
    MapState state;
    auto handler = factory.createEngineHandler(48000.0, 64, state, specs, {}, headRotation, itd, lfe, "Model");
    float* noChannels[1] = {nullptr};
    handler->process(noChannels, 0, false);

    const double handlerCost = nanosecondsPerMessage(
        [&] {
            for (int i = 0; i < batch; ++i) {
                handler->update(gainHash, float(i));
            }
            handler->process(noChannels, 0, false);
        },
        rounds, batch);

    const double lastSpec = nanosecondsPerMessage(
        [&] {
            const unsigned long bypassHash = hashParameterId("bypass_downmix");
            for (int i = 0; i < batch; ++i) {
                handler->update(bypassHash, float(i % 2));
            }
            handler->process(noChannels, 0, false);
        },
        rounds, batch);

    std::printf("single-producer ring push+pop (reference): %7.2f ns/message\n", spsc);
    std::printf("multi-producer ring push+pop:              %7.2f ns/message  (%.2fx reference)\n", mpmc,
                mpmc / spsc);
    std::printf("engine handler update+apply, master_gain:  %7.2f ns/message  (%.2fx reference)\n", handlerCost,
                handlerCost / spsc);
    std::printf("engine handler update+apply, last spec:    %7.2f ns/message  (%.2fx reference)\n", lastSpec,
                lastSpec / spsc);
    return 0;
}
