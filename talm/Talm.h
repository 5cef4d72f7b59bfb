#pragma once

// Convenience header for the whole foundation library.

#include "talm/AudioBuffer.h"
#include "talm/Coordinates.h"
#include "talm/Exceptions.h"
#include "talm/Math.h"
#include "talm/Matrix.h"
#include "talm/SmoothValue.h"
#include "talm/Units.h"
