// The conversions between BGR pixels and Y, I, Q planes on a 2788 × 2085
// picture, with the plain loops and with the fastest the processor has: the
// encoder's three components one at a time, and the decoder's inverse.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "image/ColourConversion.h"

namespace {

constexpr int kWidth = 2788;
constexpr int kHeight = 2085;
constexpr std::int16_t kOffset = 128;

tamr::ConversionLoops LoopsOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? tamr::ConversionLoops::Plain : tamr::ConversionLoops::Fastest;
}

std::vector<std::uint8_t> NoisePixels(std::size_t rowBytes)
{
    std::vector<std::uint8_t> bytes(rowBytes * kHeight);
    std::mt19937 generator(5);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

void BM_PixelsToComponents(benchmark::State& state)
{
    const std::size_t rowBytes = (kWidth * 3 + 3) / 4 * 4;
    const std::vector<std::uint8_t> bytes = NoisePixels(rowBytes);
    const tamr::ConstPixelView pixels{bytes, kWidth, kHeight, static_cast<int>(rowBytes - kWidth * 3)};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kWidth) * kHeight);
    const tamr::PlaneView plane{samples, kWidth, kHeight};
    for (auto _ : state) {
        for (const auto component : {tamr::YiqComponent::Y, tamr::YiqComponent::I, tamr::YiqComponent::Q})
            benchmark::DoNotOptimize(tamr::RgbToYiqComponent(pixels, kOffset, component, false, plane, LoopsOf(state)));
        benchmark::ClobberMemory();
    }
}

void BM_ComponentsToPixels(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(kWidth) * kHeight;
    std::vector<std::int16_t> y(count);
    std::vector<std::int16_t> i(count);
    std::vector<std::int16_t> q(count);
    std::mt19937 generator(6);
    for (std::size_t k = 0; k < count; ++k) {
        y[k] = static_cast<std::int16_t>(generator() % 256) - kOffset;
        i[k] = static_cast<std::int16_t>(static_cast<int>(generator() % 300) - 150);
        q[k] = static_cast<std::int16_t>(static_cast<int>(generator() % 300) - 150);
    }
    const tamr::ConstYiqPlanes planes{{y, kWidth, kHeight}, {i, kWidth, kHeight}, {q, kWidth, kHeight}};
    const std::size_t rowBytes = (kWidth * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(rowBytes * kHeight);
    const tamr::PixelView pixels{bytes, kWidth, kHeight, static_cast<int>(rowBytes - kWidth * 3)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(tamr::YiqToRgbFull(planes, kOffset, pixels, LoopsOf(state)));
        benchmark::ClobberMemory();
    }
}

} // namespace

// Argument 0: the plain loops; 1: the fastest.
BENCHMARK(BM_PixelsToComponents)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComponentsToPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
