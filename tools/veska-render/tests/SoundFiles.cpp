/*
 * Writes planar float data to a WAV file, reads any sound file back into planar channels, and
 * makes seeded noise for test inputs.
 */
#include "tools/veska-render/tests/SoundFiles.h"

#include "tools/veska-render/AudioFile.h"

#include <random>

namespace quolt::mirova::offline::test {

void writeWav(const std::string& path, const Planar& channels, int sampleRate)
{
    AudioFileWriter writer(path, path, sampleRate, static_cast<int>(channels.size()), SampleFormat::Float32);
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back(c.data());
    // Takes the frame count from the first channel, so at least one channel is needed and every
    // channel must be at least that long.
    writer.write(pointers.data(), static_cast<long long>(channels.front().size()));
    writer.close();
}

Planar readSound(const std::string& path)
{
    AudioFileReader reader(path);
    Planar channels(static_cast<size_t>(reader.info().channels), std::vector<float>(static_cast<size_t>(reader.info().frames)));
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back(c.data());
    reader.read(pointers.data(), reader.info().frames);
    return channels;
}

Planar noise(int channels, size_t frames, unsigned seed)
{
    // A fixed seed gives the same samples on every run; values lie uniformly between -0.25 and
    // 0.25.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-0.25f, 0.25f);
    Planar planar(static_cast<size_t>(channels), std::vector<float>(frames));
    for (auto& c : planar)
        for (auto& x : c)
            x = sample(random);
    return planar;
}

}  // namespace quolt::mirova::offline::test
