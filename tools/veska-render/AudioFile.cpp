#include "tools/veska-render/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

namespace quolt::mirova::offline {

namespace {

constexpr long long chunkFrames = 4096;

std::string lowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

int containerFormat(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    if (ext == ".wav") return SF_FORMAT_WAV;
    if (ext == ".aif" || ext == ".aiff") return SF_FORMAT_AIFF;
    if (ext == ".flac") return SF_FORMAT_FLAC;
    if (ext == ".w64") return SF_FORMAT_W64;
    if (ext == ".caf") return SF_FORMAT_CAF;
    return 0;
}

std::string describeFormat(int format)
{
    SF_FORMAT_INFO major{format & SF_FORMAT_TYPEMASK, nullptr, nullptr};
    SF_FORMAT_INFO minor{format & SF_FORMAT_SUBMASK, nullptr, nullptr};
    std::string text;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof(major)) == 0 && major.extension)
        text = major.extension;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &minor, sizeof(minor)) == 0 && minor.name)
        text += std::string(text.empty() ? "" : " ") + minor.name;
    return text;
}

std::uint32_t littleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// The frames the "data" chunk of a RIFF WAV file declares, read from the chunk headers: libsndfile
// reports only the frames present when a file is cut short. Empty for other files, for encodings
// whose block holds more than one frame, and for the sizes streaming writers leave (0, 0xFFFFFFFF).
std::optional<long long> declaredWavFrames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), sizeof riff) || std::string_view(reinterpret_cast<char*>(riff), 4) != "RIFF"
        || std::string_view(reinterpret_cast<char*>(riff) + 8, 4) != "WAVE")
        return std::nullopt;
    std::uint32_t blockAlign = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
        const std::string_view id(reinterpret_cast<char*>(chunk), 4);
        const std::uint32_t size = littleEndian(chunk + 4, 4);
        if (id == "data")
            return blockAlign > 0 && size != 0 && size != 0xFFFFFFFFu ? std::optional<long long>(size / blockAlign) : std::nullopt;
        std::streamoff skip = static_cast<std::streamoff>(size) + (size & 1);
        if (id == "fmt " && size >= 16) {
            unsigned char format[16];
            if (!in.read(reinterpret_cast<char*>(format), sizeof format))
                return std::nullopt;
            blockAlign = littleEndian(format + 12, 2);
            skip -= 16;
        }
        in.seekg(skip, std::ios::cur);
    }
    return std::nullopt;
}

// Encodings of one frame per block, for which a data size tells the frame count.
bool frameAligned(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8: case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_16: case SF_FORMAT_PCM_24: case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: case SF_FORMAT_DOUBLE: case SF_FORMAT_ULAW: case SF_FORMAT_ALAW:
        return true;
    default:
        return false;
    }
}

}  // namespace

struct AudioFileReader::Handle {
    SNDFILE* file = nullptr;
    ~Handle()
    {
        if (file)
            sf_close(file);
    }
};

AudioFileReader::AudioFileReader(const std::string& path) : handle_(std::make_unique<Handle>())
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        throw AudioFileException("cannot read " + path + ": no such file");
    if (std::filesystem::is_directory(path, error))
        throw AudioFileException("cannot read " + path + ": it is a directory");

    SF_INFO sfInfo{};
    handle_->file = sf_open(path.c_str(), SFM_READ, &sfInfo);
    if (!handle_->file)
        throw AudioFileException("cannot read " + path + ": " + sf_strerror(nullptr));
    if (sfInfo.channels <= 0 || sfInfo.samplerate <= 0)
        throw AudioFileException("cannot read " + path + ": no audio channels or sample rate");
    if ((sfInfo.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && frameAligned(sfInfo.format)) {
        if (const auto declared = declaredWavFrames(path); declared && *declared > sfInfo.frames)
            throw AudioFileException("cannot read " + path + ": the header declares " + std::to_string(*declared) +
                                     " frames but the file holds " + std::to_string(sfInfo.frames) +
                                     " (the file is cut short)");
    }
    info_.sampleRate = sfInfo.samplerate;
    info_.channels = sfInfo.channels;
    info_.frames = sfInfo.frames;
    info_.format = describeFormat(sfInfo.format);
    interleaved_.resize(static_cast<size_t>(chunkFrames) * static_cast<size_t>(sfInfo.channels));
}

AudioFileReader::~AudioFileReader() = default;

long long AudioFileReader::read(float* const* channels, long long frames)
{
    const int count = info_.channels;
    long long done = 0;
    while (done < frames) {
        const long long want = std::min(chunkFrames, frames - done);
        const sf_count_t got = sf_readf_float(handle_->file, interleaved_.data(), want);
        if (got <= 0)
            break;
        for (sf_count_t f = 0; f < got; ++f)
            for (int c = 0; c < count; ++c) {
                const float x = interleaved_[static_cast<size_t>(f * count + c)];
                const bool finite = std::isfinite(x);
                nonFinite_ += !finite;
                channels[c][done + f] = finite ? x : 0.0f;
            }
        done += got;
        if (got < want)
            break;
    }
    return done;
}

struct AudioFileWriter::Handle {
    SNDFILE* file = nullptr;
    ~Handle()
    {
        if (file)
            sf_close(file);
    }
};

namespace {

SF_INFO outputInfo(const std::string& containerPath, int sampleRate, int channels, SampleFormat format)
{
    const int container = containerFormat(containerPath);
    if (container == 0)
        throw AudioFileException("cannot write " + containerPath +
                                 ": unknown file type (use .wav, .aif, .aiff, .flac, .w64 or .caf)");
    SF_INFO sfInfo{};
    sfInfo.samplerate = sampleRate;
    sfInfo.channels = channels;
    sfInfo.format = container | (format == SampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    if (!sf_format_check(&sfInfo))
        throw AudioFileException("cannot write " + containerPath + ": " +
                                 (format == SampleFormat::Float32 ? "32-bit float" : "24-bit") +
                                 " samples are not possible in this file type");
    return sfInfo;
}

}  // namespace

void checkOutputType(const std::string& path, SampleFormat format)
{
    outputInfo(path, 48000, 2, format);
}

AudioFileWriter::AudioFileWriter(const std::string& path, const std::string& containerPath,
                                 int sampleRate, int channels, SampleFormat format)
    : handle_(std::make_unique<Handle>()), channels_(channels)
{
    SF_INFO sfInfo = outputInfo(containerPath, sampleRate, channels, format);
    handle_->file = sf_open(path.c_str(), SFM_WRITE, &sfInfo);
    if (!handle_->file)
        throw AudioFileException("cannot write " + containerPath + ": " + sf_strerror(nullptr));
    if (format == SampleFormat::Pcm24)
        sf_command(handle_->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    interleaved_.resize(static_cast<size_t>(chunkFrames) * static_cast<size_t>(channels));
}

AudioFileWriter::~AudioFileWriter() = default;

void AudioFileWriter::write(const float* const* channels, long long frames)
{
    long long done = 0;
    while (done < frames) {
        const long long now = std::min(chunkFrames, frames - done);
        for (long long f = 0; f < now; ++f)
            for (int c = 0; c < channels_; ++c)
                interleaved_[static_cast<size_t>(f * channels_ + c)] = channels[c][done + f];
        if (sf_writef_float(handle_->file, interleaved_.data(), now) != now)
            throw AudioFileException(std::string("write failed: ") + sf_strerror(handle_->file));
        done += now;
    }
}

void AudioFileWriter::close()
{
    if (!handle_->file)
        return;
    sf_write_sync(handle_->file);
    const int error = sf_error(handle_->file);
    const std::string message = sf_strerror(handle_->file);
    const int closeResult = sf_close(handle_->file);
    handle_->file = nullptr;
    if (error != SF_ERR_NO_ERROR || closeResult != 0)
        throw AudioFileException("write failed: " + message);
}

}  // namespace quolt::mirova::offline
