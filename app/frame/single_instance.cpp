// The frame lock: one open file description per process holds it, so another open of the same file
// (another process, or a test standing in for one) sees it as held. Its text, "<process id> <frame>",
// names where a second start hands its organisation.
#include "app/frame/single_instance.h"

#include "app/base/file_texts.h"
#include "app/documents/organisation_files.h"
#include "app/frame/field_launchers.h"
#include "app/frame/window_classes.h"
#include "app/repository/organisation_file_command.h"
#include "app/repository/startup_choice.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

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

// The longest text a post between programs carries.
constexpr size_t kLongestHandedPath = 255;

std::string ProductName() { return LoadFileString(file_string::kProductName); }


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

bool AcceptHandOvers(HWND frame) {
    if (HeldLock() < 0 || !IsWindow(frame)) return false;
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%lu %lu\n", static_cast<unsigned long>(::getpid()),
                                static_cast<unsigned long>(frame));
    if (::ftruncate(HeldLock(), 0) != 0 || ::pwrite(HeldLock(), text, static_cast<size_t>(n), 0) != n) return false;
    if (!ListenForCrossPosts()) return false;
    TakeCrossPostsFromAnyProgram(frame, {kHandOverMessage});
    return true;
}

std::string HandOverToRunningProgram(const std::string& commandLine) {
    std::string path = commandLine;
    if (!path.empty() && path.front() == '"') path = path.size() >= 2 ? path.substr(1, path.size() - 2) : std::string();
    if (!path.empty()) {
        if (LowerExtension(path) != ".org")
            return ProductName() + " is running already. Only an organization file (.org) can be handed to it: open " +
                   NativePathText(path) + " from its File menu.";
        // A path relative to the second start's folder means nothing to the running program.
        path = WholeOrganisationPath(path);
        if (path.size() > kLongestHandedPath)
            return ProductName() + " is running already, but the path of the organization is too long to hand to it: " +
                   NativePathText(path);
    }
    unsigned long program = 0, frame = 0;
    std::ifstream lock(FrameLockPath());
    const bool named = static_cast<bool>(lock >> program >> frame) && program != 0 && frame != 0;
    if (named && PostMessageWithTextToProgram(static_cast<DWORD>(program), static_cast<HWND>(frame), kHandOverMessage,
                                              0, path))
        return {};
    std::string why = ProductName() + " is running already but does not answer.";
    if (!path.empty()) why += " The organization " + NativePathText(path) + " was not opened.";
    return why;
}

void TakeHandOver(HWND frame, HGLOBAL text) {
    std::string path;
    if (text) {
        if (const char* p = static_cast<const char*>(GlobalLock(text))) {
            path = p;
            GlobalUnlock(text);
        }
        GlobalFree(text);
    }
    if (!IsWindow(frame)) return;
    // With a dialog of the program open, the dialog comes to the front with the frame.
    const bool dialogOpen = !IsWindowEnabled(frame);
    HWND front = frame;
    if (dialogOpen)
        if (HWND active = GetActiveWindow(); active != 0 && active != frame) front = active;
    if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
    SetForegroundWindow(front);
    if (path.empty()) return;
    if (dialogOpen) {
        const std::string why = "The organization " + NativePathText(path) +
                                " was handed from another start and not opened: close the dialog that is open, then "
                                "open it with File > Open Organization.";
        MessageBoxA(front, why.c_str(), ProductName().c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The open organisation is closed before another is opened: a file that cannot be one is refused
    // first, so the user keeps what was open.
    if (const std::string refusal = OrganisationFileRefusal(path); !refusal.empty()) {
        std::string why = refusal + "\nIt was handed from another start and not opened";
        why += Organisation().open ? "; the organization that is open stays open." : ".";
        MessageBoxA(front, why.c_str(), ProductName().c_str(), MB_OK | MB_ICONSTOP);
        return;
    }
    OpenOrganizationByPath(path.c_str());
}
