#pragma once

#include "core/HeadOrientation.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// opentrack's "UDP over network" output: one datagram per pose, six IEEE-754 doubles in the
// sender's byte order (little-endian on every platform opentrack runs on): x, y, z in cm, then
// yaw, pitch, roll in degrees. The angles are opentrack's output after its own mapping and axis
// inversions, and its convention is VESKA's: yaw + turns right, pitch + looks up, roll + lowers
// the right ear, heading then pitch then bank (compat/euler.cpp). Its own consumers show it: the
// X-Plane plug-in writes yaw, pitch and roll unchanged into the pilot's head heading, pitch and
// roll (x-plane-plugin/plugin.c); SimConnect gets the pitch negated, FlightGear the yaw and roll
// (proto-simconnect, proto-flightgear), each to its simulator's own signs. The position is
// checked but not used. Pure function, safe from any thread, no allocation.
namespace quolt::mirova::core {

inline constexpr std::size_t opentrackDatagramBytes = 48;

// Empty for a datagram of another size or with any value that is not finite.
std::optional<HeadOrientation> decodeOpentrackDatagram(std::span<const std::uint8_t> datagram);

} // namespace quolt::mirova::core
