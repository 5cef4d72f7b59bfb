#include "engine/Engine.h"

#include "engine/EngineExceptions.h"
#include "engine/IrPreparer.h"
#include "engine/render/Channels.h"
#include "engine/render/DownMix.h"
#include "engine/render/Gain.h"
#include "engine/render/HpcProcessor.h"
#include "engine/render/Loaders.h"
#include "engine/render/PreparedIr.h"
#include "pexa/ScopedFlushDenormals.h"
#include "vellserial/DataSetLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace quolt::mirova::engine {

namespace {

constexpr float kSilenceDb = -150.0f;
// IRs that head rotations can select are transformed at build time as long as
// their spectra stay within this.
constexpr std::size_t kPreparedBudgetBytes = std::size_t{256} << 20;

std::uint64_t packLevel(float rms, float peak) noexcept
{
    return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(peak)) << 32) | std::bit_cast<std::uint32_t>(rms);
}

Level unpackLevel(std::uint64_t bits) noexcept
{
    return {std::bit_cast<float>(static_cast<std::uint32_t>(bits)), std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32))};
}

unsigned long internalBlockSize(unsigned long hostBlockSize)
{
    if (hostBlockSize >= 2 && (hostBlockSize & (hostBlockSize - 1)) == 0)
        return hostBlockSize;
    return std::bit_ceil(hostBlockSize + 1);
}

}  // namespace

void evaluateDatFileLoadResult(DatFileLoadResult result)
{
    switch (result) {
    case DatFileLoadResult::Ok:
        return;
    case DatFileLoadResult::FileNotFound:
        throw FlatbufferDatFileNotFoundException();
    case DatFileLoadResult::IrNotFound:
        throw FlatbufferDatFileIrNotFoundException();
    case DatFileLoadResult::SampleRateNotFound:
        throw FlatbufferDatFileSampleRateNotFoundException();
    case DatFileLoadResult::FileNotReadable:
    case DatFileLoadResult::UnsupportedFilterType:
    default:
        throw FlatbufferDatFileNotReadableException();
    }
}

namespace {

// Estimated spectra memory of one prepared IR of this capacity (two
// zero-padded complex halves per partition).
std::size_t preparedBytes(std::size_t capacity)
{
    return 16 * capacity;
}

void addDistinct(std::vector<px_loaded_ir>& found, const px_loaded_ir& ir)
{
    if (ir.result != DatFileLoadResult::Ok)
        return;
    if (std::none_of(found.begin(), found.end(), [&](const px_loaded_ir& f) { return f.ir.left == ir.ir.left; }))
        found.push_back(ir);
}

}  // namespace

// Everything the engine owns through the C layer, released in reverse order.
struct Engine::Resources {
    std::vector<float> binauralLeft, binauralRight, downMixLeft, downMixRight;
    px_pbrir_loader* loader = nullptr;
    std::unique_ptr<CircularBufferManager> adapter;
    std::unique_ptr<CrossFader> crossFader;
    std::vector<std::vector<float>> inputCopies;
    std::vector<float*> inputCopyPointers;
    px_channels* bank = nullptr;
    px_down_mix_channels* downMix = nullptr;
    px_shared_hpc* hpc = nullptr;  // held so that rebuilds and other engines find the filter cached
    px_hpc_processor* hpcLeft = nullptr;
    px_hpc_processor* hpcRight = nullptr;
    px_gain* masterGain = nullptr;
    std::vector<px_peak_detector_handle> inputPeaks;
    std::vector<px_rms_detector_handle> inputRms;
    px_peak_detector_handle outputPeaks[2] = {nullptr, nullptr};
    px_rms_detector_handle outputRms[2] = {nullptr, nullptr};
    std::unique_ptr<IrPreparer> preparer;  // reads the loader's IRs: released first

    ~Resources()
    {
        preparer.reset();
        for (auto* p : inputPeaks)
            px_peak_detector_destroy(p);
        for (auto* p : inputRms)
            px_rms_detector_destroy(p);
        for (int c = 0; c < 2; ++c) {
            px_peak_detector_destroy(outputPeaks[c]);
            px_rms_detector_destroy(outputRms[c]);
        }
        px_pbrir_loader_destroy(loader);
        px_shared_hpc_release(hpc);
        px_channels_destroy(bank);
        px_hpc_processor_destroy(hpcLeft);
        px_hpc_processor_destroy(hpcRight);
        px_gain_destroy(masterGain);
        crossFader.reset();
        adapter.reset();
        px_down_mix_channels_destroy(downMix);
    }
};

Engine::Engine(double sampleRate, unsigned long blockSize, const IPath& path, const std::vector<Speaker>& speakers,
               const std::string& hpcModel)
    : sampleRate_(static_cast<int>(sampleRate)),
      blockSize_(internalBlockSize(blockSize)),
      peakHold_(0),
      rmsWindow_(0)
{
    if (speakers.size() < 2)
        throw SpeakerSetupTooSmallException();
    if (!(sampleRate >= 1.0) || blockSize == 0)
        throw std::invalid_argument("Engine needs a positive sample rate and block size");

    // 1. Sizes and paths.
    peakHold_ = px_ms_to_samples(sampleRate_, 3000.0f);
    rmsWindow_ = px_ms_to_samples(sampleRate_, 200.0f);
    hpcPath_ = path.getHpcDatFilePath();
    hrirPath_ = path.getHrirDatFilePath();
    pbrirPath_ = path.getPbrirDatFilePath(sampleRate_);

    // 2. Speakers, stereo pairs, levels.
    speakers_ = speakers;
    handedOver_.assign(speakers_.size(), HandedOver{});
    r_ = std::make_unique<Resources>();
    const std::size_t n = blockSize_;
    const std::size_t count = speakers_.size();
    r_->binauralLeft.assign(n, 0.0f);
    r_->binauralRight.assign(n, 0.0f);
    r_->downMixLeft.assign(n, 0.0f);
    r_->downMixRight.assign(n, 0.0f);
    inputLevels_ = std::make_unique<std::atomic<std::uint64_t>[]>(count);
    for (std::size_t i = 0; i < count; ++i)
        inputLevels_[i].store(packLevel(kSilenceDb, kSilenceDb));
    for (auto& level : outputLevels_)
        level.store(packLevel(kSilenceDb, kSilenceDb));

    // 3. HRIR handle and PBRIR bundle: the process-wide copies, read only when
    //    no engine holds the unchanged files already.
    r_->loader = px_pbrir_loader_create_shared(pbrirPath_.c_str(), hrirPath_.c_str(), sampleRate_);
    if (r_->loader == nullptr)
        throw FlatbufferDatFileNotReadableException();

    // 4. Block adapter, cross-fader, input copies, channel bank, down-mix.
    r_->adapter = std::make_unique<CircularBufferManager>(
        count, n, [this](float** work, std::size_t samples) { processInternal(work, samples); });
    r_->crossFader = std::make_unique<CrossFader>(2, n, 10, sampleRate_);
    r_->inputCopies.assign(count, std::vector<float>(n, 0.0f));
    for (auto& copy : r_->inputCopies)
        r_->inputCopyPointers.push_back(copy.data());
    const auto lfe = std::find_if(speakers_.begin(), speakers_.end(), [](const Speaker& s) { return s.isLfe; });
    r_->bank = lfe != speakers_.end()
                   ? px_channels_create_with_lfe(sampleRate_, n, count, static_cast<int>(lfe - speakers_.begin()))
                   : px_channels_create_without_lfe(sampleRate_, n, count);
    std::vector<PbrirSpeaker> positions;
    for (const auto& s : speakers_)
        positions.push_back({s.azimuth, s.elevation});
    r_->downMix = px_down_mix_channels_create(n, positions.data(), positions.size());
    if (r_->bank == nullptr || r_->downMix == nullptr)
        throw std::bad_alloc();

    // 5. IRs for head rotation (0, 0, 0). The IRs that turning the head can
    //    select are listed here and transformed in the background (started
    //    once the engine is complete), so rotations mostly hand spectra over.
    prepareIrs();
    selectIrs(true);

    // 6. Headphone correction IR of the model.
    r_->hpc =
        px_shared_hpc_acquire(hpcPath_.c_str(), hpcModel.c_str(), FilterType::MinimumPhase, sampleRate_);
    if (r_->hpc == nullptr)
        throw std::runtime_error("Failed to create hpc");
    const HpcIr* hpc = px_shared_hpc_get(r_->hpc);
    evaluateDatFileLoadResult(hpc->result);
    const bool hasIr = hpc->ir != nullptr && hpc->ir->samples != nullptr;

    // 7. HPC processors: filter on, shelves at 0 dB, the model's IR.
    const px_hpc_processor_config config{sampleRate_, n, nullptr, 0};
    r_->hpcLeft = px_hpc_processor_create(&config, 1, {0.0f, 0.0f});
    r_->hpcRight = px_hpc_processor_create(&config, 1, {0.0f, 0.0f});
    if (r_->hpcLeft == nullptr || r_->hpcRight == nullptr)
        throw std::bad_alloc();
    const float* ir = hasIr ? hpc->ir->samples : nullptr;
    const std::size_t irLength = hasIr ? hpc->ir->length : 0;
    px_hpc_processor_model(r_->hpcLeft, ir, irLength);
    px_hpc_processor_model(r_->hpcRight, ir, irLength);

    // 8. Master gain and meters.
    r_->masterGain = px_gain_create(sampleRate_, n, 1.0f);
    if (r_->masterGain == nullptr)
        throw std::bad_alloc();
    for (std::size_t i = 0; i < count; ++i) {
        r_->inputPeaks.push_back(px_peak_detector_create(peakHold_));
        r_->inputRms.push_back(px_rms_detector_create(rmsWindow_));
    }
    for (int c = 0; c < 2; ++c) {
        r_->outputPeaks[c] = px_peak_detector_create(peakHold_);
        r_->outputRms[c] = px_rms_detector_create(rmsWindow_);
    }
    r_->preparer->start();
}

Engine::~Engine() = default;

void Engine::prepareIrs()
{
    std::vector<IrPreparer::Request> requests;
    std::size_t budget = kPreparedBudgetBytes;

    // Direct IRs of every grid point that a turn of the head (yaw, in whole
    // degrees) selects, found through the same rotation as at run time.
    const std::size_t directCapacity = vellserial::directIrCapacity(sampleRate_);
    std::vector<px_loaded_ir> direct;
    for (int yaw = -180; yaw < 180; ++yaw) {
        px_pbrir_loader_set_head_rotation(r_->loader, {static_cast<float>(yaw), 0.0f, 0.0f});
        for (const Speaker& s : speakers_)
            addDistinct(direct, s.isLfe ? px_pbrir_loader_get_lfe_direct(r_->loader)
                                        : px_pbrir_loader_get_direct(r_->loader, {s.azimuth, s.elevation}));
    }
    px_pbrir_loader_set_head_rotation(r_->loader, {0.0f, 0.0f, 0.0f});
    const std::size_t directBytes = direct.size() * 2 * preparedBytes(directCapacity);
    if (directBytes <= budget) {
        for (const auto& ir : direct)
            requests.push_back({ir.ir.left, ir.ir.right, ir.length, static_cast<int>(directCapacity), PX_CHANNELS_DIRECT_CONVOLUTION_MODE});
        budget -= directBytes;
    }

    // Room parts of every loudspeaker and listener orientation.
    const std::size_t roomCapacity = vellserial::roomIrCapacity(sampleRate_);
    std::vector<px_loaded_ir> room;
    for (int key : vellserial::orientationKeys(px_pbrir_loader_room_resolution(r_->loader)))
        for (const Speaker& s : speakers_)
            addDistinct(room, px_pbrir_loader_get_room_for_orientation(r_->loader, {s.azimuth, s.elevation}, s.isLfe, key));
    if (room.size() * 2 * preparedBytes(roomCapacity) <= budget)
        for (const auto& ir : room)
            requests.push_back({ir.ir.left, ir.ir.right, ir.length, static_cast<int>(roomCapacity), PX_CHANNELS_ROOM_CONVOLUTION_MODE});

    r_->preparer =
        std::make_unique<IrPreparer>(static_cast<int>(blockSize_), requests, px_pbrir_loader_data_id(r_->loader));
}

void Engine::startFromHeadRotation(float yaw, float pitch, float roll)
{
    setHeadRotation(yaw, pitch, roll);
    if (rotationPending_)
        rotationPending_ = !selectIrs(true);
}

bool Engine::waitForPreparedIrs(std::chrono::milliseconds timeout) const
{
    return r_->preparer == nullptr || r_->preparer->waitUntilDone(timeout);
}

bool Engine::selectIrs(bool building)
{
    bool complete = true;
    for (std::size_t i = 0; i < speakers_.size(); ++i) {
        const Speaker& s = speakers_[i];
        const px_ir_selection sel = px_pbrir_loader_select(r_->loader, {s.azimuth, s.elevation}, s.isLfe);
        constexpr auto ok = DatFileLoadResult::Ok;
        const auto roomResult = sel.roomPartDelay.result != ok ? sel.roomPartDelay.result : sel.room.result;
        const auto failure = sel.direct.result != ok ? sel.direct.result : roomResult;
        if (failure != ok) {
            if (building)
                evaluateDatFileLoadResult(failure);
            continue;  // keep the previous IRs
        }
        // Handing the same grid point or orientation over again would only
        // cross-fade between identical IRs; skip that work.
        HandedOver& last = handedOver_[i];
        const bool newDirect = sel.direct.ir.left != last.direct;
        const bool newRoom = sel.room.ir.left != last.room;
        // On the audio thread an IR that the preparer is still transforming is
        // waited for (the channel keeps its IRs, ITD and delay until both are
        // ready) rather than transformed here: that is a block's worth of work
        // for each of up to twelve channels, right after a rebuild.
        if (!building && ((newDirect && r_->preparer->isComing(sel.direct.ir.left))
                          || (newRoom && r_->preparer->isComing(sel.room.ir.left)))) {
            complete = false;
            continue;
        }
        if (newDirect) {
            const px_prepared_ir* left = nullptr;
            const px_prepared_ir* right = nullptr;
            if (!r_->preparer->find(sel.direct.ir.left, left, right) ||
                !px_channels_update_direct_prepared_ir(r_->bank, i, left, right))
                px_channels_update_direct_ir(r_->bank, i, sel.direct.ir, sel.direct.length);
            last.direct = sel.direct.ir.left;
        }
        if (newRoom) {
            const px_prepared_ir* left = nullptr;
            const px_prepared_ir* right = nullptr;
            if (!r_->preparer->find(sel.room.ir.left, left, right) ||
                !px_channels_update_room_prepared_ir(r_->bank, i, left, right))
                px_channels_update_room_ir(r_->bank, i, sel.room.ir, sel.room.length);
            last.room = sel.room.ir.left;
        }
        px_channels_channel_set_room_part_delay_in_samples(r_->bank, i, static_cast<float>(sel.roomPartDelay.value));
        px_channels_channel_set_itd_in_samples(r_->bank, i, static_cast<float>(sel.itdSamples));
    }
    return complete;
}

std::vector<Level> Engine::getInputLevels() const
{
    std::vector<Level> levels(speakers_.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = unpackLevel(inputLevels_[i].load(std::memory_order_relaxed));
    return levels;
}

std::vector<Level> Engine::getOutputLevels() const
{
    return {unpackLevel(outputLevels_[0].load(std::memory_order_relaxed)),
            unpackLevel(outputLevels_[1].load(std::memory_order_relaxed))};
}

void Engine::storeLevel(std::atomic<std::uint64_t>& slot, float rms, float peak) noexcept
{
    slot.store(packLevel(px_gain_to_decibel(rms), px_gain_to_decibel(peak)), std::memory_order_relaxed);
}

void Engine::setChannelState(unsigned long channel, ChannelState state) noexcept
{
    const auto s = static_cast<unsigned int>(state);
    if (channel >= speakers_.size() || s > 2)
        return;
    px_channels_channel_set_solo(r_->bank, channel, state == ChannelState::Solo);
    px_channels_channel_set_mute(r_->bank, channel, state == ChannelState::Mute);
}

void Engine::setHpcFilterOn(bool on) noexcept
{
    px_hpc_processor_filter_active(r_->hpcLeft, on);
    px_hpc_processor_filter_active(r_->hpcRight, on);
}

void Engine::setHpcLowshelfGain(float gainDb) noexcept
{
    px_hpc_processor_ls_gain(r_->hpcLeft, gainDb);
    px_hpc_processor_ls_gain(r_->hpcRight, gainDb);
}

void Engine::setHpcHighshelfGain(float gainDb) noexcept
{
    px_hpc_processor_hs_gain(r_->hpcLeft, gainDb);
    px_hpc_processor_hs_gain(r_->hpcRight, gainDb);
}

void Engine::setAmbience(int ambience) noexcept
{
    px_channels_ambience(r_->bank, ambience);
}

void Engine::setItdScaleFactor(int percent) noexcept
{
    px_channels_itd_scale_factor(r_->bank, percent);
}

void Engine::setMasterGain(float gainDb) noexcept
{
    px_gain_gain(r_->masterGain, px_decibel_to_gain(gainDb));
}

void Engine::setHeadRotation(float yaw, float pitch, float roll) noexcept
{
    if (!std::isfinite(yaw) || !std::isfinite(pitch) || !std::isfinite(roll))
        return;  // a damaged tracker message keeps the current rotation
    px_pbrir_loader_set_head_rotation(r_->loader, {yaw, pitch, roll});
    rotationPending_ = true;
}

void Engine::setLfe10DbGainEnabled(bool enabled) noexcept
{
    px_channels_lfe_boosted(r_->bank, enabled);
}

void Engine::setItuDownMixEnabled(bool enabled) noexcept
{
    r_->crossFader->fade(enabled);
}

void Engine::process(float** channels, unsigned long numSamples, bool bypass) noexcept
{
    pexa::ScopedFlushDenormals flush;
    if (rotationPending_) {
        try {
            // Stays pending while a selected IR is still being prepared.
            rotationPending_ = !selectIrs(false);
        } catch (...) {
            // Lookups report failures as results; nothing may leave the audio thread.
            rotationPending_ = false;
        }
    }
    r_->adapter->process(channels, numSamples, bypass);
}

void Engine::processInternal(float** work, std::size_t n) noexcept
{
    Resources& r = *r_;
    const std::size_t count = speakers_.size();

    for (std::size_t i = 0; i < count; ++i) {
        px_peak_detector_process(r.inputPeaks[i], work[i], n);
        px_rms_detector_process(r.inputRms[i], work[i], n);
        storeLevel(inputLevels_[i], px_rms_detector_get_rms(r.inputRms[i]), px_peak_detector_get_peak(r.inputPeaks[i]));
        std::memcpy(r.inputCopyPointers[i], work[i], n * sizeof(float));
    }

    px_down_mix_channels_process(r.downMix, r.inputCopyPointers.data(), {r.downMixLeft.data(), r.downMixRight.data()}, n);
    px_channels_process(r.bank, r.inputCopyPointers.data(), {r.binauralLeft.data(), r.binauralRight.data()}, n);
    px_hpc_processor_process(r.hpcLeft, r.binauralLeft.data(), n);
    px_hpc_processor_process(r.hpcRight, r.binauralRight.data(), n);

    const float* binaural[2] = {r.binauralLeft.data(), r.binauralRight.data()};
    const float* downMix[2] = {r.downMixLeft.data(), r.downMixRight.data()};
    r.crossFader->process(binaural, downMix, work, n);

    px_gain_process(r.masterGain, work, 2, n);
    for (int c = 0; c < 2; ++c) {
        px_peak_detector_process(r.outputPeaks[c], work[c], n);
        px_rms_detector_process(r.outputRms[c], work[c], n);
        storeLevel(outputLevels_[c], px_rms_detector_get_rms(r.outputRms[c]), px_peak_detector_get_peak(r.outputPeaks[c]));
    }
}

std::unique_ptr<IEngine> createEngine(double sampleRate, unsigned long blockSize, const IPath& path,
                                      const std::vector<Speaker>& speakers, const std::string& hpcModel)
{
    return std::make_unique<Engine>(sampleRate, blockSize, path, speakers, hpcModel);
}

unsigned long internalBlockSize(unsigned long hostBlockSize, unsigned long maxBlockSize)
{
    unsigned long limit = latencyChoices[0];
    for (const unsigned long choice : latencyChoices) {
        if (choice <= maxBlockSize)
            limit = choice;
    }
    return std::min(internalBlockSize(hostBlockSize), limit);
}

unsigned long getLatencySamples(unsigned long hostBlockSize)
{
    return internalBlockSize(hostBlockSize);
}

std::vector<std::string> getAvailableHpcModels(const IPath& path)
{
    const std::string file = path.getHpcDatFilePath();
    auto* bundle = px_available_hpc_bundle_create(file.c_str());
    if (bundle == nullptr)
        throw FlatbufferDatFileNotReadableException();
    std::vector<std::string> names;
    const DatFileLoadResult result = bundle->result;
    if (result == DatFileLoadResult::Ok) {
        try {
            for (std::uint64_t i = 0; i < bundle->count; ++i)
                names.emplace_back(bundle->names[i] != nullptr && bundle->names[i]->data != nullptr
                                       ? bundle->names[i]->data
                                       : "");
        } catch (...) {
            px_available_hpc_bundle_destroy(bundle);
            throw;
        }
    }
    px_available_hpc_bundle_destroy(bundle);
    evaluateDatFileLoadResult(result);
    return names;
}

}  // namespace quolt::mirova::engine
