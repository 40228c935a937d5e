#include "image/NewerCodecsModule.h"

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace tamr {
namespace {

// The module checks that it was built with the same sources as its caller,
// since its tables hold the core's own types.
using Entry = const void* (*)(const char* version);

struct OpenedModule {
    void* handle = nullptr;
    std::string failure;
};

OpenedModule Open()
{
    const std::string path = NewerCodecsModulePath();
    // RTLD_LOCAL: the codec libraries' symbols stay out of the global scope.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return {nullptr, "tamr's module of newer codecs did not load: " + std::string(why ? why : path)};
    }
    // Never closed: threads may be inside the libraries until the process ends.
    return {handle, {}};
}

// A path with every link resolved; empty when it names nothing.
std::string Resolved(const char* path)
{
    std::array<char, PATH_MAX> resolved{};
    return realpath(path, resolved.data()) != nullptr ? resolved.data() : std::string();
}

// The file the calling code was loaded from: the program itself, the shared
// library or the Python module.
std::string FileOfThisCode()
{
    Dl_info info{};
    link_map* object = nullptr;
    if (dladdr1(reinterpret_cast<const void*>(&FileOfThisCode), &info, reinterpret_cast<void**>(&object),
                RTLD_DL_LINKMAP) == 0 ||
        object == nullptr)
        return {};
    // The program's own entry has no name (and dladdr's is only its argv[0]).
    return Resolved(object->l_name[0] != '\0' ? object->l_name : "/proc/self/exe");
}

} // namespace

std::string NewerCodecsModulePath()
{
    const std::string buildFolder = Resolved(TAMR_BUILD_FOLDER);
    if (!buildFolder.empty() && FileOfThisCode().starts_with(buildFolder + "/"))
        return buildFolder + "/" TAMR_MODULE_FILE;
    return TAMR_INSTALLED_MODULE;
}

ModuleEntry NewerCodecsEntry(const char* name)
{
    // Opened once per process, whichever thread asks first.
    static const OpenedModule module = Open();
    if (module.handle == nullptr)
        return {nullptr, module.failure};
    const auto entry = reinterpret_cast<Entry>(dlsym(module.handle, name));
    if (entry == nullptr)
        return {nullptr, "tamr's module of newer codecs has no entry " + std::string(name)};
    const void* table = entry(TAMR_MODULE_VERSION);
    if (table == nullptr)
        return {nullptr, "tamr's module of newer codecs is of another build of tamr than this program"};
    return {table, {}};
}

} // namespace tamr
