#pragma once

// What veska-render tells its user: a progress bar while rendering and one summary at the end.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace quolt::mirova::offline {

struct EarSummary {
    std::optional<double> peakDbfs;  // unset for digital silence
    std::optional<double> rmsDbfs;
};

struct RenderSummary {
    std::string inputPath;
    std::string outputPath;
    std::string setup;        // display name, e.g. "7.1.4"
    std::string headphone;
    int sampleRate = 0;
    int inputChannels = 0;
    long long inputFrames = 0;
    long long tailFrames = 0;
    EarSummary left;
    EarSummary right;
    double seconds = 0.0;        // wall-clock time, engine build included
    double renderSeconds = 0.0;  // wall-clock time of the render loop alone
    std::string sampleFormat; // "24-bit" or "32-bit float"

    double durationSeconds() const;         // input length
    double tailSeconds() const;
    double outputSeconds() const;           // input plus tail
    double realtimeFactor() const;          // audio seconds rendered per render-loop second
};

// Linear amplitude to dBFS; silence gives an unset value.
std::optional<double> toDbfs(double amplitude);

std::string formatSummaryLine(const RenderSummary& summary);
std::string formatSummaryJson(const RenderSummary& summary);

// A one-line bar on a terminal, redrawn at most ten times a second and erased at the end.
// Does nothing when disabled (not a terminal, --quiet, --json).
class ProgressBar {
public:
    ProgressBar(std::FILE* stream, long long totalFrames, int sampleRate, bool enabled);
    ~ProgressBar();
    void update(long long frames);
    void finish();

private:
    std::FILE* stream_;
    long long total_;
    int sampleRate_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace quolt::mirova::offline
