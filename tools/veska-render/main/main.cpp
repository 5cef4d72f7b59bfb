#include "tools/veska-render/Options.h"
#include "tools/veska-render/RenderCommand.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace {

std::atomic<bool> cancelRequested{false};

extern "C" void requestCancel(int)
{
    cancelRequested.store(true);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace quolt::mirova::offline;
    RenderOptions options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageException& e) {
        std::cerr << "veska-render: " << e.what() << "\n(veska-render --help lists the options)\n";
        return BadUsage;
    }
    if (options.help) {
        std::cout << usageText();
        return Success;
    }
    // Interrupting a render removes its temporary file instead of leaving half a file behind.
    std::signal(SIGINT, requestCancel);
    std::signal(SIGTERM, requestCancel);
    const CommandContext context{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, &cancelRequested};
    return runRenderCommand(options, context);
}
