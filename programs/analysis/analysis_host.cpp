// The messages to the ordering dialog and the step title on the clipboard.
#include "programs/analysis/analysis_host.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"

#include <cstring>
#include <unistd.h>

namespace {

constexpr size_t kTitleBlock = 40;

// The host is the program that started this one; the post carries no reply, so a message that
// must be taken first is posted as well (the host's loop handles posts in order).
void PostBetweenPrograms(HWND host, UINT message, WPARAM wParam, const char* title, bool /*waits*/) {
    const auto parent = static_cast<DWORD>(::getppid());
    if (title != nullptr) {
        PostMessageWithTextToProgram(parent, host, message, wParam, title);
    } else {
        PostMessageToProgram(parent, host, message, wParam, 0);
    }
}

HostPoster& Poster() {
    static HostPoster poster = PostBetweenPrograms;
    return poster;
}

const win32::ResetRegistration kResetHostPoster([] { Poster() = PostBetweenPrograms; });

}  // namespace

void SetHostPoster(HostPoster poster) { Poster() = poster ? poster : PostBetweenPrograms; }

void PostToHost(HWND host, UINT message, WPARAM wParam) {
    if (host != 0) Poster()(host, message, wParam, nullptr, false);
}

void SendToHost(HWND host, UINT message, WPARAM wParam) {
    if (host != 0) Poster()(host, message, wParam, nullptr, true);
}

void PostStepToHost(HWND owner, HWND host, int32_t step, const std::string& title) {
    if (host == 0) return;
    PutStepTitle(owner, title);
    const std::string cut = title.substr(0, kTitleBlock - 1);
    Poster()(host, host_msg::StepDone, static_cast<WPARAM>(step), cut.c_str(), false);
}

bool PutStepTitle(HWND owner, const std::string& title) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTitleBlock);
    if (block != 0) {
        if (char* text = static_cast<char*>(GlobalLock(block))) {
            std::memcpy(text, title.data(), std::min(title.size(), kTitleBlock - 1));
            GlobalUnlock(block);
            if (SetClipboardData(CF_TEXT, block) == 0) GlobalFree(block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
    return true;
}
