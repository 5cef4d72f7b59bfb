/*
 * Serializes in-memory records for PBRIR, HRIR and HPC data into finished flatbuffers that carry
 * their file identifiers, and can write those bytes to disk. Each build function walks its records
 * depth-first, creating child vectors, strings and tables before the table that refers to them,
 * because a flatbuffer builder cannot build nested tables at the same time. Shared helpers write
 * PCM lists, parts and per-orientation rate values. The grid helpers give the size and direction
 * layout of an HRIR set. The save functions build the bytes and then write them, throwing
 * DatWriteException on failure.
 */
#include "vellserial/writer/DatWriter.h"

#include "vellserial/schemas/hpc_generated.h"
#include "vellserial/schemas/hrir_generated.h"
#include "vellserial/schemas/pbrir_generated.h"

#include <fstream>

namespace quolt::vellserial::writer
{

namespace
{

using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

// Version is passed to the Create calls by pointer and stored inline, so it is built as a value,
// not as an offset.
serial::Version toVersion(const VersionRecord& v)
{
    return serial::Version(v.major, v.minor, v.patch);
}

Offset<serial::PCM> writePcm(FlatBufferBuilder& fbb, const PcmRecord& pcm)
{
    std::vector<Offset<serial::PCMChannel>> channels;
    channels.reserve(pcm.channels.size());
    for (const auto& samples : pcm.channels)
        channels.push_back(serial::CreatePCMChannel(fbb, fbb.CreateVector(samples)));
    return serial::CreatePCM(fbb, pcm.sampleRate, fbb.CreateVector(channels));
}

Offset<flatbuffers::Vector<Offset<serial::PCM>>> writePcms(FlatBufferBuilder& fbb,
                                                            const std::vector<PcmRecord>& pcms)
{
    std::vector<Offset<serial::PCM>> out;
    out.reserve(pcms.size());
    for (const auto& pcm : pcms)
        out.push_back(writePcm(fbb, pcm));
    return fbb.CreateVector(out);
}

Offset<flatbuffers::Vector<Offset<serial::PBRIRPart>>> writeParts(
    FlatBufferBuilder& fbb, const std::vector<PbrirPartRecord>& parts)
{
    std::vector<Offset<serial::PBRIRPart>> out;
    out.reserve(parts.size());
    for (const auto& part : parts)
        out.push_back(serial::CreatePBRIRPart(fbb, part.listenerOrientation, writePcms(fbb, part.pcms)));
    return fbb.CreateVector(out);
}

// It serves both ITDs and room-part delays, keeping each orientation's (rate, value) pairs in the
// order of the record.
Offset<flatbuffers::Vector<Offset<serial::OrientationValues>>> writeOrientationValues(
    FlatBufferBuilder& fbb, const std::vector<OrientationValuesRecord>& entries)
{
    std::vector<Offset<serial::OrientationValues>> out;
    out.reserve(entries.size());
    for (const auto& entry : entries)
    {
        std::vector<Offset<serial::SampleRateValue>> values;
        values.reserve(entry.values.size());
        for (const auto& [rate, value] : entry.values)
            values.push_back(serial::CreateSampleRateValue(fbb, rate, value));
        out.push_back(serial::CreateOrientationValues(fbb, entry.listenerOrientation, fbb.CreateVector(values)));
    }
    return fbb.CreateVector(out);
}

// The finished bytes are copied out, because the memory behind GetBufferPointer belongs to the
// builder and is freed with it.
std::vector<uint8_t> release(FlatBufferBuilder& fbb)
{
    return std::vector<uint8_t>(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
}

}  // namespace

DatWriteException::DatWriteException(const std::string& path)
    : std::runtime_error("Cannot write data file " + path)
{
}

// Columns per elevation row are 360 / resolution + 1, so both -180 and 180 are present; 5° gives
// 73. Any resolution above 360 gives one column, and one below 1 gives none.
int hrirGridPointsPerRow(int resolution)
{
    if (resolution < 1)
        return 0;
    return resolution > 360 ? 1 : 360 / resolution + 1;
}

// The last row and column are 180 and 360 divided by the resolution and rounded to the nearest
// step. The count is that many full rows plus lastColumn + 1 entries in the final row. At 11°:
// half 5, lastRow 185/11 = 16, lastColumn 365/11 = 33, so 16 × 33 + 34 = 562. That is one column
// more than the 33 in a normal row.
int hrirGridEntryCount(int resolution)
{
    if (resolution < 1)
        return 0;
    const int half = resolution / 2;
    const int lastRow = (180 + half) / resolution;
    const int lastColumn = (360 + half) / resolution;
    return lastRow * hrirGridPointsPerRow(resolution) + lastColumn + 1;
}

// The layout is row-major: index % n steps the azimuth up from -180 and index / n steps the
// elevation up from -90. A resolution below 1 gives (0, 0).
std::pair<int, int> hrirGridDirection(int resolution, int index)
{
    const int n = hrirGridPointsPerRow(resolution);
    if (n == 0)
        return {0, 0};
    return {-180 + (index % n) * resolution, -90 + (index / n) * resolution};
}

std::vector<uint8_t> buildPbrirFile(const PbrirFileRecord& file)
{
    // The builder starts at 1 MiB and grows if the data needs more.
    FlatBufferBuilder fbb(1 << 20);
    std::vector<Offset<serial::PBRIRSet>> sets;
    sets.reserve(file.sets.size());
    for (const auto& set : file.sets)
    {
        // Every child of a set is created before CreatePBRIRSet, which needs all of them as
        // finished offsets.
        const auto position = serial::CreateSpeakerPosition(fbb, set.azimuth, set.elevation);
        const auto direct = writeParts(fbb, set.directParts);
        const auto room = writeParts(fbb, set.roomParts);
        const auto itds = writeOrientationValues(fbb, set.itds);
        const auto delays = writeOrientationValues(fbb, set.roomPartDelays);
        sets.push_back(serial::CreatePBRIRSet(fbb, set.id, position, set.isLfe, direct, room, itds, delays));
    }
    const auto version = toVersion(file.version);
    const auto root = serial::CreatePBRIRFile(fbb, &version, fbb.CreateVector(sets),
                                              file.directOrientationResolution,
                                              file.roomOrientationResolution);
    // This writes the root offset and the BRIR identifier in front of the data.
    serial::FinishPBRIRFileBuffer(fbb, root);
    return release(fbb);
}

std::vector<uint8_t> buildHrirFile(const HrirFileRecord& file)
{
    FlatBufferBuilder fbb(1 << 20);
    std::vector<Offset<serial::HRIRSet>> sets;
    sets.reserve(file.sets.size());
    for (const auto& set : file.sets)
    {
        std::vector<Offset<serial::HRIR>> points;
        points.reserve(set.hrirs.size());
        for (const auto& point : set.hrirs)
        {
            const auto pcms = writePcms(fbb, point.pcms);
            std::vector<Offset<serial::Itd>> itds;
            itds.reserve(point.itds.size());
            for (const auto& [rate, itd] : point.itds)
                itds.push_back(serial::CreateItd(fbb, rate, itd));
            points.push_back(serial::CreateHRIR(fbb, pcms, fbb.CreateVector(itds)));
        }
        // The name is still created before CreateHRIRSet, because strings must also be finished
        // before the table that uses them.
        const auto name = fbb.CreateString(set.name);
        sets.push_back(serial::CreateHRIRSet(fbb, set.id, name, set.resolution, fbb.CreateVector(points)));
    }
    const auto version = toVersion(file.version);
    serial::FinishHRIRFileBuffer(fbb, serial::CreateHRIRFile(fbb, &version, fbb.CreateVector(sets)));
    return release(fbb);
}

std::vector<uint8_t> buildHpcFile(const HpcFileRecord& file)
{
    // HPC data is small, so the builder starts at 64 KiB.
    FlatBufferBuilder fbb(1 << 16);
    std::vector<Offset<serial::HPCIRSet>> sets;
    sets.reserve(file.sets.size());
    for (const auto& set : file.sets)
    {
        std::vector<Offset<serial::HPCIRVariant>> variants;
        variants.reserve(set.variants.size());
        for (const auto& variant : set.variants)
            variants.push_back(serial::CreateHPCIRVariant(fbb, variant.phaseFlag, writePcms(fbb, variant.pcms)));
        const auto name = fbb.CreateString(set.name);
        sets.push_back(serial::CreateHPCIRSet(fbb, set.id, name, fbb.CreateVector(variants)));
    }
    const auto version = toVersion(file.version);
    serial::FinishHPCFileBuffer(fbb, serial::CreateHPCFile(fbb, &version, fbb.CreateVector(sets)));
    return release(fbb);
}

void saveBytes(const std::vector<uint8_t>& bytes, const std::string& path)
{
    // trunc replaces any existing file, and binary mode stops newline translation.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // If the file cannot be opened, for example because its directory is missing, the exception is
    // thrown before anything is written.
    if (!out)
        throw DatWriteException(path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // close flushes the data, so checking the stream after it also catches write errors that only
    // appear during the flush.
    out.close();
    if (!out)
        throw DatWriteException(path);
}

void savePbrirFile(const PbrirFileRecord& file, const std::string& path)
{
    saveBytes(buildPbrirFile(file), path);
}

void saveHrirFile(const HrirFileRecord& file, const std::string& path)
{
    saveBytes(buildHrirFile(file), path);
}

void saveHpcFile(const HpcFileRecord& file, const std::string& path)
{
    saveBytes(buildHpcFile(file), path);
}

}  // namespace quolt::vellserial::writer
