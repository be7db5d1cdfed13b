// The test programs' guard against libraries with thread-local storage loaded after start.
#include "platform/testing/tls_guard.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>

namespace {

bool AnyEndsWith(const std::vector<std::string>& paths, const std::string& file) {
    return std::any_of(paths.begin(), paths.end(), [&file](const std::string& path) {
        return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
    });
}

TEST(ThreadLocalGuardTest, ALibraryWithThreadLocalStorageLoadedLater_IsNamedUntilUnloaded) {
    EXPECT_EQ(ThreadLocalLibrariesLoadedLater(), std::vector<std::string>{}) << "nothing loaded on demand yet";
    void* module = dlopen(PROCYRA_THREAD_LOCAL_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto count = reinterpret_cast<int (*)()>(dlsym(module, "ThreadLocalModuleCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(), 2);  // its block holds the count
    EXPECT_TRUE(AnyEndsWith(ThreadLocalLibrariesLoadedLater(), "/libthread_local_module.so"))
        << ::testing::PrintToString(ThreadLocalLibrariesLoadedLater());
    ASSERT_EQ(dlclose(module), 0);
    EXPECT_EQ(ThreadLocalLibrariesLoadedLater(), std::vector<std::string>{}) << "unloaded, so no block is left to read";
}

}  // namespace
