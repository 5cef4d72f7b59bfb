#ifndef PEXA_PX_SPATIAL_H
#define PEXA_PX_SPATIAL_H

/* Spatial helpers: head rotation, coordinate conversion, grid snapping and distance laws.
 * Pure functions: allocation- and lock-free, safe from any thread; nothing here throws.
 * Angles in degrees: azimuth 0 ahead and positive to the right, elevation positive up;
 * Cartesian x right, y up, z front. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct px_polar_position {
    float azimuth;
    float elevation;
    float distance;
} px_polar_position;

typedef struct px_rotation {
    float yaw;
    float pitch;
    float roll;
} px_rotation;

typedef struct px_cartesian_position {
    float x;
    float y;
    float z;
} px_cartesian_position;

/* Direction seen from a head turned by yaw, then pitch, then roll. The input distance is
 * ignored (1 is used). Azimuth in (-180, 180]; straight up reads about 89.94 in elevation. */
px_polar_position px_polar_rotate(const px_polar_position* position, const px_rotation* rotation);
px_polar_position px_cartesian_to_polar(const px_cartesian_position* position);
px_cartesian_position px_polar_to_cartesian(const px_polar_position* position);
/* Nearest point of the grid 0, step, 2 step, ... reported in (-180, 180]; the earlier grid
 * point wins a tie. A step of 0 returns the azimuth unchanged. */
int px_nearest_azimuth_in_sequence(int azimuth, int step);

float px_direct_distance_to_gain(float distance_m);
float px_reflection_distance_to_gain(float distance_m);
float px_reverb_distance_to_gain(float distance_m);
size_t px_calculate_rt60(size_t reverb_time, size_t length, float level_change_db);

#ifdef __cplusplus
}
#endif

#endif
