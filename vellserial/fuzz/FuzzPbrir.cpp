/*
 * Fuzz target that reaches the PBRIR reader through pexa::PbrirFactory and a pexa::Pbrir for each
 * sample rate the file declares. For every position plus one extra and seven orientations, it
 * reads buffers and ITD/delay pairs through the non-throwing find forms, then through the throwing
 * getters, where only IrNotFoundException is expected. The LFE set's room part at orientation 0 is
 * read last.
 */
#include "FuzzSupport.h"

#include "vellserial/Pbrir.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quolt;
    try
    {
        const pexa::PbrirFactory factory(std::make_unique<fuzzing::MemoryFactory>(data, size));
        auto dat = factory.createPbrirDat("fuzz");
        volatile float sink = 0.f;
        for (const int rate : dat->getAvailableSampleRates())
        {
            const pexa::Pbrir pbrir("fuzz", rate, factory);
            auto positions = pbrir.getAvailableSpeakerPositions();
            // Adds {0, -30, 1}, a position the file may lack, so the miss path of
            // findSetFromPosition and of the getters runs too.
            positions.push_back({0, -30, 1});
            for (const auto& position : positions)
                for (const int orientation : {-150, -30, 0, 15, 30, 45, 180})
                {
                    if (const auto* set = pbrir.findSetFromPosition(position))
                    {
                        for (const auto part : {vellserial::PbrirPartType::Direct, vellserial::PbrirPartType::Room})
                            if (const auto* buffer = set->findAudioBuffer(part, orientation))
                                sink = sink + fuzzing::touch(*buffer);
                        if (const auto* values = set->findItdAndDelay(orientation))
                            sink = sink + float(values->first + values->second);
                    }
                    // Any other exception leaves this handler; a std::runtime_error ends the whole
                    // rate loop in the outer catch.
                    try
                    {
                        sink = sink + fuzzing::touch(pbrir.getIrFromPosition(position, pexa::PbrirPartType::Room, orientation));
                        sink = sink + float(pbrir.getRoomPartDelayFromPosition(position, orientation));
                    }
                    catch (const pexa::IrNotFoundException&)
                    {
                    }
                }
            if (const auto lfe = pbrir.getLfeId())
                if (const auto* set = pbrir.findSetFromId(*lfe))
                    if (const auto* buffer = set->findAudioBuffer(vellserial::PbrirPartType::Room, 0))
                        sink = sink + fuzzing::touch(*buffer);
        }
    }
    catch (const std::runtime_error&)
    {
        // Every rejection of a damaged file is an exception of the reader family.
    }
    return 0;
}
