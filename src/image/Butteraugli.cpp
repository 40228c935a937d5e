#include "image/Butteraugli.h"

#include "image/NewerCodecsModule.h"
#include "image/NewerReaders.h"

namespace tamr {

bool ButteraugliAvailable()
{
#ifdef TAMR_HAVE_JXL
    return true;
#else
    return false;
#endif
}

std::optional<ButteraugliFigures> MeasureButteraugli(ConstPixelView original, ConstPixelView decoded, int bytesPerPixel,
                                                     bool withMap)
{
    if (!ButteraugliAvailable())
        return std::nullopt;
    // Without the module the measure fails as the library's own failures do.
    const ModuleEntry entry = NewerCodecsEntry(kNewerReadersEntry);
    const auto* readers = static_cast<const NewerReaders*>(entry.table);
    if (readers == nullptr || readers->butteraugli == nullptr)
        return std::nullopt;
    return readers->butteraugli(original, decoded, bytesPerPixel, withMap);
}

} // namespace tamr
