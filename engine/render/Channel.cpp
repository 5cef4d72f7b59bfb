/*
 * Builds the two channel kinds of the channel bank and a uniform record that drives either one.
 * Each channel owns a pre-processor and four paths (direct and room for each ear), plus buffers of
 * blockSize floats. process() runs the input through the pre-processor and the paths and writes
 * each ear's direct plus room sum. feeds() stops after the pre-processor and writes its signals
 * into buffers the caller supplies. The LFE channel first applies a fixed gain, a ramped boost and
 * a low-pass, then gives one mono signal to all four paths. px_base_channel holds a void pointer
 * and a table of Ops trampolines, so callers create, drive and destroy either kind through one set
 * of functions.
 */
#include "engine/render/Channel.h"

#include <algorithm>
#include <new>

using quolt::mirova::render::allocateFloats;
using quolt::mirova::render::freeFloats;

namespace {

constexpr float kLfeGain = 1.77828f;   // +5 dB, always applied
constexpr float kLfeBoost = 3.16228f;  // a further +10 dB when boosted

// Second-order low-pass, f0 1 kHz, Q 2 at 48 kHz; used at every sample rate.
const px_biquad_coefficients kLfeLowPass = makeBiquadCoefficients(0.0041424f, 0.00828479f, 0.0041424f,
                                                                  -1.92023f, 0.936799f);

// Convolving paths, or (convolved false) paths that only delay and shape for a bank.
template <typename Paths>
bool createPaths(Paths* c, int sampleRate, size_t blockSize, bool convolved)
{
    // The two choices are made together, so a channel's direct and room paths are either both
    // convolving or both unconvolved. The unconvolved variants back the feeding constructors.
    const auto direct = convolved ? px_direct_create : px_direct_create_unconvolved;
    const auto room = convolved ? px_room_create : px_room_create_unconvolved;
    c->directLeft = direct(sampleRate, blockSize);
    c->directRight = direct(sampleRate, blockSize);
    c->roomLeft = room(sampleRate, blockSize);
    c->roomRight = room(sampleRate, blockSize);
    // Each output buffer holds blockSize floats, which limits the count that renderPaths may later
    // be given.
    c->directLeftOutput = allocateFloats(blockSize);
    c->directRightOutput = allocateFloats(blockSize);
    c->roomLeftOutput = allocateFloats(blockSize);
    c->roomRightOutput = allocateFloats(blockSize);
    // Success covers only the four path processors. On false the callers destroy the whole
    // channel, which releases whatever was already created.
    return c->directLeft && c->directRight && c->roomLeft && c->roomRight;
}

template <typename Paths>
void destroyPaths(Paths* c)
{
    // This also runs on partly built channels from the create error path, where members not yet
    // created are still null from value-initialisation.
    px_direct_destroy(c->directLeft);
    px_direct_destroy(c->directRight);
    px_room_destroy(c->roomLeft);
    px_room_destroy(c->roomRight);
    freeFloats(c->directLeftOutput);
    freeFloats(c->directRightOutput);
    freeFloats(c->roomLeftOutput);
    freeFloats(c->roomRightOutput);
}

// Runs the four paths from their inputs and writes direct + room per ear.
template <typename Paths>
void renderPaths(Paths* c, const float* directLeftIn, const float* directRightIn, float* roomLeftIn,
                 float* roomRightIn, px_stereo output, size_t count) noexcept
{
    // Each path writes into the channel's own output buffer, so output can be any caller buffers
    // of at least count floats.
    px_direct_process(c->directLeft, directLeftIn, c->directLeftOutput, count);
    px_direct_process(c->directRight, directRightIn, c->directRightOutput, count);
    px_room_process(c->roomLeft, roomLeftIn, c->roomLeftOutput, count);
    px_room_process(c->roomRight, roomRightIn, c->roomRightOutput, count);
    // Output is assigned, not accumulated, so whatever the caller's output buffers held before is
    // overwritten.
    for (size_t i = 0; i < count; ++i) {
        output.left[i] = c->directLeftOutput[i] + c->roomLeftOutput[i];
        output.right[i] = c->directRightOutput[i] + c->roomRightOutput[i];
    }
}

template <typename Paths>
void updateDirect(Paths* c, px_ir_pair ir, size_t length) noexcept
{
    // The pair is split by ear: ir.left goes to the left path and ir.right to the right path, both
    // with the same length.
    px_direct_update_ir(c->directLeft, ir.left, length);
    px_direct_update_ir(c->directRight, ir.right, length);
}

template <typename Paths>
void updateRoom(Paths* c, px_ir_pair ir, size_t length) noexcept
{
    px_room_update_ir(c->roomLeft, ir.left, length);
    px_room_update_ir(c->roomRight, ir.right, length);
}

template <typename Paths>
bool updateDirectPrepared(Paths* c, const px_prepared_ir* left, const px_prepared_ir* right) noexcept
{
    // A null on either side refuses before any path is touched, so neither ear's IR changes.
    if (left == nullptr || right == nullptr)
        return false;
    // The && stops at the first refusal: the right path is offered its IR only after the left path
    // has accepted its own.
    return px_direct_update_prepared_ir(c->directLeft, left) && px_direct_update_prepared_ir(c->directRight, right);
}

template <typename Paths>
bool updateRoomPrepared(Paths* c, const px_prepared_ir* left, const px_prepared_ir* right) noexcept
{
    if (left == nullptr || right == nullptr)
        return false;
    return px_room_update_prepared_ir(c->roomLeft, left) && px_room_update_prepared_ir(c->roomRight, right);
}

template <typename Paths>
void setAmbience(Paths* c, float ambience) noexcept
{
    // One ambience value goes to all four paths, direct as well as room.
    px_direct_ambience(c->directLeft, ambience);
    px_direct_ambience(c->directRight, ambience);
    px_room_ambience(c->roomLeft, ambience);
    px_room_ambience(c->roomRight, ambience);
}

template <typename Paths>
void setRoomPartDelay(Paths* c, float delaySamples) noexcept
{
    // Only the room paths take the room-part delay; the direct paths are not changed.
    px_room_room_part_delay_in_samples(c->roomLeft, delaySamples);
    px_room_room_part_delay_in_samples(c->roomRight, delaySamples);
}

}  // namespace

extern "C" {

// ---- full-range channel ---------------------------------------------------

namespace {

// Shared by the convolving and feeding constructors; convolved picks the path variant.
px_full_range_channel* createFullRange(int sampleRate, size_t blockSize, bool convolved)
{
    // nothrow new with {} value-initialises every pointer to null. That lets
    // px_full_range_channel_destroy run on a channel at any stage of construction.
    auto* c = new (std::nothrow) px_full_range_channel{};
    if (c == nullptr)
        return nullptr;
    try {
        c->blockSize = blockSize;
        c->preProcessor = px_channel_pre_processor_create(sampleRate, blockSize);
        // The path result is held until the buffers are allocated, so one check below covers every
        // failed processor.
        const bool paths = createPaths(c, sampleRate, blockSize, convolved);
        c->directLeftInput = allocateFloats(blockSize);
        c->directRightInput = allocateFloats(blockSize);
        c->roomInput = allocateFloats(blockSize);
        c->roomLeftInput = allocateFloats(blockSize);
        c->roomRightInput = allocateFloats(blockSize);
        // A failed processor is turned into bad_alloc so it shares the catch path with any
        // exception thrown by the allocations.
        if (!paths || !c->preProcessor)
            throw std::bad_alloc();
    } catch (...) {
        // Destroy releases whatever was made before the failure, so callers only ever receive a
        // complete channel or null.
        px_full_range_channel_destroy(c);
        return nullptr;
    }
    return c;
}

}  // namespace

px_full_range_channel* px_full_range_channel_create(int sampleRate, size_t blockSize)
{
    return createFullRange(sampleRate, blockSize, true);
}

px_full_range_channel* px_full_range_channel_create_feeding(int sampleRate, size_t blockSize)
{
    return createFullRange(sampleRate, blockSize, false);
}

void px_full_range_channel_destroy(px_full_range_channel* c)
{
    if (c == nullptr)
        return;
    px_channel_pre_processor_destroy(c->preProcessor);
    destroyPaths(c);
    freeFloats(c->directLeftInput);
    freeFloats(c->directRightInput);
    freeFloats(c->roomInput);
    freeFloats(c->roomLeftInput);
    freeFloats(c->roomRightInput);
    delete c;
}

void px_full_range_channel_process(px_full_range_channel* c, float* input, px_stereo output, size_t count) noexcept
{
    // The pre-processor splits input into the two direct inputs and one mono room signal; input
    // itself may be changed in place.
    px_channel_pre_processor_process(c->preProcessor, input, c->directLeftInput, c->directRightInput, c->roomInput,
                                     count);
    // Each room path gets its own copy of the shared room signal, so the left and right room paths
    // never share an input buffer.
    std::copy_n(c->roomInput, count, c->roomLeftInput);
    std::copy_n(c->roomInput, count, c->roomRightInput);
    renderPaths(c, c->directLeftInput, c->directRightInput, c->roomLeftInput, c->roomRightInput, output, count);
}

void px_full_range_channel_feeds(px_full_range_channel* c, float* input, px_channel_feeds feeds, size_t count) noexcept
{
    // Unlike process, this writes straight into the caller's feed buffers, each of which must hold
    // count floats.
    px_channel_pre_processor_process(c->preProcessor, input, feeds.directLeft, feeds.directRight, feeds.room, count);
    // Both room paths delay alike: one delay serves the room input of either ear.
    px_room_delay_input(c->roomLeft, feeds.room, count);
}

void px_full_range_channel_enabled(px_full_range_channel* c, bool enabled) noexcept
{
    // Enable, ITD and ITD scale reach only the pre-processor; the paths are not told.
    px_channel_pre_processor_enabled(c->preProcessor, enabled);
}

void px_full_range_channel_itd_in_samples(px_full_range_channel* c, float itdSamples) noexcept
{
    px_channel_pre_processor_itd_in_samples(c->preProcessor, itdSamples);
}

void px_full_range_channel_itd_scale_factor(px_full_range_channel* c, float percent) noexcept
{
    px_channel_pre_processor_itd_scale_factor(c->preProcessor, percent);
}

void px_full_range_channel_update_direct_ir(px_full_range_channel* c, px_ir_pair ir, size_t length) noexcept
{
    updateDirect(c, ir, length);
}

void px_full_range_channel_update_room_ir(px_full_range_channel* c, px_ir_pair ir, size_t length) noexcept
{
    updateRoom(c, ir, length);
}

bool px_full_range_channel_update_direct_prepared_ir(px_full_range_channel* c, const px_prepared_ir* left,
                                                 const px_prepared_ir* right) noexcept
{
    return updateDirectPrepared(c, left, right);
}

bool px_full_range_channel_update_room_prepared_ir(px_full_range_channel* c, const px_prepared_ir* left,
                                               const px_prepared_ir* right) noexcept
{
    return updateRoomPrepared(c, left, right);
}

void px_full_range_channel_ambience(px_full_range_channel* c, float ambience) noexcept
{
    setAmbience(c, ambience);
}

void px_full_range_channel_room_part_delay_in_samples(px_full_range_channel* c, float delaySamples) noexcept
{
    setRoomPartDelay(c, delaySamples);
}

// Full-range channels ignore the boost. The empty body gives Ops<px_full_range_channel>::boosted
// something to forward to.
void px_full_range_channel_boosted(px_full_range_channel*, bool) noexcept {}

// ---- LFE channel ----------------------------------------------------------

namespace {

// Follows the same pattern as createFullRange: a value-initialised struct, one combined check, and
// destroy on any failure.
px_lfe_channel* createLfe(int sampleRate, size_t blockSize, bool convolved)
{
    auto* c = new (std::nothrow) px_lfe_channel{};
    if (c == nullptr)
        return nullptr;
    try {
        c->blockSize = blockSize;
        // The boost ramp starts at 1.0, so a new LFE channel plays unboosted until
        // px_lfe_channel_boosted(c, true) is called.
        c->boostRamp = px_ramp_generator_create(10, sampleRate, 1.0f);
        c->boostBuffer = allocateFloats(blockSize);
        c->preProcessor = px_channel_pre_processor_create(sampleRate, blockSize);
        c->lfeLowPass = px_biquad_processor_create(kLfeLowPass);
        const bool paths = createPaths(c, sampleRate, blockSize, convolved);
        // Three pre-processor outputs are allocated even though lfeMono uses only the room one,
        // because the pre-processor call writes all three.
        for (auto& b : c->preOutputs)
            b = allocateFloats(blockSize);
        // Four copies give each path its own input buffer in process().
        for (auto& b : c->lowPassCopies)
            b = allocateFloats(blockSize);
        if (!paths || !c->boostRamp || !c->preProcessor || !c->lfeLowPass)
            throw std::bad_alloc();
    } catch (...) {
        px_lfe_channel_destroy(c);
        return nullptr;
    }
    return c;
}

}  // namespace

px_lfe_channel* px_lfe_channel_create(int sampleRate, size_t blockSize)
{
    return createLfe(sampleRate, blockSize, true);
}

px_lfe_channel* px_lfe_channel_create_feeding(int sampleRate, size_t blockSize)
{
    return createLfe(sampleRate, blockSize, false);
}

void px_lfe_channel_destroy(px_lfe_channel* c)
{
    if (c == nullptr)
        return;
    px_ramp_generator_destroy(c->boostRamp);
    freeFloats(c->boostBuffer);
    px_channel_pre_processor_destroy(c->preProcessor);
    px_biquad_processor_destroy(c->lfeLowPass);
    destroyPaths(c);
    for (auto* b : c->preOutputs)
        freeFloats(b);
    for (auto* b : c->lowPassCopies)
        freeFloats(b);
    delete c;
}

namespace {

// The LFE's level and low-pass: the mono signal all four paths take.
const float* lfeMono(px_lfe_channel* c, float* input, size_t count) noexcept
{
    // Both gains scale the caller's buffer in place. For example, a sample of 0.1 becomes
    // 0.177828; once the ramp has settled at the boost value it becomes 0.177828 × 3.16228 ≈
    // 0.562, and unboosted the ramp leaves it at 0.177828.
    for (size_t i = 0; i < count; ++i)
        input[i] *= kLfeGain;
    // Per-sample ramp values let a change of boost glide over the ramp's time instead of jumping
    // at a block edge.
    px_ramp_generator_process(c->boostRamp, c->boostBuffer, count);
    px_multiply_buffer(input, c->boostBuffer, input, count);
    px_channel_pre_processor_process(c->preProcessor, input, c->preOutputs[0], c->preOutputs[1], c->preOutputs[2],
                                     count);
    // Only the room output is taken; the two direct outputs are computed but not used.
    float* mono = c->preOutputs[2];
    // The signal is filtered in place in preOutputs[2], so the returned pointer holds this block
    // only until the next lfeMono call overwrites it.
    px_biquad_processor_process(c->lfeLowPass, mono, count);
    return mono;
}

}  // namespace

void px_lfe_channel_process(px_lfe_channel* c, float* input, px_stereo output, size_t count) noexcept
{
    const float* mono = lfeMono(c, input, count);
    // Each path gets its own copy of the same mono signal, in the order renderPaths expects:
    // direct left, direct right, room left, room right.
    for (float* copy : c->lowPassCopies)
        std::copy_n(mono, count, copy);
    renderPaths(c, c->lowPassCopies[0], c->lowPassCopies[1], c->lowPassCopies[2], c->lowPassCopies[3], output,
                count);
}

void px_lfe_channel_feeds(px_lfe_channel* c, float* input, px_channel_feeds feeds, size_t count) noexcept
{
    const float* mono = lfeMono(c, input, count);
    // All three feeds get the same filtered mono signal. feeds.room is then delayed through the
    // left room path, as for full-range channels.
    for (float* copy : {feeds.directLeft, feeds.directRight, feeds.room})
        std::copy_n(mono, count, copy);
    px_room_delay_input(c->roomLeft, feeds.room, count);
}

void px_lfe_channel_enabled(px_lfe_channel* c, bool enabled) noexcept
{
    px_channel_pre_processor_enabled(c->preProcessor, enabled);
}

void px_lfe_channel_itd_in_samples(px_lfe_channel* c, float itdSamples) noexcept
{
    px_channel_pre_processor_itd_in_samples(c->preProcessor, itdSamples);
}

void px_lfe_channel_itd_scale_factor(px_lfe_channel* c, float percent) noexcept
{
    px_channel_pre_processor_itd_scale_factor(c->preProcessor, percent);
}

void px_lfe_channel_update_direct_ir(px_lfe_channel* c, px_ir_pair ir, size_t length) noexcept
{
    updateDirect(c, ir, length);
}

void px_lfe_channel_update_room_ir(px_lfe_channel* c, px_ir_pair ir, size_t length) noexcept
{
    updateRoom(c, ir, length);
}

bool px_lfe_channel_update_direct_prepared_ir(px_lfe_channel* c, const px_prepared_ir* left,
                                                 const px_prepared_ir* right) noexcept
{
    return updateDirectPrepared(c, left, right);
}

bool px_lfe_channel_update_room_prepared_ir(px_lfe_channel* c, const px_prepared_ir* left,
                                               const px_prepared_ir* right) noexcept
{
    return updateRoomPrepared(c, left, right);
}

void px_lfe_channel_ambience(px_lfe_channel* c, float ambience) noexcept
{
    setAmbience(c, ambience);
}

void px_lfe_channel_room_part_delay_in_samples(px_lfe_channel* c, float delaySamples) noexcept
{
    setRoomPartDelay(c, delaySamples);
}

void px_lfe_channel_boosted(px_lfe_channel* c, bool boosted) noexcept
{
    // Only the ramp's destination changes here: 1.0 for off and kLfeBoost for on. lfeMono moves
    // the gain toward it over the following blocks.
    px_ramp_generator_set_destination_value(c->boostRamp, boosted ? kLfeBoost : 1.0f);
}

}  // extern "C"

// ---- uniform channel record -----------------------------------------------

namespace {

// Ops<T> holds static trampolines that cast the record's void pointer back to T and forward to
// that kind's C function. Only the two specialisations below exist, so any other T fails to
// compile.
template <typename T>
struct Ops;

template <>
struct Ops<px_full_range_channel> {
    static px_full_range_channel* self(void* p) { return static_cast<px_full_range_channel*>(p); }
    static void process(void* p, float* in, px_stereo out, size_t n) noexcept { px_full_range_channel_process(self(p), in, out, n); }
    static void feeds(void* p, float* in, px_channel_feeds f, size_t n) noexcept { px_full_range_channel_feeds(self(p), in, f, n); }
    static void enabled(void* p, bool f) noexcept { px_full_range_channel_enabled(self(p), f); }
    static void itd(void* p, float x) noexcept { px_full_range_channel_itd_in_samples(self(p), x); }
    static void scale(void* p, float x) noexcept { px_full_range_channel_itd_scale_factor(self(p), x); }
    static void direct(void* p, px_ir_pair ir, size_t n) noexcept { px_full_range_channel_update_direct_ir(self(p), ir, n); }
    static void room(void* p, px_ir_pair ir, size_t n) noexcept { px_full_range_channel_update_room_ir(self(p), ir, n); }
    // prepared forwards to the room prepared-IR update and directPrepared to the direct one;
    // makeBaseChannel must place each in the matching slot.
    static bool prepared(void* p, const px_prepared_ir* l, const px_prepared_ir* r) noexcept { return px_full_range_channel_update_room_prepared_ir(self(p), l, r); }
    static bool directPrepared(void* p, const px_prepared_ir* l, const px_prepared_ir* r) noexcept { return px_full_range_channel_update_direct_prepared_ir(self(p), l, r); }
    static void ambience(void* p, float a) noexcept { px_full_range_channel_ambience(self(p), a); }
    static void delay(void* p, float x) noexcept { px_full_range_channel_room_part_delay_in_samples(self(p), x); }
    static void boosted(void* p, bool f) noexcept { px_full_range_channel_boosted(self(p), f); }
    static void destroy(void* p) { px_full_range_channel_destroy(self(p)); }
    // convolved selects between the convolving and the feeding constructor.
    static void* create(int rate, size_t n, bool convolved) { return convolved ? px_full_range_channel_create(rate, n) : px_full_range_channel_create_feeding(rate, n); }
};

template <>
struct Ops<px_lfe_channel> {
    static px_lfe_channel* self(void* p) { return static_cast<px_lfe_channel*>(p); }
    static void process(void* p, float* in, px_stereo out, size_t n) noexcept { px_lfe_channel_process(self(p), in, out, n); }
    static void feeds(void* p, float* in, px_channel_feeds f, size_t n) noexcept { px_lfe_channel_feeds(self(p), in, f, n); }
    static void enabled(void* p, bool f) noexcept { px_lfe_channel_enabled(self(p), f); }
    static void itd(void* p, float x) noexcept { px_lfe_channel_itd_in_samples(self(p), x); }
    static void scale(void* p, float x) noexcept { px_lfe_channel_itd_scale_factor(self(p), x); }
    static void direct(void* p, px_ir_pair ir, size_t n) noexcept { px_lfe_channel_update_direct_ir(self(p), ir, n); }
    static void room(void* p, px_ir_pair ir, size_t n) noexcept { px_lfe_channel_update_room_ir(self(p), ir, n); }
    static bool prepared(void* p, const px_prepared_ir* l, const px_prepared_ir* r) noexcept { return px_lfe_channel_update_room_prepared_ir(self(p), l, r); }
    static bool directPrepared(void* p, const px_prepared_ir* l, const px_prepared_ir* r) noexcept { return px_lfe_channel_update_direct_prepared_ir(self(p), l, r); }
    static void ambience(void* p, float a) noexcept { px_lfe_channel_ambience(self(p), a); }
    static void delay(void* p, float x) noexcept { px_lfe_channel_room_part_delay_in_samples(self(p), x); }
    static void boosted(void* p, bool f) noexcept { px_lfe_channel_boosted(self(p), f); }
    static void destroy(void* p) { px_lfe_channel_destroy(self(p)); }
    static void* create(int rate, size_t n, bool convolved) { return convolved ? px_lfe_channel_create(rate, n) : px_lfe_channel_create_feeding(rate, n); }
};

// Creates the concrete channel first, then wraps it with this kind's trampolines.
template <typename T>
px_base_channel* makeBaseChannel(int sampleRate, size_t blockSize, int32_t isLfe, bool convolved)
{
    void* channel = Ops<T>::create(sampleRate, blockSize, convolved);
    if (channel == nullptr)
        return nullptr;
    // Aggregate initialisation is positional, so this list must follow px_base_channel's field
    // order exactly, with the direct prepared-IR slot before the room IR slot. Swapping two
    // entries of the same type would compile and silently route IRs to the wrong paths.
    auto* base = new (std::nothrow) px_base_channel{channel, isLfe, &Ops<T>::process, &Ops<T>::feeds, &Ops<T>::enabled,
                                                    &Ops<T>::itd, &Ops<T>::scale, &Ops<T>::direct, &Ops<T>::directPrepared,
                                                    &Ops<T>::room, &Ops<T>::prepared, &Ops<T>::ambience, &Ops<T>::delay,
                                                    &Ops<T>::boosted, &Ops<T>::destroy};
    // If the record cannot be allocated, the channel is destroyed, so a null return never leaves
    // the concrete channel behind.
    if (base == nullptr)
        Ops<T>::destroy(channel);
    return base;
}

px_base_channel* createBaseChannel(int sampleRate, size_t blockSize, int kind, bool convolved)
{
    // kind is stored as isLfe: 0 for full-range and 1 for LFE. Any other value returns null
    // without allocating anything.
    switch (kind) {
    case 0:
        return makeBaseChannel<px_full_range_channel>(sampleRate, blockSize, 0, convolved);
    case 1:
        return makeBaseChannel<px_lfe_channel>(sampleRate, blockSize, 1, convolved);
    default:
        return nullptr;
    }
}

}  // namespace

extern "C" {

px_base_channel* px_base_channel_create(int sampleRate, size_t blockSize, int kind)
{
    return createBaseChannel(sampleRate, blockSize, kind, true);
}

px_base_channel* px_base_channel_create_feeding(int sampleRate, size_t blockSize, int kind)
{
    return createBaseChannel(sampleRate, blockSize, kind, false);
}

void px_base_channel_destroy(px_base_channel* c)
{
    if (c == nullptr)
        return;
    // The record's own destroy pointer frees the concrete channel with its kind's destroy before
    // the record itself is deleted.
    c->destroy(c->channel);
    delete c;
}

void px_base_channel_process(px_base_channel* c, float* input, px_stereo output, size_t count) noexcept
{
    // The forwarding functions below dereference c with no null check, so c must be a live record
    // from px_base_channel_create or px_base_channel_create_feeding.
    c->process(c->channel, input, output, count);
}

void px_base_channel_feeds(px_base_channel* c, float* input, px_channel_feeds feeds, size_t count) noexcept
{
    c->feeds(c->channel, input, feeds, count);
}

void px_base_channel_enabled(px_base_channel* c, bool enabled) noexcept
{
    c->enabled(c->channel, enabled);
}

void px_base_channel_itd_in_samples(px_base_channel* c, float itdSamples) noexcept
{
    c->itdInSamples(c->channel, itdSamples);
}

void px_base_channel_itd_scale_factor(px_base_channel* c, float percent) noexcept
{
    c->itdScaleFactor(c->channel, percent);
}

void px_base_channel_update_direct_ir(px_base_channel* c, px_ir_pair ir, size_t length) noexcept
{
    c->updateDirectIr(c->channel, ir, length);
}

void px_base_channel_update_room_ir(px_base_channel* c, px_ir_pair ir, size_t length) noexcept
{
    c->updateRoomIr(c->channel, ir, length);
}

bool px_base_channel_update_direct_prepared_ir(px_base_channel* c, const px_prepared_ir* left,
                                               const px_prepared_ir* right) noexcept
{
    // Returns whatever the kind's prepared-IR update returns: false when either IR pointer is null
    // or a path refuses its IR.
    return c->updateDirectPreparedIr(c->channel, left, right);
}

bool px_base_channel_update_room_prepared_ir(px_base_channel* c, const px_prepared_ir* left,
                                             const px_prepared_ir* right) noexcept
{
    return c->updateRoomPreparedIr(c->channel, left, right);
}

void px_base_channel_ambience(px_base_channel* c, float ambience) noexcept
{
    c->ambience(c->channel, ambience);
}

void px_base_channel_room_part_delay_in_samples(px_base_channel* c, float delaySamples) noexcept
{
    c->roomPartDelayInSamples(c->channel, delaySamples);
}

void px_base_channel_boosted(px_base_channel* c, bool boosted) noexcept
{
    // For a full-range channel this reaches the empty boosted function and has no effect.
    c->boosted(c->channel, boosted);
}

}  // extern "C"
