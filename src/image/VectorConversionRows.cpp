#include "image/VectorConversionRows.h"

#if TAMR_CONVERSION_AVX2
#include <immintrin.h>
#endif

#include "image/ConversionWeights.h"

namespace tamr {

bool VectorConversionRows()
{
#if TAMR_CONVERSION_AVX2
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

#if TAMR_CONVERSION_AVX2
// The same bytes sixteen pixels at a time. Each chroma pair (i, q) meets a
// pair of weights in one multiply-add, which is the weighted sum exactly;
// saturating to 16 bits and then to 0..255 is the clamp. The compiler's own
// vectorising of the plain loop spends most of its work on widening and on
// the three-byte interleave.
namespace vectors {
namespace {

using namespace conversion;

// Two 16-bit weights in one 32-bit lane, the first in the low half, to meet
// a pair of 16-bit samples in a multiply-add.
__attribute__((target("avx2"))) inline __m256i WeightPair(int fromI, int fromQ)
{
    const auto low = static_cast<std::uint16_t>(fromI);
    const auto high = static_cast<std::uint16_t>(fromQ);
    return _mm256_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(high) << 16) | low));
}

// One channel of sixteen pixels as 16-bit values in pixel order, from the
// (i, q) pairs of pixels 0-3 | 8-11 and 4-7 | 12-15 and Y + o alike.
__attribute__((target("avx2"))) inline __m256i Channel(__m256i iqLow, __m256i iqHigh, __m256i yLow, __m256i yHigh,
                                                       __m256i weights)
{
    const __m256i low = _mm256_add_epi32(yLow, _mm256_srai_epi32(_mm256_madd_epi16(iqLow, weights), kScaleShift));
    const __m256i high = _mm256_add_epi32(yHigh, _mm256_srai_epi32(_mm256_madd_epi16(iqHigh, weights), kScaleShift));
    return _mm256_packs_epi32(low, high);
}

// A vector's place at any address: the loads and stores below are unaligned.
template <typename Vector> Vector* At(void* at)
{
    return static_cast<Vector*>(at);
}

template <typename Vector> const Vector* At(const void* at)
{
    return static_cast<const Vector*>(at);
}

// Writes sixteen pixels from their chroma pairs and luminance.
__attribute__((target("avx2"))) inline void WriteSixteen(__m256i iqLow, __m256i iqHigh, __m256i y16, __m256i offset,
                                                         std::uint8_t* pixel)
{
    const __m256i ySign = _mm256_srai_epi16(y16, 15);
    const __m256i yLow = _mm256_add_epi32(_mm256_unpacklo_epi16(y16, ySign), offset);
    const __m256i yHigh = _mm256_add_epi32(_mm256_unpackhi_epi16(y16, ySign), offset);
    const __m256i b = Channel(iqLow, iqHigh, yLow, yHigh, WeightPair(kBlueFromI, kBlueFromQ));
    const __m256i g = Channel(iqLow, iqHigh, yLow, yHigh, WeightPair(kGreenFromI, kGreenFromQ));
    const __m256i r = Channel(iqLow, iqHigh, yLow, yHigh, WeightPair(kRedFromI, kRedFromQ));
    // Each 128-bit half: blue of its eight pixels, then green; red twice.
    const __m256i blueGreen = _mm256_packus_epi16(b, g);
    const __m256i red = _mm256_packus_epi16(r, r);
    // Byte k of a half's 24 output bytes is channel k % 3 of pixel k / 3: the
    // first 16 (0) and the last 8 (1), each from blue and green or from red.
    // An index of -1 gives 0.
    const __m256i fromBlueGreen0 = _mm256_setr_epi8(0, 8, -1, 1, 9, -1, 2, 10, -1, 3, 11, -1, 4, 12, -1, 5, 0, 8, -1, 1,
                                                    9, -1, 2, 10, -1, 3, 11, -1, 4, 12, -1, 5);
    const __m256i fromRed0 = _mm256_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, -1, 0, -1,
                                              -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
    const __m256i fromBlueGreen1 = _mm256_setr_epi8(13, -1, 6, 14, -1, 7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, 13,
                                                    -1, 6, 14, -1, 7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i fromRed1 = _mm256_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, 5, -1,
                                              -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i first =
        _mm256_or_si256(_mm256_shuffle_epi8(blueGreen, fromBlueGreen0), _mm256_shuffle_epi8(red, fromRed0));
    const __m256i rest =
        _mm256_or_si256(_mm256_shuffle_epi8(blueGreen, fromBlueGreen1), _mm256_shuffle_epi8(red, fromRed1));
    _mm_storeu_si128(At<__m128i>(pixel), _mm256_castsi256_si128(first));
    _mm_storel_epi64(At<__m128i>(pixel + 16), _mm256_castsi256_si128(rest));
    _mm_storeu_si128(At<__m128i>(pixel + 24), _mm256_extracti128_si256(first, 1));
    _mm_storel_epi64(At<__m128i>(pixel + 40), _mm256_extracti128_si256(rest, 1));
}

// Eight pixels' weighted sums of blue, green and red, shifted down, less
// `subtract`: pixels 0-3 in the low half, 4-7 in the high one. Reads four
// bytes past the eight pixels.
__attribute__((target("avx2"))) inline __m256i WeightedEight(const std::uint8_t* pixel, __m256i blueGreen, __m256i red,
                                                             __m256i subtract)
{
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(At<__m128i>(pixel))),
                                                  _mm_loadu_si128(At<__m128i>(pixel + 12)), 1);
    // Blue and green of each pixel as a pair of 16-bit values; red beside a 0.
    const __m256i toBlueGreen = _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1, 0, -1, 1, -1,
                                                 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
    const __m256i toRed = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 2, -1, -1, -1,
                                           5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(bytes, toBlueGreen), blueGreen),
                                         _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, toRed), red));
    return _mm256_sub_epi32(_mm256_srai_epi32(sum, kScaleShift), subtract);
}

} // namespace

__attribute__((target("avx2"))) std::size_t WeightedRow(const std::uint8_t* pixel, std::size_t count,
                                                        const std::array<int, 3>& rgbWeights, int subtract,
                                                        std::int16_t* out)
{
    const __m256i blueGreen = WeightPair(rgbWeights[2], rgbWeights[1]);
    const __m256i red = WeightPair(rgbWeights[0], 0);
    const __m256i less = _mm256_set1_epi32(subtract);
    std::size_t c = 0;
    for (; c + 18 <= count; c += 16) {
        const __m256i packed = _mm256_packs_epi32(WeightedEight(pixel + 3 * c, blueGreen, red, less),
                                                  WeightedEight(pixel + 3 * c + 24, blueGreen, red, less));
        // The pack takes the halves in turn: pixels 0-3, 8-11 | 4-7, 12-15.
        _mm256_storeu_si256(At<__m256i>(out + c), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return c;
}

__attribute__((target("avx2"))) std::size_t InverseRow(const std::int16_t* y, const std::int16_t* i,
                                                       const std::int16_t* q, std::size_t count, int o,
                                                       std::uint8_t* pixel)
{
    const __m256i offset = _mm256_set1_epi32(o);
    std::size_t c = 0;
    for (; c + 16 <= count; c += 16) {
        const __m256i i16 = _mm256_loadu_si256(At<__m256i>(i + c));
        const __m256i q16 = _mm256_loadu_si256(At<__m256i>(q + c));
        WriteSixteen(_mm256_unpacklo_epi16(i16, q16), _mm256_unpackhi_epi16(i16, q16),
                     _mm256_loadu_si256(At<__m256i>(y + c)), offset, pixel + 3 * c);
    }
    return c;
}

__attribute__((target("avx2"))) std::size_t InverseRowHalfChroma(const std::int16_t* y, const std::int16_t* i,
                                                                 const std::int16_t* q, std::size_t count, int o,
                                                                 std::uint8_t* pixel)
{
    const __m256i offset = _mm256_set1_epi32(o);
    std::size_t c = 0;
    for (; c + 16 <= count; c += 16) {
        // Eight chroma pairs, each repeated for its two pixels.
        const __m128i i8 = _mm_loadu_si128(At<__m128i>(i + c / 2));
        const __m128i q8 = _mm_loadu_si128(At<__m128i>(q + c / 2));
        const __m128i pairsLow = _mm_unpacklo_epi16(i8, q8);
        const __m128i pairsHigh = _mm_unpackhi_epi16(i8, q8);
        const __m256i pairs = _mm256_set_m128i(pairsHigh, pairsLow);
        // Pixels 0-3 | 8-11 take pairs 0, 0, 1, 1 | 4, 4, 5, 5; 4-7 | 12-15 the next two.
        WriteSixteen(_mm256_unpacklo_epi32(pairs, pairs), _mm256_unpackhi_epi32(pairs, pairs),
                     _mm256_loadu_si256(At<__m256i>(y + c)), offset, pixel + 3 * c);
    }
    return c;
}

} // namespace vectors
#endif

} // namespace tamr
