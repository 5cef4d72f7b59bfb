#pragma once

// Sound-file reading and writing over libsndfile, in planar float blocks.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::mirova::offline {

class AudioFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AudioFileInfo {
    int sampleRate = 0;
    int channels = 0;
    long long frames = 0;
    std::string format;  // e.g. "WAV 24-bit"
};

class AudioFileReader {
public:
    // Throws AudioFileException when the file is missing, holds no audio libsndfile reads, or is a
    // WAV file whose data is shorter than its header declares (the message names both lengths).
    explicit AudioFileReader(const std::string& path);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    const AudioFileInfo& info() const { return info_; }

    // Reads up to `frames` frames into channels[0 … channels-1]; returns the frames read
    // (0 at the end). Samples are float, full scale ±1. Samples that are not finite (float
    // files can hold NaN or infinity) are read as 0: one of them would otherwise stay in the
    // convolution history and spoil everything after it.
    long long read(float* const* channels, long long frames);

    // Samples read as 0 because they were not finite.
    long long nonFiniteSamples() const { return nonFinite_; }

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    AudioFileInfo info_;
    std::vector<float> interleaved_;
    long long nonFinite_ = 0;
};

enum class SampleFormat { Pcm24, Float32 };

class AudioFileWriter {
public:
    // The container follows the extension of `containerPath` (.wav, .aif/.aiff, .flac, .w64,
    // .caf) while the samples go to `path`; this lets a caller write to a temporary file
    // and rename it. Throws AudioFileException for an unknown extension, a format the
    // container cannot hold or a file that cannot be created.
    AudioFileWriter(const std::string& path, const std::string& containerPath, int sampleRate,
                    int channels, SampleFormat format);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Writes `frames` frames from planar channels. Integer formats clip at full scale.
    void write(const float* const* channels, long long frames);

    // Flushes and closes; throws when the data did not reach the disk.
    void close();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    int channels_;
    std::vector<float> interleaved_;
};

// Throws AudioFileException when the extension of `path` names no supported container or the
// container cannot hold `format`; lets a caller refuse before any work is done.
void checkOutputType(const std::string& path, SampleFormat format);

}  // namespace quolt::mirova::offline
