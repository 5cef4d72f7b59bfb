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

} // namespace

// Transformer --------------------------------------------------------------------------------------

NonUniformSplitRadixTransformer::NonUniformSplitRadixTransformer(int blockSize, int coupledCount, bool large,
                                                                 const fft::IDecimatorFactory& decimatorFactory)
    : phases_(phasesFor(large)), blockSize_(blockSize), partitionSize_(phases_ * blockSize),
      fftSize_(2 * partitionSize_), coupledCount_(std::max(1, coupledCount)), large_(large), filling_(fftSize_),
      previous_(fftSize_), firstStage_(decimatorFactory.createDecimator(fftSize_, phases_ / 2)),
      secondStage_(large ? decimatorFactory.createDecimator(fftSize_ / 4, 1) : nullptr),
      subFft_(fftSize_, phases_ / 2)
{}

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
        // With 8 phases segment 3 of a real signal's spectrum is the conjugate mirror of
        // segment 1; the convolvers never read it, so it is not transformed.
        if (phase_ % 2 == 0 && (large_ || phase_ != 6))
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
      inputTerms_(allocatedPartitions_)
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

void NonUniformConvolver::accumulate(std::size_t chunk, std::size_t count)
{
    for (int i = 0, slot = history_->newest(); i < activePartitions_;
         ++i, slot = slot == 0 ? allocatedPartitions_ - 1 : slot - 1) {
        inputTerms_[i] = history_->at(chunk, slot);
        irTerms_[i] = irView_.at(chunk, static_cast<std::size_t>(i));
    }
    const std::size_t offset = chunk * chunkBins_;
    const fft::SplitComplex target{accumulator_.real() + offset, accumulator_.imag() + offset};
    fft::multiplyTerms(target, inputTerms_.data(), irTerms_.data(), activePartitions_, count, 0);
}

// to[k] = conj(from[mirror(k)]) for k in [begin, end).
template <typename Mirror>
void NonUniformConvolver::mirrorConjugate(std::size_t to, std::size_t from, std::size_t begin, std::size_t end,
                                          Mirror mirror)
{
    float* re = accumulator_.real();
    float* im = accumulator_.imag();
    for (std::size_t k = begin; k < end; ++k) {
        re[to + k] = re[from + mirror(k)];
        im[to + k] = -im[from + mirror(k)];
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
    if (large_) {
        accumulate(static_cast<std::size_t>(phase), q);
        return;
    }
    // One decimation stage: segment s holds the bins 4k + s of the M-point spectrum (segment 3
    // shifted by one). Input and IR are real, so the product is Hermitian: segments 0 and 2
    // mirror onto themselves and only half of their bins is accumulated; segment 3 is the
    // conjugate mirror of segment 1, so after the inverse sub-FFTs it is the complex conjugate
    // of segment 1 in the time domain (filled at phase 7 without any accumulation). Each
    // segment is still complete before its inverse sub-FFT (odd phase 2s + 1).
    const std::size_t s = 2 * q;
    switch (phase) {
    case 0: accumulate(0, q); break;
    case 1:
        accumulate(1, 1);
        mirrorConjugate(0, 0, q + 1, s, [s](std::size_t k) { return s - k; });
        break;
    case 2: accumulate(2, q); break;
    case 3: accumulate(3, q); break;
    case 4: accumulate(4, q); break;
    case 5: mirrorConjugate(2 * s, 2 * s, q, s, [s](std::size_t k) { return s - 1 - k; }); break;
    default: break; // segment 3 follows from segment 1 at phase 7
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

void NonUniformConvolver::process(Channel input, Channel output)
{
    const auto [phase, spectrum] = transformer_->process(input);
    if (allocatedPartitions_ == 0)
        return;
    // The block's first caller of a shared history moves it on and stores the input's segment.
    const bool writer = history_->claim();
    if (phase == 0) {
        accumulator_.swap(previousAccumulator_);
        if (writer)
            history_->advance();
        if (activePartitions_ == 0 && silentCycles_ < kCyclesUntilSilent)
            ++silentCycles_;
    }
    const std::size_t segment = static_cast<std::size_t>(phase / 2);
    const std::size_t segmentSize = static_cast<std::size_t>(fftSize_ / parts_);
    const bool mirroredSegment = !large_ && segment == 3;
    // The delay line keeps the input history even without an IR, so that one set later meets it.
    if (writer && phase % 2 == 0 && !mirroredSegment)
        history_->spectra().store(static_cast<std::size_t>(history_->newest()), *spectrum, 2 * segment, 2);
    // Without partitions every accumulator and the overlap tail are zero from the third cycle
    // on: the inverse transforms would only turn zeros into zeros.
    if (silentCycles_ >= kCyclesUntilSilent)
        return;
    if (phase % 2 == 0) {
        convolve(phase);
    } else {
        convolve(phase);
        if (mirroredSegment)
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
