#pragma once

#include "plugin/Processor.h"

#include <gtest/gtest.h>

namespace quolt::mirova::test {

// A processor whose editor opens at scale 1, whatever the preferences say.
struct EditorFixture : testing::Test {
    EditorFixture() { processor.getPersistentPropertySet().getScaleFactorValue().set(1.0f); }
    Processor processor;
};

} // namespace quolt::mirova::test
