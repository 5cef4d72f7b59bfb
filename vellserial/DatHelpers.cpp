/*
 * Loads data files whole and checks them before any accessor runs: readVerifiedFile reads the
 * bytes, checks the identifier and runs the schema verifier, and each failure becomes an exception
 * from DatExceptions.h. The PCM helpers then work on the verified buffer. fillAudioBufferWithPCM
 * copies one sample rate's channels into an owned buffer, while createAudioBufferData wraps them
 * in place, so for it the bytes must outlive the view.
 */
#include "vellserial/DatHelpers.h"

#include "vellserial/DatExceptions.h"

#include <algorithm>
#include <cstring>

namespace quolt::vellserial::helpers
{

std::vector<uint8_t> readFlatbufferFile(const std::string& path, std::unique_ptr<Ifstream> file)
{
    file->open(path, Ifstream::in | Ifstream::binary);
    // A failed open leaves the stream not good, so that case is reported as not found before the
    // open check runs.
    if (!file->good())
        throw FlatbufferDatFileNotFoundException();
    if (!file->isOpen())
        throw FlatbufferDatFileReadableException();
    file->seekg(0, Ifstream::end);
    // The size comes from seeking to the end; tellg gives -1 when that fails, which the size check
    // below rejects.
    const int64_t size = file->tellg();
    file->seekg(0, Ifstream::beg);
    // FlatBuffers cannot address more than 2 GiB; anything larger (or a directory, whose end
    // reads as a huge or negative offset) is not a data file.
    if (size < 0 || size >= static_cast<int64_t>(FLATBUFFERS_MAX_BUFFER_SIZE) || !file->good())
        throw FlatbufferDatFileReadableException();
    std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
    file->read(reinterpret_cast<char*>(bytes.data()), static_cast<long>(size));
    // Taken before close so that a short read, which clears good, is still seen.
    const bool complete = file->good();
    file->close();
    if (!complete)
        throw FlatbufferDatFileReadableException();
    return bytes;
}

void checkIdentifier(const std::vector<uint8_t>& bytes, const char* identifier)
{
    // The identifier sits after the 4-byte root offset; a buffer under 8 bytes, including an empty
    // file, cannot hold both.
    if (bytes.size() < 8 || std::memcmp(bytes.data() + 4, identifier, 4) != 0)
        throw FlatbufferDatFileReadableException();
}

std::vector<uint8_t> readVerifiedFile(const std::string& path, std::unique_ptr<Ifstream> file, const char* identifier,
                                      bool (*verify)(flatbuffers::Verifier&))
{
    auto bytes = readFlatbufferFile(path, std::move(file));
    checkIdentifier(bytes, identifier);
    flatbuffers::Verifier verifier(bytes.data(), bytes.size(), verifierOptions(bytes.size()));
    if (!verify(verifier))
        throw FlatbufferDatFileReadableException();
    return bytes;
}

flatbuffers::Verifier::Options verifierOptions(size_t size)
{
    flatbuffers::Verifier::Options options;
    // One table per four bytes when that exceeds the default, so a 40,000,000-byte file allows
    // 10,000,000 tables. The size is already under the FlatBuffers maximum, so the quotient fits
    // the offset type.
    options.max_tables = static_cast<flatbuffers::uoffset_t>(std::max<size_t>(options.max_tables, size / 4));
    return options;
}

bool hasEqualChannelLengths(const PcmList* pcms)
{
    if (pcms == nullptr)
        return true;
    for (const auto* pcm : *pcms)
    {
        const auto* channels = pcm->channels();
        if (channels == nullptr || channels->size() == 0)
            continue;
        // Channel 0 sets the length that every channel of the same PCM must match; PCMs without
        // channels pass.
        const uint32_t length = sizeOf(channels->Get(0)->samples());
        for (const auto* channel : *channels)
            if (sizeOf(channel->samples()) != length)
                return false;
    }
    return true;
}

const serial::PCM* findPCMBySampleRate(const PcmList* pcms, int sampleRate)
{
    if (pcms == nullptr)
        return nullptr;
    for (const auto* pcm : *pcms)
        if (pcm->sampleRate() == sampleRate)
            return pcm;
    return nullptr;
}

std::unique_ptr<talm::AudioBuffer<float>> fillAudioBufferWithPCM(const PcmList* pcms, int sampleRate)
{
    const auto* pcm = findPCMBySampleRate(pcms, sampleRate);
    if (pcm == nullptr)
        throw FlatbufferDatSampleRateNotFoundException();
    const uint32_t channelCount = sizeOf(pcm->channels());
    // Channel 0 gives the buffer length; the min below keeps a shorter or absent channel from
    // reading past its samples.
    const uint32_t length = channelCount == 0 ? 0 : sizeOf(pcm->channels()->Get(0)->samples());
    auto buffer = std::make_unique<talm::AudioBuffer<float>>(channelCount, talm::units::Samples(length, 0));
    for (uint32_t c = 0; c < channelCount; ++c)
    {
        const auto* samples = pcm->channels()->Get(c)->samples();
        const uint32_t n = std::min(length, sizeOf(samples));
        if (n > 0)
            std::memcpy((*buffer)[c], samples->data(), n * sizeof(float));
    }
    return buffer;
}

std::unique_ptr<AudioBufferData> createAudioBufferData(const serial::PCM& pcm)
{
    auto data = std::make_unique<AudioBufferData>();
    const uint32_t channelCount = sizeOf(pcm.channels());
    uint32_t length = 0;
    data->channels.reserve(channelCount);
    for (uint32_t c = 0; c < channelCount; ++c)
    {
        const auto* samples = pcm.channels()->Get(c)->samples();
        if (c == 0)
            length = sizeOf(samples);
        // The verified bytes are owned by the reader and not shared; the const in the
        // generated accessors only reflects read-only access to a FlatBuffer in general.
        data->channels.push_back(samples == nullptr ? nullptr : const_cast<float*>(samples->data()));
    }
    // The buffer takes channels.data(), so channels must not be resized afterwards. The length is
    // channel 0's, and equal channel lengths are left to the caller to ensure.
    data->buffer = std::make_unique<talm::AudioBuffer<float>>(data->channels.data(), channelCount,
                                                              talm::units::Samples(length, 0));
    return data;
}

Version convertFlatbufferVersion(const serial::Version& version)
{
    return {version.major(), version.minor(), version.patch()};
}

}  // namespace quolt::vellserial::helpers
