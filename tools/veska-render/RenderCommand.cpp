#include "tools/veska-render/RenderCommand.h"

#include "engine/Engine.h"
#include "engine/setups/SpeakerSetups.h"
#include "engine/params/ParameterSpecSet.h"
#include "tools/veska-render/AudioFile.h"
#include "tools/veska-render/DataSet.h"
#include "tools/veska-render/EngineRenderer.h"
#include "tools/veska-render/HeadTrack.h"
#include "tools/veska-render/Report.h"
#include "tools/veska-render/SetupChoice.h"
#include "vellserial/HpcCatalogue.h"
#include "vellserial/path/Path.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <ostream>

namespace quolt::mirova::offline {

namespace fs = std::filesystem;

namespace {

// Any failure the user can act on; the message is printed as it is.
class CommandException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<SetupSummary> summarize(const std::vector<engine::SpeakerSetup>& setups)
{
    std::vector<SetupSummary> summaries;
    for (const auto& setup : setups) {
        SetupSummary summary{setup.name, {}};
        for (const auto& speaker : setup.speakers)
            summary.labels.push_back(speaker.label);
        summaries.push_back(std::move(summary));
    }
    return summaries;
}

// The headphone models in the order of the plug-in's choice list.
std::vector<std::string> headphoneModels(const core::Path& path)
{
    try {
        return vellserial::sortByBrand(engine::getAvailableHpcModels(path));
    } catch (const std::exception& e) {
        throw CommandException("cannot read the headphone catalogue " + path.getHpcDatFilePath() + ": " + e.what());
    }
}

void checkOutputPath(const RenderOptions& options)
{
    const fs::path out(options.outputPath);
    std::error_code error;
    checkOutputType(options.outputPath, options.floatOutput ? SampleFormat::Float32 : SampleFormat::Pcm24);
    if (fs::is_directory(out, error))
        throw CommandException("cannot write " + options.outputPath + ": it is a directory");
    if (fs::exists(out, error) && !options.force)
        throw CommandException(options.outputPath + " exists; add --force to overwrite it");
    const fs::path directory = out.has_parent_path() ? out.parent_path() : fs::path(".");
    if (!fs::is_directory(directory, error))
        throw CommandException("cannot write " + options.outputPath + ": no directory " + directory.string());
    if (::access(directory.c_str(), W_OK) != 0)
        throw CommandException("cannot write " + options.outputPath + ": directory " + directory.string() +
                               " is not writable");
}

fs::path temporaryPathFor(const std::string& outputPath)
{
    const fs::path out(outputPath);
    std::string name = ".";
    name += out.filename().string();
    name += ".partial-";
    name += std::to_string(::getpid());
    return out.parent_path() / name;
}

// Removes the temporary file unless the render reached the rename.
struct TemporaryFile {
    fs::path path;
    bool keep = false;
    ~TemporaryFile()
    {
        std::error_code ignored;
        if (!keep)
            fs::remove(path, ignored);
    }
};

int listHeadphones(const RenderOptions& options, const CommandContext& context)
{
    const core::Path path = options.dataDir ? core::Path(*options.dataDir) : core::Path();
    std::error_code error;
    if (!fs::is_regular_file(path.getHpcDatFilePath(), error))
        throw CommandException("no headphone catalogue at " + path.getHpcDatFilePath() +
                               ": build the default data set with `veska-data build`, or point --data at one");
    for (const auto& model : headphoneModels(path))
        context.out << model << "\n";
    return Success;
}

int render(const RenderOptions& options, const CommandContext& context)
{
    checkOutputPath(options);

    AudioFileReader reader(options.inputPath);
    const AudioFileInfo& input = reader.info();

    const std::vector<engine::SpeakerSetup> setups = loadSpeakerSetups(options.channelOrder);
    const std::vector<SetupSummary> summaries = summarize(setups);
    const SetupChoice choice = chooseSetup(summaries, options.setup, input.channels, options.inputPath);
    for (const auto& warning : choice.warnings)
        context.err << "veska-render: warning: " << warning << "\n";
    const engine::SpeakerSetup& setup = setups[choice.index];
    const std::vector<unsigned long> solo = resolveChannels(summaries[choice.index], options.solo, "--solo");
    const std::vector<unsigned long> mute = resolveChannels(summaries[choice.index], options.mute, "--mute");

    std::optional<HeadTrack> headTrack;
    if (options.headTrackPath)
        headTrack = HeadTrack::fromCsvFile(*options.headTrackPath, options.headTrackFormat);

    const core::Path path = options.dataDir ? core::Path(*options.dataDir) : core::Path();
    requireDataSet(path.getDirectory(), input.sampleRate, options.dataDir.has_value());
    const std::vector<std::string> models = headphoneModels(path);
    const std::string model = chooseHeadphone(models, options.headphone);
    const auto modelIndex = static_cast<unsigned long>(std::find(models.begin(), models.end(), model) - models.begin());

    const ParameterSpecSet specs(makeSetupDisplayNames(setups), models);
    // Checked before the engine is built: a contradiction should not cost a data-set load.
    try {
        parameterChoices(options, choice.index, modelIndex, solo, mute);
    } catch (const std::invalid_argument& e) {
        throw CommandException(e.what());
    }

    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<engine::IEngine> engine;
    try {
        engine = engine::createEngine(input.sampleRate, options.blockSize, path, setup.speakers, model);
        // Offline, every rotation takes effect at its block: the engine waits for no IR while it renders.
        engine->waitForPreparedIrs(std::chrono::hours(1));
    } catch (const std::exception& e) {
        throw CommandException("cannot build the renderer from the data set in " + path.getDirectory() + ": " +
                               e.what());
    }
    EngineRenderer renderer(std::move(engine), specs);
    queueRenderOptions(renderer, specs, options, choice.index, modelIndex, solo, mute);

    const SampleFormat format = options.floatOutput ? SampleFormat::Float32 : SampleFormat::Pcm24;
    TemporaryFile temporary{temporaryPathFor(options.outputPath)};
    AudioFileWriter writer(temporary.path.string(), options.outputPath, input.sampleRate, 2, format);

    RenderLoopConfig config;
    config.sampleRate = input.sampleRate;
    config.blockSize = options.blockSize;
    config.latencySamples = engine::getLatencySamples(options.blockSize);
    config.engineChannels = static_cast<int>(setup.speakers.size());
    config.sourceChannels = input.channels;
    config.preRollSeconds = preRollSeconds;
    config.tailSeconds = options.tailSeconds;
    config.headTrack = headTrack ? &*headTrack : nullptr;

    const auto renderStarted = std::chrono::steady_clock::now();
    ProgressBar progress(stderr, input.frames, input.sampleRate,
                         context.progressOnTerminal && !options.quiet && !options.json);
    const RenderStats stats = runRenderLoop(
        config, renderer, [&](float* const* channels, long long frames) { return reader.read(channels, frames); },
        [&](const float* const* stereo, long long frames) { writer.write(stereo, frames); },
        [&](long long frames) { progress.update(frames); }, context.cancel);
    progress.finish();
    writer.close();
    if (reader.nonFiniteSamples() > 0)
        context.err << "veska-render: warning: " << options.inputPath << " holds " << reader.nonFiniteSamples()
                    << " samples that are not numbers (NaN or infinity); they were rendered as silence\n";
    const auto renderEnded = std::chrono::steady_clock::now();

    std::error_code error;
    fs::rename(temporary.path, options.outputPath, error);
    if (error)
        throw CommandException("cannot write " + options.outputPath + ": " + error.message());
    temporary.keep = true;

    RenderSummary summary;
    summary.inputPath = options.inputPath;
    summary.outputPath = options.outputPath;
    summary.setup = displayName(setup.name);
    summary.headphone = model;
    summary.sampleRate = input.sampleRate;
    summary.inputChannels = input.channels;
    summary.inputFrames = stats.inputFrames;
    summary.tailFrames = stats.tailFrames;
    summary.sampleFormat = options.floatOutput ? "32-bit float" : "24-bit";
    const double frames = static_cast<double>(std::max(stats.outputFrames, 1LL));
    EarSummary* ears[2] = {&summary.left, &summary.right};
    for (int ear = 0; ear < 2; ++ear) {
        ears[ear]->peakDbfs = toDbfs(stats.ears[ear].peak);
        ears[ear]->rmsDbfs = toDbfs(std::sqrt(stats.ears[ear].sumSquares / frames));
    }
    summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    summary.renderSeconds = std::chrono::duration<double>(renderEnded - renderStarted).count();

    const float peak = std::max(stats.ears[0].peak, stats.ears[1].peak);
    if (!options.floatOutput && peak > 1.0f)
        context.err << "veska-render: warning: the rendering peaks at " << std::fixed << std::setprecision(1)
                    << *toDbfs(peak) << " dBFS and was clipped; lower --master-gain or use --float\n";
    context.out << (options.json ? formatSummaryJson(summary) : formatSummaryLine(summary)) << std::endl;
    return Success;
}

}  // namespace

int runRenderCommand(const RenderOptions& options, const CommandContext& context)
{
    try {
        return options.listHeadphones ? listHeadphones(options, context) : render(options, context);
    } catch (const RenderCancelledException&) {
        context.err << "veska-render: interrupted; " << options.outputPath << " was not written\n";
        return Interrupted;
    } catch (const std::exception& e) {
        context.err << "veska-render: " << e.what() << "\n";
        return Failure;
    }
}

}  // namespace quolt::mirova::offline
