#include "pexa/convolution/NonUniformConvolver.h"

#include <algorithm>
#include <cstring>

#include "pexa/fft/ComplexMath.h"

namespace quolt::pexa::convolution {
namespace {

int phasesFor(bool large)
{
    return large ? 32 : 8;
}

// M = 2 * P = 2 * phases * B.
std::size_t fftSizeFor(int blockSize, bool large)
{
    return 2 * static_cast<std::size_t>(phasesFor(large)) * static_cast<std::size_t>(blockSize);
}

// Bin of the M-point spectrum held by one radix-4 quarter r at index k of a stage of the given
// size: 4k + r, with the fourth quarter shifted by one (its conjugate twiddle), see Decimator.h.
std::size_t stageBin(std::size_t r, std::size_t k, std::size_t size)
{
    return r < 3 ? (4 * k + r) % size : (4 * k + size - 1) % size;
}

} // namespace

std::vector<SegmentMirror> segmentMirrors(bool large, std::size_t segmentSize)
{
    const std::size_t segments = large ? 16 : 4;
    const std::size_t m = segments * segmentSize;
    // Bin held by position j of segment g: one stage (4 segments), or a second stage within each
    // quarter (segment 4 r1 + r2) before the sub-FFTs.
    const auto binAt = [&](std::size_t g, std::size_t j) {
        return large ? stageBin(g / 4, stageBin(g % 4, j, m / 4), m) : stageBin(g, j, m);
    };
    std::vector<std::size_t> positionOf(m);
    for (std::size_t g = 0; g < segments; ++g)
        for (std::size_t j = 0; j < segmentSize; ++j)
            positionOf[binAt(g, j)] = g * segmentSize + j;
    std::vector<SegmentMirror> result(segments);
    for (std::size_t g = 0; g < segments; ++g) {
        // Every segment mirrors onto one segment, index j onto -j mod S or onto S - 1 - j.
        const std::size_t first = positionOf[(m - binAt(g, 0)) % m];
        result[g].partner = first / segmentSize;
        result[g].reversed = first % segmentSize == segmentSize - 1 && segmentSize > 1;
    }
    return result;
}

// Transformer --------------------------------------------------------------------------------------

NonUniformSplitRadixTransformer::NonUniformSplitRadixTransformer(int blockSize, int coupledCount, bool large,
                                                                 const fft::IDecimatorFactory& decimatorFactory)
    : phases_(phasesFor(large)), blockSize_(blockSize), partitionSize_(phases_ * blockSize),
      fftSize_(2 * partitionSize_), coupledCount_(std::max(1, coupledCount)), large_(large), filling_(fftSize_),
      previous_(fftSize_), firstStage_(decimatorFactory.createDecimator(fftSize_, phases_ / 2)),
      secondStage_(large ? decimatorFactory.createDecimator(fftSize_ / 4, 1) : nullptr),
      subFft_(fftSize_, phases_ / 2)
{
    const auto mirrors = segmentMirrors(large, static_cast<std::size_t>(fftSize_ / (phases_ / 2)));
    for (std::size_t g = 0; g < mirrors.size(); ++g)
        if (mirrors[g].partner < g)
            unusedSegments_ |= 1u << g;
}

std::pair<int, const fft::ComplexBuffer*> NonUniformSplitRadixTransformer::process(Channel input)
{
    if (callCounter_ == 0) {
        phase_ = (phase_ + 1) % phases_;
        if (phase_ == 0)
            filling_.swap(previous_);
        const std::size_t b = static_cast<std::size_t>(blockSize_);
        const std::size_t at = static_cast<std::size_t>(phase_) * b;
        const std::size_t n = std::min(input.size(), b);
        std::memcpy(filling_.real() + at, input.data(), n * sizeof(float));
        std::memset(filling_.real() + at + n, 0, (b - n) * sizeof(float));
        std::memset(filling_.imag() + at, 0, b * sizeof(float));
        filling_.clear(b, static_cast<std::size_t>(partitionSize_) + at);
        const int half = phases_ / 2;
        if (phase_ >= half)
            firstStage_->realForwardRadix4(filling_, static_cast<std::size_t>(phase_ - half));
        if (large_ && phase_ % (phases_ / 4) == 0)
            secondStage_->forwardRadix4(previous_, static_cast<std::size_t>(phase_ / 2));
        // A real signal's spectrum in a segment that mirrors an earlier one is never read by the
        // convolvers, so it is not transformed.
        if (phase_ % 2 == 0 && (unusedSegments_ & (1u << (phase_ / 2))) == 0)
            subFft_.process(previous_, static_cast<std::size_t>(phase_ / 2));
    }
    callCounter_ = (callCounter_ + 1) % coupledCount_;
    return {phase_, &previous_};
}

// Convolver ----------------------------------------------------------------------------------------

NonUniformConvolver::NonUniformConvolver(int firSize, std::shared_ptr<INonUniformTransformer> transformer,
                                         int blockSize, bool large, const fft::IDecimatorFactory& decimatorFactory,
                                         std::shared_ptr<SpectrumHistory> history, int coupledCount)
    : transformer_(std::move(transformer)), blockSize_(blockSize), large_(large), phases_(phasesFor(large)),
      parts_(phases_ / 2), partitionSize_(phases_ * blockSize), fftSize_(2 * partitionSize_),
      allocatedPartitions_(calculateNumPartitions(partitionSize_, firSize)),
      outputScale_(static_cast<float>(parts_) / static_cast<float>(fftSize_)),
      staging_(static_cast<std::size_t>(partitionSize_) * allocatedPartitions_),
      chunkBins_(static_cast<std::size_t>(partitionSize_ / parts_)),
      irSpectra_(static_cast<std::size_t>(allocatedPartitions_), static_cast<std::size_t>(phases_), chunkBins_),
      irView_(irSpectra_.view()), transformed_(fftSize_),
      accumulator_(fftSize_), previousAccumulator_(fftSize_), tail_(partitionSize_),
      firstStage_(decimatorFactory.createDecimator(fftSize_, parts_)),
      secondStage_(large ? decimatorFactory.createDecimator(fftSize_ / 4, 1) : nullptr),
      partitionTransform_(blockSize, large, decimatorFactory), subInverse_(fftSize_, parts_), irTerms_(allocatedPartitions_),
      inputTerms_(allocatedPartitions_), mirrors_(segmentMirrors(large, static_cast<std::size_t>(fftSize_ / parts_)))
{
    // The M bins in one chunk per phase: chunk c is what phase c (or, for the single bin at q,
    // phase 1) multiplies.
    const std::size_t slots = static_cast<std::size_t>(allocatedPartitions_);
    const std::size_t chunks = static_cast<std::size_t>(phases_);
    if (history && history->hasShape(slots, chunks, chunkBins_))
        history_ = std::move(history);
    else
        history_ = std::make_shared<SpectrumHistory>(slots, chunks, chunkBins_, coupledCount);
}

NonUniformPartitionTransform::NonUniformPartitionTransform(int blockSize, bool large,
                                                           const fft::IDecimatorFactory& decimatorFactory)
    : large_(large), firstStage_(decimatorFactory.createDecimator(fftSizeFor(blockSize, large), phasesFor(large) / 2)),
      secondStage_(large ? decimatorFactory.createDecimator(fftSizeFor(blockSize, large) / 4, 1) : nullptr),
      subForward_(fftSizeFor(blockSize, large), phasesFor(large) / 2)
{}

void NonUniformPartitionTransform::transform(fft::ComplexBuffer& spectrum) const
{
    fft::fullRealForwardRadix4(*firstStage_, spectrum);
    if (large_)
        for (std::size_t quarter = 0; quarter < 4; ++quarter)
            secondStage_->forwardRadix4(spectrum, 4 * quarter);
    subForward_.process(spectrum);
}

void NonUniformConvolver::setIr(Channel ir, int offset)
{
    silentCycles_ = 0;
    const long long available = static_cast<long long>(ir.size()) - offset;
    if (offset < 0 || available <= 0 || allocatedPartitions_ == 0) {
        activePartitions_ = 0;
        return;
    }
    const std::size_t p = static_cast<std::size_t>(partitionSize_);
    const int length = static_cast<int>(std::min<long long>(available, static_cast<long long>(staging_.size())));
    const int active = std::min(allocatedPartitions_, calculateNumPartitions(partitionSize_, length));
    std::fill(staging_.begin(), staging_.end(), 0.0f);
    transformer_->reset();
    std::memcpy(staging_.data(), ir.data() + offset, static_cast<std::size_t>(length) * sizeof(float));
    for (int i = 0; i < active; ++i) {
        transformed_.clear();
        std::memcpy(transformed_.real(), staging_.data() + i * p, p * sizeof(float));
        partitionTransform_.transform(transformed_);
        irSpectra_.store(static_cast<std::size_t>(i), transformed_, 0, static_cast<std::size_t>(phases_));
    }
    irView_ = irSpectra_.view();
    activePartitions_ = active;
}

void NonUniformConvolver::useIrSpectra(ChunkedView spectra)
{
    silentCycles_ = 0;
    if (spectra.chunkBins != chunkBins_) {
        activePartitions_ = 0;
        return;
    }
    irView_ = spectra;
    activePartitions_ = std::clamp(static_cast<int>(spectra.items), 0, allocatedPartitions_);
}

void NonUniformConvolver::reserveSources(std::size_t count)
{
    inputTerms_.resize(count * static_cast<std::size_t>(allocatedPartitions_));
    irTerms_.resize(inputTerms_.size());
}

void NonUniformConvolver::accumulate(std::size_t chunk, std::size_t count)
{
    std::size_t terms = 0;
    for (std::size_t k = 0; k < sourceCount_; ++k) {
        const NonUniformConvolver& source = *sources_[k];
        source.history_->newest(chunk, source.activePartitions_, inputTerms_.data() + terms);
        for (int i = 0; i < source.activePartitions_; ++i, ++terms)
            irTerms_[terms] = source.irView_.at(chunk, static_cast<std::size_t>(i));
    }
    const std::size_t offset = chunk * chunkBins_;
    const fft::SplitComplex target{accumulator_.real() + offset, accumulator_.imag() + offset};
    fft::multiplyTerms(target, inputTerms_.data(), irTerms_.data(), terms, count, 0);
}

// to[k] = conj(from[last - k]) for k in [begin, end), last >= end - 1 (a reversed run, which the
// compiler vectorises).
void NonUniformConvolver::mirrorConjugate(std::size_t to, std::size_t from, std::size_t begin, std::size_t end,
                                          std::size_t last)
{
    float* re = accumulator_.real();
    float* im = accumulator_.imag();
    const float* sourceRe = re + from + last;
    const float* sourceIm = im + from + last;
    for (std::size_t k = begin; k < end; ++k) {
        re[to + k] = *(sourceRe - k);
        im[to + k] = -*(sourceIm - k);
    }
}

void NonUniformConvolver::conjugateSegment(std::size_t from, std::size_t to, std::size_t count)
{
    std::memcpy(accumulator_.real() + to, accumulator_.real() + from, count * sizeof(float));
    const float* source = accumulator_.imag() + from;
    float* destination = accumulator_.imag() + to;
    for (std::size_t k = 0; k < count; ++k)
        destination[k] = -source[k];
}

void NonUniformConvolver::convolve(int phase)
{
    const std::size_t q = chunkBins_;
    const std::size_t s = 2 * q;
    if (large_) {
        convolveLarge(phase);
        return;
    }
    // One decimation stage: segment s holds the bins 4k + s of the M-point spectrum (segment 3
    // shifted by one). Input and IR are real, so the product is Hermitian: segments 0 and 2
    // mirror onto themselves and only half of their bins is accumulated; segment 3 is the
    // conjugate mirror of segment 1, so after the inverse sub-FFTs it is the complex conjugate
    // of segment 1 in the time domain (filled at phase 7 without any accumulation). Each
    // segment is still complete before its inverse sub-FFT (odd phase 2s + 1).
    switch (phase) {
    case 0: accumulate(0, q); break;
    case 1:
        accumulate(1, 1);
        mirrorConjugate(0, 0, q + 1, s, s);
        break;
    case 2: accumulate(2, q); break;
    case 3: accumulate(3, q); break;
    case 4: accumulate(4, q); break;
    case 5: mirrorConjugate(2 * s, 2 * s, q, s, s - 1); break;
    default: break; // segment 3 follows from segment 1 at phase 7
    }
}

// Two decimation stages, the same symmetry: a segment that mirrors onto itself is accumulated
// over half its bins and completed from them; of two segments that mirror onto each other the
// earlier one is accumulated and, once complete (its odd phase), written conjugated and mirrored
// into the later one, whose inverse sub-FFT then runs at its own phase as before.
void NonUniformConvolver::convolveLarge(int phase)
{
    const std::size_t q = chunkBins_;
    const std::size_t s = 2 * q;
    const std::size_t segment = static_cast<std::size_t>(phase / 2);
    const SegmentMirror mirror = mirrors_[segment];
    const bool odd = phase % 2 != 0;
    const std::size_t at = segment * s;
    if (mirror.partner < segment)
        return;
    if (mirror.partner > segment) {
        accumulate(static_cast<std::size_t>(phase), q);
        if (odd) {
            const std::size_t to = mirror.partner * s;
            if (mirror.reversed) {
                mirrorConjugate(to, at, 0, s, s - 1);
            } else {
                // Index 0 mirrors onto itself, k onto s - k.
                mirrorConjugate(to, at, 0, 1, 0);
                mirrorConjugate(to, at, 1, s, s);
            }
        }
        return;
    }
    if (!odd) {
        accumulate(static_cast<std::size_t>(phase), q);
    } else if (mirror.reversed) {
        mirrorConjugate(at, at, q, s, s - 1);
    } else {
        accumulate(static_cast<std::size_t>(phase), 1);
        mirrorConjugate(at, at, q + 1, s, s);
    }
}

void NonUniformConvolver::applyOutput(Channel output, int phase)
{
    const std::size_t b = static_cast<std::size_t>(blockSize_);
    const std::size_t at = static_cast<std::size_t>(phase) * b;
    const float* current = previousAccumulator_.real() + at;
    const float* next = previousAccumulator_.real() + partitionSize_ + at;
    float* tail = tail_.data() + at;
    float* out = output.data();
    const std::size_t n = std::min(output.size(), b);
    for (std::size_t i = 0; i < n; ++i)
        out[i] += (current[i] + tail[i]) * outputScale_;
    std::memcpy(tail, next, b * sizeof(float));
}

int NonUniformConvolver::advanceInput(Channel input)
{
    const auto [phase, spectrum] = transformer_->process(input);
    if (allocatedPartitions_ == 0)
        return phase;
    // The block's first caller of a shared history moves it on and stores the input's segment.
    // The delay line is kept even without an IR, so that one set later meets it.
    if (!history_->claim())
        return phase;
    if (phase == 0)
        history_->advance();
    const std::size_t segment = static_cast<std::size_t>(phase / 2);
    if (phase % 2 == 0 && mirrors_[segment].partner >= segment)
        history_->spectra().store(static_cast<std::size_t>(history_->newest()), *spectrum, 2 * segment, 2);
    return phase;
}

void NonUniformConvolver::process(Channel input, Channel output)
{
    const int phase = advanceInput(input);
    const NonUniformConvolver* self = this;
    sources_ = &self;
    sourceCount_ = 1;
    convolveInto(phase, output);
}

void NonUniformConvolver::processSum(int phase, const NonUniformConvolver* const* sources, std::size_t count,
                                     Channel output)
{
    sources_ = sources;
    sourceCount_ = std::min(count, inputTerms_.size() / std::max<std::size_t>(1, allocatedPartitions_));
    convolveInto(phase, output);
}

void NonUniformConvolver::convolveInto(int phase, Channel output)
{
    if (allocatedPartitions_ == 0)
        return;
    bool silent = true;
    for (std::size_t k = 0; k < sourceCount_; ++k)
        silent = silent && sources_[k]->activePartitions_ == 0;
    if (!silent)
        silentCycles_ = 0;
    if (phase == 0) {
        accumulator_.swap(previousAccumulator_);
        if (silent && silentCycles_ < kCyclesUntilSilent)
            ++silentCycles_;
    }
    // Without partitions every accumulator and the overlap tail are zero from the third cycle
    // on: the inverse transforms would only turn zeros into zeros.
    if (silentCycles_ >= kCyclesUntilSilent)
        return;
    const std::size_t segment = static_cast<std::size_t>(phase / 2);
    const std::size_t segmentSize = static_cast<std::size_t>(fftSize_ / parts_);
    const bool mirroredSegment = mirrors_[segment].partner < segment;
    if (phase % 2 == 0) {
        convolve(phase);
    } else {
        convolve(phase);
        if (mirroredSegment && !large_)
            conjugateSegment(segmentSize, 3 * segmentSize, segmentSize);
        else
            subInverse_.process(accumulator_, segment);
    }
    if (phase < phases_ / 2)
        firstStage_->realInverseRadix4(previousAccumulator_, static_cast<std::size_t>(phase));
    const int quarterPhases = phases_ / 4;
    if (large_ && (phase + 1) % quarterPhases == 0)
        secondStage_->inverseRadix4(accumulator_, static_cast<std::size_t>(4 * (phase / quarterPhases)));
    applyOutput(output, phase);
}

} // namespace quolt::pexa::convolution
