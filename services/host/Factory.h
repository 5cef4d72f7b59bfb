#pragma once

#include "core/IFactory.h"

namespace quolt::mirova {

// The processor's factory: the platform-free creations of FactoryBase plus message-thread timers,
// the data directory, the file opener and the render engine.
class Factory final : public core::FactoryBase {
public:
    static constexpr const char* hpcFileMissing = "HPC File Missing";

    std::unique_ptr<core::IDelayedAction> createDelayedAction(std::function<void()>&& action,
                                                              std::chrono::milliseconds delay) const override;
    std::unique_ptr<engine::IPath> createPath() const override;
    std::unique_ptr<core::IFileOpener> createFileOpener() const override;
    std::unique_ptr<engine::IEngine> createEngine(unsigned long blockSize, const std::vector<engine::Speaker>& speakers,
                                                  const std::string& hpcModel, double sampleRate) const override;
    // The headphone models of the HPC file sorted by brand, or the single entry "HPC File Missing"
    // when the file cannot be read.
    std::vector<std::string> createAvailableHpcModels() const override;
};

} // namespace quolt::mirova
