// The module of newer codecs: programs start without its libraries, and it
// hands its tables only to a caller of its own build.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "image/NewerCodecsModule.h"
#include "image/NewerReaders.h"
#include "peers/NewerPeers.h"
#include "support/CliRunner.h"

namespace tamr {
namespace {

TEST(NewerCodecsModuleTest, TheCommandLineStartsWithoutTheNewerCodecLibraries)
{
    const test::ScratchDir scratch;
    // The dynamic loader lists what the program loads at start, and stops.
    const test::CliRun run = test::RunCli("--version", scratch, "export LD_TRACE_LOADED_OBJECTS=1;");
    ASSERT_NE(run.out.find("libjpeg"), std::string::npos) << run.out;
    for (const char* library : {"libavif", "libheif", "libjxl", "libhwy"})
        EXPECT_EQ(run.out.find(library), std::string::npos) << library;
}

TEST(NewerCodecsModuleTest, EntriesAnswerOnlyTheirOwnBuild)
{
    ASSERT_NE(NewerCodecsEntry(kNewerReadersEntry).table, nullptr) << NewerCodecsEntry(kNewerReadersEntry).failure;
    ASSERT_NE(NewerCodecsEntry(kNewerPeersEntry).table, nullptr);
    EXPECT_FALSE(NewerCodecsEntry("tamr_no_such_entry").failure.empty());

    void* module = dlopen(NewerCodecsModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* name : {kNewerReadersEntry, kNewerPeersEntry}) {
        const auto entry = reinterpret_cast<const void* (*)(const char*)>(dlsym(module, name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry("0.0"), nullptr) << name;
        EXPECT_EQ(entry(nullptr), nullptr) << name;
    }
    dlclose(module);
}

} // namespace
} // namespace tamr
