#pragma once
// Inside view of px_prepared_ir for the render layer's own sources.

#include "engine/render/PreparedIr.h"
#include "pexa/convolution/CrossfadedManager.h"
#include "pexa/convolution/Manager.h"

#include <memory>

struct px_prepared_ir {
    // One level: spectra alone. Two (the channel bank's LeveledMatrix): spectra for the first
    // level, rest for the second.
    std::shared_ptr<const quolt::pexa::convolution::PreparedIr> spectra;
    std::shared_ptr<const quolt::pexa::convolution::PreparedIr> rest;
};
