#pragma once

#include "core/EngineManager.h"
#include "core/IServices.h"
#include "core/IValues.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quolt::mirova::core {

// Rebuilds the engine when "setup" or "hpc_model" changes while an engine is loaded. A setup that
// needs more loudspeakers than the input has channels is not built.
//
// Building reads files and allocates. With a scheduler, a change heard on any thread (host
// automation on the audio thread included) is marked with one atomic operation and the scheduler
// is called, which must neither allocate nor wait (it wakes the build thread); runPending(), called
// on that thread, then rebuilds from the choices current at that moment, so several marks coalesce
// into one build. Without a scheduler every change rebuilds at once on the thread that makes it.
class ReloadSynchronizer final : public ISynchronizer {
public:
    ReloadSynchronizer(std::unique_ptr<IChoiceValue<unsigned long>> setupChoice,
                       std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice, IEngineManager& engineManager,
                       IIntValue& inputChannelCount, const std::vector<engine::SpeakerSetup>& setups,
                       const std::vector<std::string>& hpcModelNames, std::function<void()> scheduleBuild = {});
    ~ReloadSynchronizer() override;

    // The build thread only.
    void runPending();
    bool hasPending() const;
    // Forgets the marks; for a build that reads the current choices anyway (a prepare), before it
    // reads them. Any thread.
    void discardPending();

private:
    struct SetupListener : IChoiceValue<unsigned long>::Listener {
        explicit SetupListener(ReloadSynchronizer& owner_) : owner(owner_) {}
        void valueChanged(unsigned long index) override { owner.setupChanged(index); }
        ReloadSynchronizer& owner;
    };
    struct HpcModelListener : IChoiceValue<unsigned long>::Listener {
        explicit HpcModelListener(ReloadSynchronizer& owner_) : owner(owner_) {}
        void valueChanged(unsigned long index) override { owner.hpcModelChanged(index); }
        ReloadSynchronizer& owner;
    };

    static constexpr unsigned setupPending = 1u;
    static constexpr unsigned hpcModelPending = 2u;

    void setupChanged(unsigned long setupIndex);
    void hpcModelChanged(unsigned long modelIndex);
    // Returns whether a rebuild was attempted.
    bool reloadForSetup(unsigned long setupIndex);
    void reloadForHpcModel(unsigned long modelIndex);

    std::unique_ptr<IChoiceValue<unsigned long>> setupChoice;
    std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice;
    IEngineManager& engineManager;
    IIntValue& inputChannelCount;
    const std::vector<engine::SpeakerSetup>& setups;
    const std::vector<std::string>& hpcModelNames;
    const std::function<void()> scheduleBuild;
    std::atomic<unsigned> pending{0};
    SetupListener setupListener{*this};
    HpcModelListener hpcModelListener{*this};
};

// Keeps the processor's setup-valid flag equal to "the input has at least as many channels as the
// selected setup has loudspeakers (LFE included)". The flag is read by the audio thread.
class SpeakerSetupValidationSynchronizer final : public ISynchronizer,
                                                 public IChoiceValue<unsigned long>::Listener,
                                                 public IIntValue::Listener {
public:
    SpeakerSetupValidationSynchronizer(std::unique_ptr<IChoiceValue<unsigned long>> setupChoice,
                                       const std::vector<engine::SpeakerSetup>& setups,
                                       IIntValue& inputChannelCount, std::atomic<bool>& speakerSetupValid);
    ~SpeakerSetupValidationSynchronizer() override;

    void valueChanged(unsigned long setupIndex) override;
    void valueChanged(int channelCount) override;

private:
    // Raises std::out_of_range for a setup index beyond the list.
    void validate();

    std::unique_ptr<IChoiceValue<unsigned long>> setupChoice;
    const std::vector<engine::SpeakerSetup>& setups;
    IIntValue& inputChannelCount;
    std::atomic<bool>& speakerSetupValid;
};

} // namespace quolt::mirova::core
