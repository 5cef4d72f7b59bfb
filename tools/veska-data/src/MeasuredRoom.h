#pragma once

// Room parts from measured binaural room impulse responses (SOFA files, SofaBrir.h) instead of
// the room model.
//
// Mapping: each loudspeaker position takes the emitter nearest its direction within
// maxMappingDegrees (great circle), unless mapped by label; the LFE takes the emitter nearest the
// front centre. Two positions never share an emitter unless a mapping says so.
// Yaw: each orientation key uses the measured view within yawToleranceDegrees, else the two
// neighbouring views (at most maxYawGapDegrees apart) interpolated after each is cut, so both
// are aligned on their own direct sound; a static room uses one view for every key.
// Cutting: the response is resampled to the output rate first, then split like the engine adds
// it: per ear, the direct sound (onset to onset + directWindowSeconds) is left to the HRIRs and
// the rest, faded in over directFadeSeconds (complementary to the direct window's fade-out),
// becomes the room part, starting its delay after the direct part's onset as it did after the
// measured one. Each room part ends at the measurement's noise floor (at most roomIrSeconds).
// Level: each room part is scaled so that its energy against the stored direct part (the HRIR
// of the emitter's direction, head straight) is the measured direct-to-reverberant ratio.

#include "tools/veska-data/src/DataSet.h"
#include "tools/veska-data/src/HrirBuilder.h"
#include "tools/veska-data/src/RoomRenderer.h"
#include "tools/veska-data/src/SofaBrir.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quolt::veskadata
{

inline constexpr double maxMappingDegrees = 5.0;
inline constexpr double yawToleranceDegrees = 0.5;
inline constexpr double maxYawGapDegrees = 30.0;
inline constexpr double directWindowSeconds = 0.0025;
inline constexpr double directFadeSeconds = 0.001;

struct MeasuredRoomOptions
{
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> map;  // (loudspeaker "AZ/EL" or "LFE", emitter number)
    bool staticRoom = false;
};

// "LABEL=EMITTER" into its two halves; throws DataSetException otherwise.
std::pair<std::string, std::string> parseBrirMapArgument(const std::string& text);

class MeasuredRoom
{
public:
    // Opens the files, maps every position (positions[lfeIndex] is the LFE) and every key, and
    // reads every response needed. Throws DataSetException naming file, variable and index.
    MeasuredRoom(const MeasuredRoomOptions& options, const std::vector<SpeakerPosition>& positions, size_t lfeIndex,
                 const std::vector<int>& keys);
    ~MeasuredRoom();

    // Gain per position at rate index r of the grid (see Level above).
    std::vector<double> gains(const HrirGrid& grid, size_t r) const;

    // Room part of position p at orientation key index k, at the grid's rate r, scaled by gain.
    // Thread-safe.
    RoomPart render(size_t p, size_t k, const HrirGrid& grid, size_t r, double gain) const;

    // What the room parts come from, for the data set's record and `info`.
    std::string describe() const;
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    struct Emitter
    {
        size_t file = 0;
        size_t index = 0;  // in its file
    };
    struct Selection
    {
        size_t first = 0;   // measurement
        size_t second = 0;
        double weight = 0.0;  // of second
    };
    struct Mapping
    {
        size_t emitter = 0;
        double errorDegrees = 0.0;
        bool mapped = false;  // by --brir-map
    };

    std::string emitterName(size_t e) const;
    std::vector<Selection> planYaw(const BrirFile& file, const std::string& emitter) const;
    const BrirPair& response(size_t emitter, size_t measurement) const;

    std::vector<std::unique_ptr<BrirFile>> files;
    std::vector<Emitter> emitters;
    std::vector<SpeakerPosition> positions;
    size_t lfeIndex = 0;
    std::vector<int> keys;
    bool staticRoom = false;
    std::vector<Mapping> mapping;                 // per position
    std::vector<std::vector<Selection>> plans;    // per emitter used (indexed by emitter), per key
    std::map<std::pair<size_t, size_t>, BrirPair> responses;  // (emitter, measurement), truncated
    std::vector<std::string> warnings_;
};

}  // namespace quolt::veskadata
