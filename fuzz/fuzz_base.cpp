// The harnesses' shared ground. Files go to a work folder under /dev/shm when the machine has one,
// which keeps the file-heavy readers fast.
#include "fuzz/fuzz_base.h"

#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Every box is answered at once with its default button; a modal dialog is cancelled, as no one
// is there to fill it in.
class QuietPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& request) override { return MessageBoxDefaultButton(request.style); }
    void dialogShown(HWND dialog, const char*) override { EndDialog(dialog, IDCANCEL); }
};

struct BaseState {
    bool ready = false;
    std::string work;      // ends with '/'
    std::string settings;  // ends with '/'
    QuietPresenter presenter;
};

BaseState& Base() {
    static BaseState state;
    return state;
}

void RemoveWorkFolder() {
    std::error_code ignored;
    if (!Base().work.empty()) fs::remove_all(Base().work, ignored);
}

}  // namespace

bool FuzzRemoveWhenEnded(const std::string& folder) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The watcher reads the pipe as its input; the write end stays with this process alone (closed
    // on every exec), so the read ends when this process does, and not before.
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    // A session of its own: an interrupt of the harness's terminal or process group spares it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string script = "cat >/dev/null; rm -rf -- \"$0\"";
    std::string shell = "/bin/sh", flag = "-c", target = folder;
    char* argv[] = {shell.data(), flag.data(), script.data(), target.data(), nullptr};
    pid_t watcher = 0;
    const int spawned = posix_spawn(&watcher, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    if (spawned != 0) {
        close(ends[1]);
        return false;
    }
    // The write end is kept open, never written, for the life of the process.
    return true;
}

bool FuzzSetUpBase() {
    BaseState& s = Base();
    if (s.ready) return true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display is needed: no window is made
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "procyra-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("procyra fuzz: no work folder");
        return false;
    }
    s.work = pattern + "/";
    // A normal exit removes it at once; a finding ends the process without exit handlers.
    std::atexit(RemoveWorkFolder);
    if (!FuzzRemoveWhenEnded(s.work)) std::fprintf(stderr, "procyra fuzz: no watcher removes %s on a crash\n", s.work.c_str());
    s.settings = FuzzWorkFolder("settings");
    s.ready = true;
    FuzzResetPlatform();
    return true;
}

void FuzzResetPlatform() {
    PlatformResetForTests();
    SetSettingsFolder(Base().settings);
    SetPresenter(&Base().presenter);
}

std::string FuzzCleanPlatformFolder(const std::string& name) {
    FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
    FuzzResetPlatform();
    return FuzzWorkFolder(name);
}

// No kind of handle of the layer is in use more than in `kept`. A block the program keeps from one
// input to the next (and an input may free) is no leak: the counts may fall, and the lower ones hold
// from then on; none may grow.
void FuzzRequireNoMoreHandlesThan(LiveHandleCounts& kept) {
    const LiveHandleCounts now = CountLiveHandles();
    const bool grew = now.windows > kept.windows || now.menus > kept.menus || now.gdiObjects > kept.gdiObjects ||
                      now.deviceContexts > kept.deviceContexts || now.globalBlocks > kept.globalBlocks ||
                      now.addressTokens > kept.addressTokens || now.icons > kept.icons ||
                      now.imageLists > kept.imageLists || now.others > kept.others;
    if (!grew) {
        kept = now;
        return;
    }
    std::fprintf(stderr, "handles in use (before -> now): windows %ld -> %ld, menus %ld -> %ld, GDI %ld -> %ld, DCs %ld -> %ld, "
                 "blocks %ld -> %ld, tokens %ld -> %ld, icons %ld -> %ld, image lists %ld -> %ld, others %ld -> %ld\n%s",
                 kept.windows, now.windows, kept.menus, now.menus, kept.gdiObjects, now.gdiObjects, kept.deviceContexts,
                 now.deviceContexts, kept.globalBlocks, now.globalBlocks, kept.addressTokens, now.addressTokens,
                 kept.icons, now.icons, kept.imageLists, now.imageLists, kept.others, now.others,
                 GlobalLeakReport().c_str());
    FuzzRequire(false, "an input leaves no handle of the layer behind");
}

std::string FuzzFileBytes(const std::string& path) {
    std::string bytes;
    FuzzReadFileInto(path, bytes);
    return bytes;
}

void FuzzReadFileInto(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return;
    bytes.resize(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
}

void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzRequire(static_cast<bool>(out), "an input file can be written");
}

void FuzzRequire(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

std::string FuzzWorkFolder(const std::string& name) {
    const std::string folder = Base().work + name + "/";
    fs::create_directories(folder);
    return folder;
}

std::string FuzzWorkRoot() { return Base().work; }
std::string FuzzSettingsFolder() { return Base().settings; }
