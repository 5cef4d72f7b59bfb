/*
 * Bridges the C spatial structs to the quolt::pexa and talm functions. Each entry copies the C
 * fields into the C++ types, calls the matching function and copies the result fields back in the
 * same order. Null pointers are never dereferenced: a missing position becomes zeros and a missing
 * rotation becomes a default-constructed Ypr.
 */
#include "pexa/px_spatial.h"

#include "pexa/spatial/Spatial.h"
#include "talm/Math.h"

extern "C" {

px_polar_position px_polar_rotate(const px_polar_position* position, const px_rotation* rotation)
{
    // A null position is treated as straight ahead at azimuth 0 and elevation 0. The distance
    // field is never read, because rotatePolar always uses 1.
    const float azimuth = position ? position->azimuth : 0.0f;
    const float elevation = position ? position->elevation : 0.0f;
    const talm::Ypr<float> ypr = rotation ? talm::Ypr<float>{rotation->yaw, rotation->pitch, rotation->roll}
                                          : talm::Ypr<float>{};
    const auto rotated = quolt::pexa::rotatePolar(azimuth, elevation, ypr);
    return {rotated.azimuth, rotated.elevation, rotated.distance};
}

px_polar_position px_cartesian_to_polar(const px_cartesian_position* position)
{
    // Both conversions return an all-zero point for a null input instead of converting anything.
    if (!position)
        return {0.0f, 0.0f, 0.0f};
    const auto polar = quolt::pexa::cartesianToPolar({position->x, position->y, position->z});
    return {polar.azimuth, polar.elevation, polar.distance};
}

px_cartesian_position px_polar_to_cartesian(const px_polar_position* position)
{
    if (!position)
        return {0.0f, 0.0f, 0.0f};
    const auto c = quolt::pexa::polarToCartesian({position->azimuth, position->elevation, position->distance});
    return {c.x, c.y, c.z};
}

int px_nearest_azimuth_in_sequence(int azimuth, int step) { return talm::getNearestAzimuthInSequence(azimuth, step); }

float px_direct_distance_to_gain(float distance_m) { return quolt::pexa::directDistanceToGain(distance_m); }

float px_reflection_distance_to_gain(float distance_m) { return quolt::pexa::reflectionDistanceToGain(distance_m); }

float px_reverb_distance_to_gain(float distance_m) { return quolt::pexa::reverbDistanceToGain(distance_m); }

size_t px_calculate_rt60(size_t reverb_time, size_t length, float level_change_db)
{
    return quolt::pexa::calculateRt60(reverb_time, length, level_change_db);
}

} // extern "C"
