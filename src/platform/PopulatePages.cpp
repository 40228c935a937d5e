#include "platform/PopulatePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tamr {

bool PopulatePages(std::span<std::byte> bytes) noexcept
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || bytes.empty())
        return false;
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto end = reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size();
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(bytes.data()) / page * page;
    void* start = reinterpret_cast<void*>(first); // NOLINT(performance-no-int-to-ptr)
    // The pages' contents stay as they are: this only faults them in for writing.
    return madvise(start, end - first, MADV_POPULATE_WRITE) == 0;
}

} // namespace tamr
