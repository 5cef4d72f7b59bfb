#pragma once

// Container conventions shared by the three readers: reading a whole file, checking its
// identifier and structure, the version triple and the two in-memory forms of PCM data
// (an owned copy, or a view into the verified file bytes).

#include "vellserial/Ifstream.h"
#include "vellserial/schemas/common_generated.h"

#include "talm/AudioBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quolt::vellserial
{

struct Version
{
    int64_t major = 0;
    int64_t minor = 0;
    int64_t patch = 0;

    friend bool operator==(const Version&, const Version&) = default;
};

class IVersionedDat
{
public:
    virtual ~IVersionedDat() = default;
    virtual Version getVersion() const = 0;
};

// A view of one PCM: channel pointers into the file bytes and a buffer over them (external
// memory, sample rate 0). Valid only while the reader that owns the bytes lives.
struct AudioBufferData
{
    std::vector<float*> channels;
    std::unique_ptr<talm::AudioBuffer<float>> buffer;
};

using PcmList = flatbuffers::Vector<flatbuffers::Offset<serial::PCM>>;

namespace helpers
{

// Reads the whole file with one read call. Throws FlatbufferDatFileNotFoundException when the
// file cannot be opened and FlatbufferDatFileReadableException when it cannot be read whole
// (a directory, a size beyond what a data file can have).
std::vector<uint8_t> readFlatbufferFile(const std::string& path, std::unique_ptr<Ifstream> file);

// Throws FlatbufferDatFileReadableException unless bytes 4..7 equal the identifier.
void checkIdentifier(const std::vector<uint8_t>& bytes, const char* identifier);

// readFlatbufferFile, checkIdentifier, then the schema's verifier over the whole buffer (a
// failure is FlatbufferDatFileReadableException). After this every offset of the file is known
// to stay inside the bytes and every vector to be aligned for its element type.
std::vector<uint8_t> readVerifiedFile(const std::string& path, std::unique_ptr<Ifstream> file, const char* identifier,
                                      bool (*verify)(flatbuffers::Verifier&));

// Structural verification budget: the verifier's default table limit is too small for a
// fine HRIR grid, so the limit grows with the file.
flatbuffers::Verifier::Options verifierOptions(size_t size);

// Every PCM of the list has channels of one length (an absent sample vector counts as empty).
bool hasEqualChannelLengths(const PcmList* pcms);

// The first PCM with exactly that rate, or null (also for an absent list).
const serial::PCM* findPCMBySampleRate(const PcmList* pcms, int sampleRate);

// Copy of the PCM for the rate (channels x length of channel 0, sample rate 0).
// Throws FlatbufferDatSampleRateNotFoundException when the list has no PCM for the rate.
std::unique_ptr<talm::AudioBuffer<float>> fillAudioBufferWithPCM(const PcmList* pcms, int sampleRate);

// View of the PCM's samples in place; the bytes must stay alive and are not copied.
std::unique_ptr<AudioBufferData> createAudioBufferData(const serial::PCM& pcm);

Version convertFlatbufferVersion(const serial::Version& version);

template <typename T>
uint32_t sizeOf(const flatbuffers::Vector<T>* v)
{
    return v == nullptr ? 0u : v->size();
}

}  // namespace helpers

}  // namespace quolt::vellserial
