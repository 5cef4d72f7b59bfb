#pragma once

#include "core/EngineManager.h"
#include "core/IServices.h"
#include "core/IValues.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quolt::mirova::core {

// Rebuilds the engine when "setup" or "hpc_model" changes while an engine is loaded. A setup that
// needs more loudspeakers than the input has channels is not built.
//
// Building reads files and allocates, so it runs only on the build thread (the platform's message
// thread). A change heard on any other thread (host automation on the audio thread) is marked with
// one atomic operation and nothing else; runPending(), called on the build thread, then rebuilds
// from the choices current at that moment, so several marks coalesce into one build. A default
// (empty) build thread id rebuilds on whichever thread makes the change.
class ReloadSynchronizer final : public ISynchronizer {
public:
    ReloadSynchronizer(std::unique_ptr<IChoiceValue<unsigned long>> setupChoice,
                       std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice, IEngineManager& engineManager,
                       IIntValue& inputChannelCount, const std::vector<engine::SpeakerSetup>& setups,
                       const std::vector<std::string>& hpcModelNames, std::thread::id buildThread = {});
    ~ReloadSynchronizer() override;

    // Build thread only.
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

    bool mayBuildHere() const;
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
    const std::thread::id buildThread;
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
