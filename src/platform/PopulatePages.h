#pragma once
// Making fresh pages resident before a block is written whole: one call that
// takes them all costs less than the first-touch faults they would take one
// by one.

#include <cstddef>
#include <span>

namespace tamr {

// Blocks from this size on are worth the call.
inline constexpr std::size_t kPopulateBytes = std::size_t{1} << 20;

// The pages `bytes` lies on become resident and writable; false, and
// nothing done, where the system cannot (an older kernel, or no memory: the
// writes then fault as they would have).
bool PopulatePages(std::span<std::byte> bytes) noexcept;

template <typename T> bool PopulatePagesOf(std::span<T> values) noexcept
{
    return PopulatePages(std::as_writable_bytes(values));
}

} // namespace tamr
