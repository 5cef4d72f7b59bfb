#pragma once

// veska-render as a function, so tests run it in-process: checks everything that can be
// checked before rendering, renders into a temporary file beside OUT and renames it only
// when the whole render succeeded. On failure nothing at OUT changes.

#include "tools/veska-render/Options.h"

#include <atomic>
#include <iosfwd>

namespace quolt::mirova::offline {

// Silence rendered and dropped before the input: longer than the 200 ms ramps that carry
// the initial master gain, ambience and solo/mute values, so the file starts settled.
inline constexpr double preRollSeconds = 0.25;

enum ExitCode : int { Success = 0, Failure = 1, BadUsage = 2, Interrupted = 130 };

struct CommandContext {
    std::ostream& out;                          // summary, --json, --list-headphones
    std::ostream& err;                          // errors and warnings
    bool progressOnTerminal = false;            // stderr is a terminal
    const std::atomic<bool>* cancel = nullptr;  // set by SIGINT/SIGTERM
};

int runRenderCommand(const RenderOptions& options, const CommandContext& context);

}  // namespace quolt::mirova::offline
