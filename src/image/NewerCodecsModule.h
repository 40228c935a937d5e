#pragma once
// The libraries of the newer codecs (libavif, libheif, libjxl and what they
// pull in: AV1 and HEVC coders, highway, brotli) cost every run of a program
// about 12 ms and 5 MB when they are linked, though few runs use them. So
// their readers, peers and Butteraugli live in a module of tamr's own,
// tamr-newer-codecs.so, opened the first time one of them is called.

#include <string>
#include <string_view>

namespace tamr {

// What an entry of the module gives: its table, or why there is none.
struct ModuleEntry {
    const void* table = nullptr;
    std::string failure; // set when table is null
};

// What a call says when the module has no entry for its codec: its library
// was missing when the module was built.
inline constexpr std::string_view kModuleLacksLibrary = "tamr's module of newer codecs was built without its library";

// The table the module's entry `name` hands out for this build of tamr; the
// module is opened on the first call in a process and stays open, so a later
// call only looks the entry up.
ModuleEntry NewerCodecsEntry(const char* name);

// Where the module is looked for: beside the build's programs when the
// calling code runs from its build folder, else where it is installed.
std::string NewerCodecsModulePath();

} // namespace tamr
