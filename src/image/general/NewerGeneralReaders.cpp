// The AVIF, HEIF and JPEG XL readers: each calls its reader in the module of
// newer codecs, opened on first use, or refuses the file saying why the
// module could not be used. Built for the kinds whose library was found.

#include "image/NewerCodecsModule.h"
#include "image/NewerReaders.h"
#include "image/general/GeneralPicture.h"
#include "image/general/GeneralReaders.h"

namespace tamr {
namespace {

[[maybe_unused]] PictureReadResult ReadWith(ModuleReader NewerReaders::*member, std::string_view kind,
                                            std::span<const std::uint8_t> bytes, const Limits& limits)
{
    const ModuleEntry entry = NewerCodecsEntry(kNewerReadersEntry);
    if (entry.table == nullptr)
        return RefusedAs(kind, entry.failure);
    const ModuleReader read = static_cast<const NewerReaders*>(entry.table)->*member;
    return read != nullptr ? read(bytes, limits) : RefusedAs(kind, kModuleLacksLibrary);
}

} // namespace

#if defined(TAMR_HAVE_AVIF)
PictureReadResult ReadAvifGeneral(std::span<const std::uint8_t> bytes, const Limits& limits)
{
    return ReadWith(&NewerReaders::avif, "AVIF", bytes, limits);
}
PictureReadResult ReadAvifGeneralHead(std::span<const std::uint8_t> bytes, const Limits& limits)
{
    return ReadWith(&NewerReaders::avifHead, "AVIF", bytes, limits);
}
#endif
#if defined(TAMR_HAVE_HEIF)
PictureReadResult ReadHeifGeneral(std::span<const std::uint8_t> bytes, const Limits& limits)
{
    return ReadWith(&NewerReaders::heif, "HEIF", bytes, limits);
}
PictureReadResult ReadHeifGeneralHead(std::span<const std::uint8_t> bytes, const Limits& limits)
{
    return ReadWith(&NewerReaders::heifHead, "HEIF", bytes, limits);
}
#endif
#if defined(TAMR_HAVE_JXL)
PictureReadResult ReadJxlGeneral(std::span<const std::uint8_t> bytes, const Limits& limits)
{
    return ReadWith(&NewerReaders::jxl, "JPEG XL", bytes, limits);
}
PictureReadResult ReadJxlGeneralHead(std::span<const std::uint8_t> bytes, const Limits& limits)
{
    return ReadWith(&NewerReaders::jxlHead, "JPEG XL", bytes, limits);
}
#endif

} // namespace tamr
