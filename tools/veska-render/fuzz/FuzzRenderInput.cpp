// Sound files through the reader as veska-render reads its input: open, then read to the end in
// blocks. Opening may refuse the file (AudioFileException); a file it opens reads no more frames
// than it declares, and every sample read is finite.

#include "tools/fuzz/InputFile.h"
#include "tools/veska-render/AudioFile.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace quolt::mirova::offline;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzing::writeInputFile(data, size, ".wav");
    try {
        AudioFileReader reader(path);
        const AudioFileInfo& info = reader.info();
        if (info.channels > 64 || info.frames > (1 << 22))
            return 0; // larger than any input worth rendering here; nothing more to learn
        constexpr long long block = 1024;
        std::vector<std::vector<float>> planar(static_cast<size_t>(info.channels), std::vector<float>(block));
        std::vector<float*> channels;
        for (auto& c : planar)
            channels.push_back(c.data());
        long long total = 0;
        while (const long long got = reader.read(channels.data(), block)) {
            total += got;
            for (const auto& c : planar)
                for (long long i = 0; i < got; ++i)
                    if (!std::isfinite(c[static_cast<size_t>(i)]))
                        std::abort();
        }
        if (total > info.frames)
            std::abort();
    } catch (const AudioFileException&) {
    }
    return 0;
}
