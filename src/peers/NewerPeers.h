#pragma once
// The peers of the module of newer codecs (image/NewerCodecsModule.h): AVIF
// and JPEG XL. The functions below are what the codec table's rows call; each
// opens the module on first use and fails, saying why, when it cannot.

#include <string>

#include "peers/PeerCodecs.h"

namespace tamr {

struct NewerPeers {
    CodeAtQualityFunction codeAvif444 = nullptr;
    CodeAtQualityFunction codeAvif420 = nullptr;
    DecodeFunction decodeAvif = nullptr;
    std::string (*describeAvif444)() = nullptr;
    std::string (*describeAvif420)() = nullptr;
    CodeAtQualityFunction codeJxl = nullptr;
    DecodeFunction decodeJxl = nullptr;
    std::string (*describeJxl)() = nullptr;
};

inline constexpr char kNewerPeersEntry[] = "tamr_newer_peers";

PeerPicture CodeAvif444(ConstPixelView picture, int bytesPerPixel, int quality);
PeerPicture CodeAvif420(ConstPixelView picture, int bytesPerPixel, int quality);
PeerPicture DecodeAvif(std::span<const std::uint8_t> coded, ConstPixelView like, int bytesPerPixel);
std::string DescribeAvif444();
std::string DescribeAvif420();
PeerPicture CodeJxl(ConstPixelView picture, int bytesPerPixel, int quality);
PeerPicture DecodeJxl(std::span<const std::uint8_t> coded, ConstPixelView like, int bytesPerPixel);
std::string DescribeJxl();

} // namespace tamr
