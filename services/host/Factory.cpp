#include "services/host/Factory.h"

#include "engine/Engine.h"
#include "services/DelayedAction.h"
#include "services/FileOpener.h"
#include "vellserial/HpcCatalogue.h"
#include "vellserial/path/Path.h"

namespace quolt::mirova {

std::unique_ptr<core::IDelayedAction> Factory::createDelayedAction(std::function<void()>&& action,
                                                                   std::chrono::milliseconds delay) const
{
    return std::make_unique<DelayedAction>(std::move(action), delay);
}

std::unique_ptr<engine::IPath> Factory::createPath() const { return std::make_unique<core::Path>(); }

std::unique_ptr<core::IFileOpener> Factory::createFileOpener() const { return std::make_unique<FileOpener>(); }

std::unique_ptr<engine::IEngine> Factory::createEngine(unsigned long blockSize,
                                                       const std::vector<engine::Speaker>& speakers,
                                                       const std::string& hpcModel, double sampleRate) const
{
    const auto path = createPath();
    return engine::createEngine(sampleRate, blockSize, *path, speakers, hpcModel);
}

std::vector<std::string> Factory::createAvailableHpcModels() const
{
    try {
        const auto path = createPath();
        return vellserial::sortByBrand(engine::getAvailableHpcModels(*path));
    } catch (const std::exception&) {
        // A damaged file is treated like a missing one: the plug-in still loads, and building an
        // engine then fails, which the editor reports.
        return {hpcFileMissing};
    }
}

} // namespace quolt::mirova
