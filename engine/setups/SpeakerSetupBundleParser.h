#pragma once

#include "engine/setups/LoudspeakerSetupBundle.h"
#include "engine/setups/Yaml.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace quolt::pexa
{

struct InvalidVersionStringError : std::runtime_error
{
    InvalidVersionStringError() : std::runtime_error("Invalid version string") {}
};

struct LoudspeakerSetupBundleDeleter
{
    void operator()(px_loudspeaker_setup_bundle* bundle) const { px_loudspeaker_setup_bundle_destroy(bundle); }
};
using LoudspeakerSetupBundlePtr = std::unique_ptr<px_loudspeaker_setup_bundle, LoudspeakerSetupBundleDeleter>;

// "major.minor.patch": split at every run of dots; exactly three pieces, each read as its leading
// decimal integer (no digits reads as 0). Any other piece count raises InvalidVersionStringError.
px_loudspeaker_setup_version parseVersionString(const std::string& text);

// Reads a setup document into a bundle with status 0. Raises the file::Yaml* errors for absent or
// mistyped nodes and InvalidVersionStringError for a bad version. Angles must be finite and fit a
// 32-bit integer once truncated; others count as an invalid data type.
LoudspeakerSetupBundlePtr parseSpeakerSetupBundleFromYaml(const file::YamlNode& root);

}
