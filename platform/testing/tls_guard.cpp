#include "tls_guard.h"

#include <gtest/gtest.h>

#include <link.h>

#include <set>

namespace {

// The libraries with thread-local storage, by path (the program itself as "").
std::set<std::string> ThreadLocalLibraries() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_tls_modid != 0) static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name ? info->dlpi_name : "");
            return 0;
        },
        &names);
    return names;
}

// Taken while the program's static objects are made: every library it links is loaded by then.
const std::set<std::string>& AtStart() {
    static const std::set<std::string> atStart = ThreadLocalLibraries();
    return atStart;
}

class ThreadLocalLibrariesGuard : public ::testing::Environment {
public:
    void TearDown() override {
        const std::vector<std::string> later = ThreadLocalLibrariesLoadedLater();
        EXPECT_TRUE(later.empty()) << "libraries with thread-local storage loaded after start (link them at start: "
                                      "PROCYRA_TEST_START_LIBRARIES): "
                                   << ::testing::PrintToString(later);
    }
};

const bool tlsGuardInstalled = [] {
    AtStart();
    ::testing::AddGlobalTestEnvironment(new ThreadLocalLibrariesGuard);
    return true;
}();

}  // namespace

std::vector<std::string> ThreadLocalLibrariesLoadedLater() {
    std::vector<std::string> later;
    for (const std::string& name : ThreadLocalLibraries())
        if (!AtStart().count(name)) later.push_back(name);
    return later;
}
