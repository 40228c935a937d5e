#pragma once
// The integer weights of the conversions between BGR pixels and the codec's
// Y, I and Q samples, shared by the plain row loops and the vector ones.

#include "image/ColourSpace.h"

namespace tamr::conversion {

// Every weighted sum is divided by the weights' scale with one arithmetic
// shift, which rounds towards minus infinity.
inline constexpr int kScaleShift = 10;
static_assert(kYiqColourSpace.scale == 1 << kScaleShift);

inline constexpr const auto& kWeights = kYiqColourSpace.weights;
// The chromatic weights sum to 0, so the offset cancels in them and the
// subsampled chroma can be formed from colour differences.
static_assert(kWeights[1][0] + kWeights[1][1] + kWeights[1][2] == 0);
static_assert(kWeights[2][0] + kWeights[2][1] + kWeights[2][2] == 0);

// Inverse weights, also scaled by 1024: blue, green and red from I and Q.
inline constexpr int kBlueFromI = -1133;
inline constexpr int kBlueFromQ = 1744;
inline constexpr int kGreenFromI = -279;
inline constexpr int kGreenFromQ = -662;
inline constexpr int kRedFromI = 979;
inline constexpr int kRedFromQ = 636;

} // namespace tamr::conversion
