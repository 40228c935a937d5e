// The two entries of the module of newer codecs (image/NewerCodecsModule.h):
// its readers and its peers, handed only to a caller of the same build.

#include <cstring>

#include "image/NewerReaders.h"
#include "peers/NewerPeers.h"
#if defined(TAMR_HAVE_AVIF)
#include "peers/PeerAvif.h"
#endif
#if defined(TAMR_HAVE_JXL)
#include "peers/PeerJxl.h"
#endif

namespace tamr {
namespace {

constexpr NewerReaders kReaders
{
#if defined(TAMR_HAVE_AVIF)
    .avif = newer::ReadAvifGeneral, .avifHead = newer::ReadAvifGeneralHead,
#endif
#if defined(TAMR_HAVE_HEIF)
    .heif = newer::ReadHeifGeneral, .heifHead = newer::ReadHeifGeneralHead,
#endif
#if defined(TAMR_HAVE_JXL)
    .jxl = newer::ReadJxlGeneral, .jxlHead = newer::ReadJxlGeneralHead, .butteraugli = newer::MeasureButteraugli,
#endif
};

constexpr NewerPeers kPeers
{
#if defined(TAMR_HAVE_AVIF)
    .codeAvif444 = newer::CodeAvif444, .codeAvif420 = newer::CodeAvif420, .decodeAvif = newer::DecodeAvif,
    .describeAvif444 = newer::DescribeAvif444, .describeAvif420 = newer::DescribeAvif420,
#endif
#if defined(TAMR_HAVE_JXL)
    .codeJxl = newer::CodeJxl, .decodeJxl = newer::DecodeJxl, .describeJxl = newer::DescribeJxl,
#endif
};

bool SameBuild(const char* version)
{
    return version != nullptr && std::strcmp(version, TAMR_MODULE_VERSION) == 0;
}

} // namespace
} // namespace tamr

extern "C" {

__attribute__((visibility("default"))) const void* tamr_newer_readers(const char* version)
{
    return tamr::SameBuild(version) ? &tamr::kReaders : nullptr;
}

__attribute__((visibility("default"))) const void* tamr_newer_peers(const char* version)
{
    return tamr::SameBuild(version) ? &tamr::kPeers : nullptr;
}

} // extern "C"
