// Setup texts through the parser: any text gives setups or one of the parser's four exceptions.
// Any other exception ends the program, which libFuzzer reports as a crash with its input.

#include "engine/setups/SpeakerSetups.h"

#include <cstddef>
#include <cstdint>

using namespace quolt::mirova::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        parseSpeakerSetups(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const YamlContentMalformedException&) {
    } catch (const YamlMissingNodeException&) {
    } catch (const YamlInvalidNodeAccessException&) {
    } catch (const YamlInvalidVersionStringException&) {
    }
    return 0;
}
