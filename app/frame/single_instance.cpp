// The frame lock: one open file description per process holds it, so another open of the same file
// (another process, or a test standing in for one) sees it as held.
#include "app/frame/single_instance.h"

#include "app/frame/window_classes.h"
#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int& HeldLock() {
    static int fd = -1;
    return fd;
}

const win32::ResetRegistration kResetSingleInstance([] { ReleaseFrameLock(); });

int OpenLockFile() { return open(FrameLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }

bool HeldElsewhere() {
    if (HeldLock() >= 0) return false;
    int fd = OpenLockFile();
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);  // also drops the lock when it was taken for the test
    return held;
}

}  // namespace

std::string FrameLockPath() {
    std::string folder = SettingsFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + kFrameLockFileName;
}

bool AnotherFrameExists() { return FindWindow(kMainFrameClass, nullptr) != 0 || HeldElsewhere(); }

bool AcquireFrameLock() {
    if (HeldLock() >= 0) return true;
    int fd = OpenLockFile();
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    HeldLock() = fd;
    return true;
}

void ReleaseFrameLock() {
    if (HeldLock() < 0) return;
    flock(HeldLock(), LOCK_UN);
    close(HeldLock());
    HeldLock() = -1;
}
