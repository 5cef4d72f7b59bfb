#include "tools/veska-render/AudioFile.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace quolt::mirova::offline;
using quolt::mirova::test::TemporaryDirectory;
namespace fs = std::filesystem;

TEST(AudioFile, WrittenSamplesReadBackInEveryContainer)
{
    const TemporaryDirectory dir("veska-render-audio");
    std::vector<float> left(1000), right(1000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = 0.9f * std::sin(0.01f * static_cast<float>(i));
        right[i] = -0.5f * left[i];
    }
    const float* stereo[2] = {left.data(), right.data()};
    const struct {
        const char* name;
        SampleFormat format;
        float tolerance;
    } cases[] = {{"a.wav", SampleFormat::Pcm24, 1.0f / 8388608.0f}, {"a.aiff", SampleFormat::Pcm24, 1.0f / 8388608.0f},
                 {"a.flac", SampleFormat::Pcm24, 1.0f / 8388608.0f}, {"a.wav", SampleFormat::Float32, 0.0f},
                 {"a.w64", SampleFormat::Float32, 0.0f}, {"a.caf", SampleFormat::Float32, 0.0f}};
    for (const auto& c : cases) {
        const std::string path = (dir.path() / c.name).string();
        // Written under another name, as the renderer does with its temporary file.
        AudioFileWriter writer(path + ".part", path, 44100, 2, c.format);
        writer.write(stereo, 600);
        writer.write(stereo, 0);
        const float* rest[2] = {left.data() + 600, right.data() + 600};
        writer.write(rest, 400);
        writer.close();
        fs::rename(path + ".part", path);

        AudioFileReader reader(path);
        EXPECT_EQ(reader.info().sampleRate, 44100);
        EXPECT_EQ(reader.info().channels, 2);
        ASSERT_EQ(reader.info().frames, 1000) << c.name;
        std::vector<float> l(1000), r(1000);
        float* out[2] = {l.data(), r.data()};
        EXPECT_EQ(reader.read(out, 5000), 1000);
        for (size_t i = 0; i < l.size(); ++i) {
            ASSERT_NEAR(l[i], left[i], c.tolerance) << c.name << " " << i;
            ASSERT_NEAR(r[i], right[i], c.tolerance) << c.name << " " << i;
        }
        EXPECT_EQ(reader.read(out, 10), 0);
    }
}

TEST(AudioFile, TwentyFourBitOutputClipsInsteadOfWrapping)
{
    const TemporaryDirectory dir("veska-render-audio");
    const std::string path = (dir.path() / "hot.wav").string();
    std::vector<float> hot = {1.5f, -1.5f};
    const float* mono[1] = {hot.data()};
    AudioFileWriter writer(path, path, 48000, 1, SampleFormat::Pcm24);
    writer.write(mono, 2);
    writer.close();
    AudioFileReader reader(path);
    float back[2];
    float* out[1] = {back};
    ASSERT_EQ(reader.read(out, 2), 2);
    EXPECT_GT(back[0], 0.99f);
    EXPECT_LT(back[1], -0.99f);
}

TEST(AudioFile, SamplesThatAreNotNumbersAreReadAsSilence)
{
    const TemporaryDirectory dir("veska-render-audio");
    const std::string path = (dir.path() / "nan.wav").string();
    std::vector<float> samples = {0.5f, NAN, INFINITY, -INFINITY, -0.5f};
    const float* mono[1] = {samples.data()};
    AudioFileWriter writer(path, path, 48000, 1, SampleFormat::Float32);
    writer.write(mono, 5);
    writer.close();
    AudioFileReader reader(path);
    float back[5];
    float* out[1] = {back};
    ASSERT_EQ(reader.read(out, 5), 5);
    EXPECT_EQ(std::vector<float>(back, back + 5), (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f, -0.5f}));
    EXPECT_EQ(reader.nonFiniteSamples(), 3);
}

TEST(AudioFile, WavDataShorterThanItsHeaderDeclaresIsAnErrorNamingBothLengths)
{
    const TemporaryDirectory dir("veska-render-audio");
    const std::string path = (dir.path() / "whole.wav").string();
    std::vector<float> samples(1000, 0.25f);
    const float* stereo[2] = {samples.data(), samples.data()};
    AudioFileWriter writer(path, path, 48000, 2, SampleFormat::Pcm24);
    writer.write(stereo, 1000);
    writer.close();
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    const std::string cut = bytes.substr(0, data + 8 + 400 * 6);

    const struct {
        const char* name;
        std::string bytes;
        long long frames; // -1: refused
    } cases[] = {{"cut short", cut, -1},
                 {"streamed, size left open", cut.substr(0, data + 4) + std::string(4, '\xFF') + cut.substr(data + 8), 400},
                 {"whole", bytes, 1000}};
    for (const auto& c : cases) {
        const std::string file = (dir.path() / (std::string(c.name) + ".wav")).string();
        std::ofstream(file, std::ios::binary) << c.bytes;
        try {
            AudioFileReader reader(file);
            EXPECT_EQ(reader.info().frames, c.frames) << c.name;
        } catch (const AudioFileException& e) {
            EXPECT_EQ(c.frames, -1) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("declares 1000 frames but the file holds 400"), std::string::npos) << e.what();
        }
    }
}

TEST(AudioFile, UnreadableAndUnwritableFilesGiveClearErrors)
{
    const TemporaryDirectory dir("veska-render-audio");
    const std::string text = (dir.path() / "notes.wav").string();
    std::ofstream(text) << "not audio at all";
    const struct {
        std::string path;
        std::string message;
    } reads[] = {{(dir.path() / "missing.wav").string(), "no such file"},
                 {dir.path().string(), "it is a directory"},
                 {text, "cannot read " + text}};
    for (const auto& r : reads) {
        try {
            AudioFileReader reader(r.path);
            ADD_FAILURE() << r.path;
        } catch (const AudioFileException& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
    }
    const std::string mp3 = (dir.path() / "out.mp3").string();
    EXPECT_THROW(AudioFileWriter(mp3, mp3, 48000, 2, SampleFormat::Pcm24), AudioFileException);
    const std::string flac = (dir.path() / "out.flac").string();
    EXPECT_THROW(AudioFileWriter(flac, flac, 48000, 2, SampleFormat::Float32), AudioFileException);
    const std::string noDir = (dir.path() / "no" / "such" / "out.wav").string();
    EXPECT_THROW(AudioFileWriter(noDir, noDir, 48000, 2, SampleFormat::Pcm24), AudioFileException);
}
