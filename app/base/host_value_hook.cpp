// The installed host value reader; reset with the platform so tests start without one.
#include "app/base/host_value_hook.h"

#include "platform/win32/test_reset.h"

namespace {

constexpr int32_t kNoRepositoryIndex = 7;

HostValueReader& InstalledHostValueReader() {
    static HostValueReader reader = nullptr;
    return reader;
}

const win32::ResetRegistration kResetHostValueReader([] { InstalledHostValueReader() = nullptr; });

}  // namespace

HostValueReader SetHostValueReader(HostValueReader reader) {
    HostValueReader previous = InstalledHostValueReader();
    InstalledHostValueReader() = reader;
    return previous;
}

int32_t ReadHostValue(int32_t index) {
    HostValueReader reader = InstalledHostValueReader();
    return reader ? reader(index) : -1;
}

// -1 (not served) counts as off.
bool NoRepositorySetting() { return ReadHostValue(kNoRepositoryIndex) > 0; }
