#pragma once

#include "core/IFactory.h"
#include "core/IOscReceiver.h"
#include "core/Values.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quolt::mirova::core::test {

// A delayed action fired by hand, standing in for the message-thread timer.
class ManualDelayedAction final : public IDelayedAction {
public:
    ManualDelayedAction(std::function<void()> action_, std::chrono::milliseconds delay_)
        : action(std::move(action_)), delay(delay_)
    {
    }
    void run() override { running = true; }
    bool isRunning() const override { return running; }
    void cancel() override { running = false; }
    void fire()
    {
        if (running) {
            running = false;
            action();
        }
    }

    std::function<void()> action;
    std::chrono::milliseconds delay;
    bool running = false;
};

// A receiver whose binding succeeds or fails as the test says.
class FakeOscReceiver final : public IOscReceiver {
public:
    bool connect() override
    {
        ++connects;
        return bindable;
    }
    void setPort(unsigned long p) override { port = p; }
    unsigned long getPort() const override { return port; }

    unsigned long port = 7001;
    bool bindable = true;
    int connects = 0;
};

// Records the paths it is asked to open.
class RecordingFileOpener final : public IFileOpener {
public:
    explicit RecordingFileOpener(std::vector<std::string>& opened_) : opened(opened_) {}
    void open(const std::string& path) const override { opened.push_back(path); }

    std::vector<std::string>& opened;
};

// Records what reaches it; process writes the number of applied calls into channel 0.
class RecordingEngine final : public engine::IEngine {
public:
    struct Call {
        std::string what;
        float a = 0;
        float b = 0;
        float c = 0;
    };

    explicit RecordingEngine(std::size_t speakers_, std::atomic<std::thread::id>* destroyedOn_ = nullptr)
        : speakers(speakers_), destroyedOn(destroyedOn_)
    {
    }
    ~RecordingEngine() override
    {
        if (destroyedOn != nullptr) {
            destroyedOn->store(std::this_thread::get_id());
        }
    }
    std::vector<engine::Level> getInputLevels() const override { return std::vector<engine::Level>(speakers); }
    std::vector<engine::Level> getOutputLevels() const override { return std::vector<engine::Level>(2); }
    void setChannelState(unsigned long channel, engine::ChannelState state) noexcept override
    {
        record("channel", float(channel), float(state));
    }
    void setHpcFilterOn(bool on) noexcept override { record("hpcFilter", on); }
    void setHpcLowshelfGain(float g) noexcept override { record("hpcLs", g); }
    void setHpcHighshelfGain(float g) noexcept override { record("hpcHs", g); }
    void setAmbience(int a) noexcept override { record("ambience", float(a)); }
    void setItdScaleFactor(int p) noexcept override { record("itd", float(p)); }
    void setMasterGain(float g) noexcept override { record("masterGain", g); }
    void setHeadRotation(float y, float p, float r) noexcept override { record("rotation", y, p, r); }
    void startFromHeadRotation(float y, float p, float r) override { record("startRotation", y, p, r); }
    void setLfe10DbGainEnabled(bool e) noexcept override { record("lfe", e); }
    void setItuDownMixEnabled(bool e) noexcept override { record("downMix", e); }
    void process(float** channels, unsigned long numSamples, bool bypass) noexcept override
    {
        processed.fetch_add(1);
        for (unsigned long i = 0; i < numSamples; ++i) {
            channels[0][i] = bypass ? -1.0f : static_cast<float>(applied);
        }
    }

    // Preallocated so that recording on the audio thread allocates nothing.
    void reserve(std::size_t n) { calls.reserve(n); }
    void record(const char* what, float a = 0, float b = 0, float c = 0) noexcept
    {
        ++applied;
        if (calls.size() < calls.capacity()) {
            calls.push_back({what, a, b, c});
        }
    }
    std::vector<Call> named(const std::string& what) const
    {
        std::vector<Call> result;
        for (const auto& call : calls) {
            if (call.what == what) {
                result.push_back(call);
            }
        }
        return result;
    }

    std::size_t speakers;
    std::atomic<std::thread::id>* destroyedOn;
    std::vector<Call> calls;
    std::size_t applied = 0;
    std::atomic<int> processed{0};
};

// Plain values, hand-fired timers and recording engines.
class TestFactory : public FactoryBase {
public:
    std::unique_ptr<IDelayedAction> createDelayedAction(std::function<void()>&& action,
                                                        std::chrono::milliseconds delay) const override
    {
        auto timer = std::make_unique<ManualDelayedAction>(std::move(action), delay);
        timers.push_back(timer.get());
        return timer;
    }
    std::unique_ptr<engine::IPath> createPath() const override { return nullptr; }
    std::unique_ptr<engine::IEngine> createEngine(unsigned long blockSize, const std::vector<engine::Speaker>& speakers,
                                                  const std::string& hpcModel, double sampleRate) const override
    {
        ++enginesRequested;
        if (beforeBuild) {
            beforeBuild();
        }
        if (failBuilds || hpcModel == "missing") {
            throw std::runtime_error("Flatbuffer .dat file not found");
        }
        auto engine = std::make_unique<RecordingEngine>(speakers.size(), &lastDestroyedOn);
        engine->reserve(64);
        lastEngine = engine.get();
        lastModel = hpcModel;
        lastSampleRate = sampleRate;
        lastBlockSize = blockSize;
        return engine;
    }
    std::vector<std::string> createAvailableHpcModels() const override { return {"Model A", "Model B"}; }
    std::unique_ptr<IFileOpener> createFileOpener() const override
    {
        return std::make_unique<RecordingFileOpener>(openedFiles);
    }

    mutable std::vector<ManualDelayedAction*> timers;
    mutable RecordingEngine* lastEngine = nullptr;
    mutable std::string lastModel;
    mutable double lastSampleRate = 0;
    mutable unsigned long lastBlockSize = 0;
    mutable int enginesRequested = 0;
    // The thread on which an engine was last destroyed.
    mutable std::atomic<std::thread::id> lastDestroyedOn;
    mutable std::vector<std::string> openedFiles;
    bool failBuilds = false;
    // Runs at the start of every build, on the building thread (a test can hold a build there).
    std::function<void()> beforeBuild;
};

} // namespace quolt::mirova::core::test
