#include "engine/setups/SpeakerSetups.h"

#include "engine/setups/LoudspeakerSetupBundle.h"
#include "engine/setups/SpeakerSetupBundleParser.h"

namespace quolt::mirova::engine
{

std::vector<SpeakerSetup> parseSpeakerSetups(const std::string& yamlText)
{
    const pexa::LoudspeakerSetupBundlePtr bundle(px_loudspeaker_setup_bundle_create_from_string(yamlText.c_str()));
    switch (bundle ? bundle->status : PX_LOUDSPEAKER_SETUP_CONTENT_MALFORMED)
    {
        case PX_LOUDSPEAKER_SETUP_SUCCESS: break;
        case PX_LOUDSPEAKER_SETUP_MISSING_NODE: throw YamlMissingNodeException();
        case PX_LOUDSPEAKER_SETUP_INVALID_NODE_DATA_TYPE: throw YamlInvalidNodeAccessException();
        case PX_LOUDSPEAKER_SETUP_INVALID_VERSION_STRING: throw YamlInvalidVersionStringException();
        default: throw YamlContentMalformedException();
    }

    std::vector<SpeakerSetup> setups(bundle->setupCount);
    for (uint64_t s = 0; s < bundle->setupCount; ++s)
    {
        const px_loudspeaker_setup& record = bundle->setups[s];
        setups[s].name.assign(record.name, record.nameSize - 1);
        setups[s].speakers.reserve(record.loudspeakerCount);
        for (uint64_t l = 0; l < record.loudspeakerCount; ++l)
        {
            const px_loudspeaker& loudspeaker = record.loudspeakers[l];
            setups[s].speakers.push_back({loudspeaker.isLfe,
                                          static_cast<int32_t>(loudspeaker.azimuth),
                                          static_cast<int32_t>(loudspeaker.elevation),
                                          std::string(loudspeaker.label, loudspeaker.labelSize - 1)});
        }
    }
    return setups;
}

}
