// The application object: start-up, and the one run that the progress dialog's first timer tick
// starts. On disk the layout file is, at every moment, the caller's or the rewritten one, whole;
// the caller is told only when the rewritten one (or, after a failed write, its own) is there.
#include "programs/autoarrange/tidyform_app.h"

#include "platform/win32/command_line.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/cursor.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <new>

namespace {

using tidyform_text::kCaption;

void Say(HWND owner, const char* text) { MessageBoxA(owner, text, kCaption, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

std::string TidyformCommandLinePath(int argc, char** argv) {
    std::string path;
    for (const std::string& argument : CommandLineArguments(argc, argv)) {
        if (!path.empty()) path += ' ';
        path += argument;
    }
    return path;
}

CTidyformApp::CTidyformApp() : CWinApp(tidyform_text::kProgramName) {}

BOOL CTidyformApp::InitInstance() {
    RegisterTidyformResources();
    if (m_path.empty()) {
        MessageBoxA(0, "No file specified", kCaption, MB_OK | MB_ICONWARNING);
        m_pMainWnd = nullptr;
        m_exitCode = tidyform_exit::Refused;
        return FALSE;
    }
    CLayoutProgressDlg dialog(this);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

void CTidyformApp::RunLayoutOnce(HWND dialog) {
    if (m_started) return;
    m_started = true;
    int stage = 1;
    LayoutRead read = LayoutRead::NotOpened;
    // The path is in the code page; the file system names the file in UTF-8.
    const std::string file = MapWindowsPath(m_path);
    try {
        std::vector<uint8_t> bytes;
        read = TidyformLayout::ReadLayoutBytes(file, &bytes);
        stage = 2;
        if (read == LayoutRead::Read) read = m_layout.LoadLayout(bytes);
        else m_layout.FreeLayout();  // an unreadable file: no nodes, no links, no window
        stage = 3;
        if (read == LayoutRead::Read || read == LayoutRead::NotOpened) {
            const HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
            m_layout.AssignLevels();
            SetCursor(previous);
            m_layout.CompactColumns();
        }
    } catch (const std::bad_alloc&) {
        m_layout.FreeLayout();
        const char* texts[] = {"Memory Leak! 1", "Memory Leak! 2", "Memory Leak! 3"};
        MessageBoxA(dialog, texts[stage - 1], kCaption, MB_OK);
        m_exitCode = tidyform_exit::Refused;
        SendMessageA(dialog, tidyform_id::LayoutDone, 0, 0);
        return;
    }
    if (read == LayoutRead::Short || read == LayoutRead::NegativeCount) {
        // Nothing the caller could read back: the file stays as it is and the caller is not told.
        Say(dialog, read == LayoutRead::Short
                        ? "The layout file is shorter than its header says. It was left as it was."
                        : "The layout file's header gives a negative count. It was left as it was.");
        m_exitCode = tidyform_exit::Refused;
        SendMessageA(dialog, tidyform_id::LayoutDone, 0, 0);
        return;
    }
    const BOOL written = m_layout.WriteLayoutFile(file);
    const HWND notify = m_layout.notifyWindow();
    m_layout.FreeLayout();
    SendMessageA(dialog, tidyform_id::LayoutDone, 0, 0);
    // A file that could not be written is still as the caller wrote it, so the caller, told, keeps
    // its places.
    const BOOL told = notify != 0 && PostMessageToProgram(m_callerProcess, notify, tidyform_id::CallerNotice, 0, 0);
    m_exitCode = written && (told || notify == 0) ? tidyform_exit::Done : tidyform_exit::NotWrittenOrTold;
}
