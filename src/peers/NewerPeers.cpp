#include "peers/NewerPeers.h"

#include <utility>

#include "image/NewerCodecsModule.h"

namespace tamr {
namespace {

// The module's function, or the failure every call gives without it.
template <typename Function> std::pair<Function, std::string> Peer(Function NewerPeers::*member)
{
    ModuleEntry entry = NewerCodecsEntry(kNewerPeersEntry);
    if (entry.table == nullptr)
        return {nullptr, std::move(entry.failure)};
    if (Function function = static_cast<const NewerPeers*>(entry.table)->*member; function != nullptr)
        return {function, {}};
    return {nullptr, std::string(kModuleLacksLibrary)};
}

PeerPicture CodeWith(CodeAtQualityFunction NewerPeers::*member, ConstPixelView picture, int bytesPerPixel, int quality)
{
    auto [code, failure] = Peer(member);
    return code != nullptr ? code(picture, bytesPerPixel, quality) : PeerFailure(std::move(failure));
}

PeerPicture DecodeWith(DecodeFunction NewerPeers::*member, std::span<const std::uint8_t> coded, ConstPixelView like,
                       int bytesPerPixel)
{
    auto [decode, failure] = Peer(member);
    return decode != nullptr ? decode(coded, like, bytesPerPixel) : PeerFailure(std::move(failure));
}

std::string DescribeWith(std::string (*NewerPeers::*member)())
{
    auto [describe, failure] = Peer(member);
    return describe != nullptr ? describe() : failure;
}

} // namespace

PeerPicture CodeAvif444(ConstPixelView picture, int bytesPerPixel, int quality)
{
    return CodeWith(&NewerPeers::codeAvif444, picture, bytesPerPixel, quality);
}

PeerPicture CodeAvif420(ConstPixelView picture, int bytesPerPixel, int quality)
{
    return CodeWith(&NewerPeers::codeAvif420, picture, bytesPerPixel, quality);
}

PeerPicture DecodeAvif(std::span<const std::uint8_t> coded, ConstPixelView like, int bytesPerPixel)
{
    return DecodeWith(&NewerPeers::decodeAvif, coded, like, bytesPerPixel);
}

std::string DescribeAvif444()
{
    return DescribeWith(&NewerPeers::describeAvif444);
}

std::string DescribeAvif420()
{
    return DescribeWith(&NewerPeers::describeAvif420);
}

PeerPicture CodeJxl(ConstPixelView picture, int bytesPerPixel, int quality)
{
    return CodeWith(&NewerPeers::codeJxl, picture, bytesPerPixel, quality);
}

PeerPicture DecodeJxl(std::span<const std::uint8_t> coded, ConstPixelView like, int bytesPerPixel)
{
    return DecodeWith(&NewerPeers::decodeJxl, coded, like, bytesPerPixel);
}

std::string DescribeJxl()
{
    return DescribeWith(&NewerPeers::describeJxl);
}

} // namespace tamr
