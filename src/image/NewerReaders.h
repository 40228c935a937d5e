#pragma once
// What the module of newer codecs (NewerCodecsModule.h) gives the image
// layer: the AVIF, HEIF and JPEG XL readers and the Butteraugli distance.
// An entry is null when its library was missing from the build.

#include <cstdint>
#include <optional>
#include <span>

#include "image/Butteraugli.h"
#include "image/PictureReadResult.h"
#include "platform/Limits.h"

namespace tamr {

using ModuleReader = PictureReadResult (*)(std::span<const std::uint8_t> bytes, const Limits& limits);

struct NewerReaders {
    ModuleReader avif = nullptr;
    ModuleReader avifHead = nullptr;
    ModuleReader heif = nullptr;
    ModuleReader heifHead = nullptr;
    ModuleReader jxl = nullptr;
    ModuleReader jxlHead = nullptr;
    std::optional<ButteraugliFigures> (*butteraugli)(ConstPixelView original, ConstPixelView decoded, int bytesPerPixel,
                                                     bool withMap) = nullptr;
};

inline constexpr char kNewerReadersEntry[] = "tamr_newer_readers";

// Defined in the module alone, behind the functions of the same names in the
// namespace above (GeneralReaders.h, Butteraugli.h).
namespace newer {
PictureReadResult ReadAvifGeneral(std::span<const std::uint8_t> bytes, const Limits& limits);
PictureReadResult ReadAvifGeneralHead(std::span<const std::uint8_t> bytes, const Limits& limits);
PictureReadResult ReadHeifGeneral(std::span<const std::uint8_t> bytes, const Limits& limits);
PictureReadResult ReadHeifGeneralHead(std::span<const std::uint8_t> bytes, const Limits& limits);
PictureReadResult ReadJxlGeneral(std::span<const std::uint8_t> bytes, const Limits& limits);
PictureReadResult ReadJxlGeneralHead(std::span<const std::uint8_t> bytes, const Limits& limits);
std::optional<ButteraugliFigures> MeasureButteraugli(ConstPixelView original, ConstPixelView decoded, int bytesPerPixel,
                                                     bool withMap);
} // namespace newer

} // namespace tamr
