/*
 * Exposes the setup parser through C. The create functions load YAML from text or a file and parse
 * it into a bundle. Each kind of thrown error is mapped to a status on an empty bundle. Destroy
 * frees every label, loudspeaker array and setup name that the parser allocated.
 */
#include "engine/setups/LoudspeakerSetupBundle.h"
#include "engine/setups/SpeakerSetupBundleParser.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace
{

px_loudspeaker_setup_bundle* emptyBundle(int32_t status)
{
    auto* bundle = new (std::nothrow) px_loudspeaker_setup_bundle{};
    if (bundle != nullptr)
        bundle->status = status;
    return bundle;
}

template <typename LoadYaml>
px_loudspeaker_setup_bundle* createBundle(LoadYaml&& loadYaml)
{
    using namespace quolt::pexa;
    try
    {
        // Releasing the parser's pointer hands ownership to the caller. If parsing throws first,
        // that pointer's deleter frees the partial bundle.
        return parseSpeakerSetupBundleFromYaml(loadYaml().getRootNode()).release();
    }
    catch (const file::YamlMissingNodeError&)
    {
        return emptyBundle(PX_LOUDSPEAKER_SETUP_MISSING_NODE);
    }
    catch (const file::YamlInvalidNodeAccessError&)
    {
        return emptyBundle(PX_LOUDSPEAKER_SETUP_INVALID_NODE_DATA_TYPE);
    }
    catch (const InvalidVersionStringError&)
    {
        return emptyBundle(PX_LOUDSPEAKER_SETUP_INVALID_VERSION_STRING);
    }
    catch (...)
    {
        return emptyBundle(PX_LOUDSPEAKER_SETUP_CONTENT_MALFORMED);
    }
}

}

extern "C" {

px_loudspeaker_setup_bundle* px_loudspeaker_setup_bundle_create_from_string(const char* yamlText)
{
    if (yamlText == nullptr)
        return emptyBundle(PX_LOUDSPEAKER_SETUP_CONTENT_MALFORMED);
    return createBundle([yamlText] { return quolt::pexa::file::Yaml::fromText(yamlText); });
}

px_loudspeaker_setup_bundle* px_loudspeaker_setup_bundle_create_from_file(const char* path)
{
    std::error_code error;
    // The error_code overload keeps exists from throwing; an error while checking also reports
    // FileNotFound.
    if (path == nullptr || !std::filesystem::exists(path, error))
        return emptyBundle(PX_LOUDSPEAKER_SETUP_FILE_NOT_FOUND);
    return createBundle([path] { return quolt::pexa::file::Yaml::fromFile(path); });
}

void px_loudspeaker_setup_bundle_destroy(px_loudspeaker_setup_bundle* bundle)
{
    if (bundle == nullptr)
        return;
    // The parser sets each count right after allocating its zeroed array, so this loop also walks
    // a bundle that was left partly filled.
    for (uint64_t s = 0; s < bundle->setupCount; ++s)
    {
        px_loudspeaker_setup& setup = bundle->setups[s];
        for (uint64_t l = 0; l < setup.loudspeakerCount; ++l)
            delete[] setup.loudspeakers[l].label;
        delete[] setup.loudspeakers;
        delete[] setup.name;
    }
    delete[] bundle->setups;
    delete bundle;
}

}
