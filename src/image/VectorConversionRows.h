#pragma once
// The hottest conversion rows on AVX2 registers, giving the plain loops'
// bytes. Each converts what whole steps of sixteen pixels it can and says
// how many; the plain loops do the rest. Only where the processor has AVX2
// (VectorConversionRows()); elsewhere the plain loops do all.

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAMR_CONVERSION_AVX2 1
#endif

namespace tamr {

bool VectorConversionRows();

#if TAMR_CONVERSION_AVX2
namespace vectors {

// BGR pixels from Y + o and full-size chroma.
std::size_t InverseRow(const std::int16_t* y, const std::int16_t* i, const std::int16_t* q, std::size_t count, int o,
                       std::uint8_t* pixel);
// The same with each chroma sample serving two neighbouring pixels.
std::size_t InverseRowHalfChroma(const std::int16_t* y, const std::int16_t* i, const std::int16_t* q, std::size_t count,
                                 int o, std::uint8_t* pixel);
// (w[2] blue + w[1] green + w[0] red) >> 10, less `subtract`; leaves at
// least two pixels, past which its last load would read.
std::size_t WeightedRow(const std::uint8_t* pixel, std::size_t count, const std::array<int, 3>& rgbWeights,
                        int subtract, std::int16_t* out);

} // namespace vectors
#endif

} // namespace tamr
