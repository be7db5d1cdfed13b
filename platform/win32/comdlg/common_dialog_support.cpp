// Shared parts of the common dialogs: the thread's extended error, filter parsing, answer paths, and
// the hidden dialog on which hook procedures run.
#include "comdlg/common_dialogs_internal.h"

#include "kernel/files_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"

#include <filesystem>
#include <unordered_map>

namespace win32 {

namespace {

// Keeps the per-thread state of the common dialogs and binds each hook procedure to its hidden
// dialog. A HookDialog leaves its hook in t_pending while the dialog is created; the first message
// to reach hookThunk moves it into t_hooks under the new handle, and WM_NCDESTROY removes it. The
// error stays readable on its thread until the next SetCommonDialogError there. Filter parsing and
// path resolution use none of this state.
thread_local DWORD t_error = 0;

// Hook procedures by dialog; the one being created waits in `pending` until its dialog exists.
thread_local std::unordered_map<HWND, LPOFNHOOKPROC> t_hooks;
thread_local LPOFNHOOKPROC t_pending = nullptr;

// Messages arrive before the creating call has returned a handle, so the binding is made here,
// from the handle the message carries.
INT_PTR CALLBACK hookThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = t_hooks.find(dialog);
    LPOFNHOOKPROC hook = nullptr;
    if (it != t_hooks.end()) {
        hook = it->second;
    } else if (t_pending) {
        hook = t_pending;
        t_hooks[dialog] = hook;
        t_pending = nullptr;
    }
    // The entry goes before the hook is called, but `hook` is already a copy, so the last message
    // still reaches it. A later window reusing the handle value will not inherit the hook.
    if (message == WM_NCDESTROY) t_hooks.erase(dialog);
    return hook ? static_cast<INT_PTR>(hook(dialog, message, wParam, lParam)) : 0;
}

std::vector<DialogItem> itemsFor(HookDialog::Kind kind, bool save) {
    std::vector<DialogItem> items;
    if (kind == HookDialog::Kind::File) {
        items.push_back({kFileNameLabelId, "Static", "File &name:"});
        items.push_back({kFileNameEditId, "Edit", ""});
        items.push_back({kFileTypeLabelId, "Static", save ? "Save file as &type:" : "Files of &type:"});
        items.push_back({kFileTypeComboId, "ComboBox", "", CBS_DROPDOWNLIST});
        items.push_back({kFileListId, "ListBox", ""});
        items.push_back({kFolderListId, "ListBox", ""});
        items.push_back({kDriveComboId, "ComboBox", "", CBS_DROPDOWNLIST});
        items.push_back({kReadOnlyBoxId, "Button", "&Read only", BS_AUTOCHECKBOX});
        items.push_back({IDOK, "Button", save ? "&Save" : "&Open", BS_DEFPUSHBUTTON});
    } else {
        items.push_back({IDOK, "Button", "OK", BS_DEFPUSHBUTTON});
    }
    items.push_back({IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON});
    return items;
}

}  // namespace

void SetCommonDialogError(DWORD code) { t_error = code; }

// Walks the list pair by pair: "Text\0*.a; *.b\0\0" gives one filter "Text" with patterns "*.a"
// and "*.b", then p rests on the closing zero and the loop ends.
std::vector<FileFilter> ParseFileFilters(LPCSTR filter) {
    std::vector<FileFilter> out;
    if (!filter) return out;
    const char* p = filter;
    while (*p) {
        FileFilter f;
        f.description = p;
        p += f.description.size() + 1;
        std::string patterns = p;  // empty when the entry carries only its text
        // With empty patterns p already stands on the final zero; stepping on would leave the
        // list.
        if (*p) p += patterns.size() + 1;
        size_t start = 0;
        while (start < patterns.size()) {
            size_t end = patterns.find(';', start);
            if (end == std::string::npos) end = patterns.size();
            std::string one = patterns.substr(start, end - start);
            while (!one.empty() && one.front() == ' ') one.erase(one.begin());
            while (!one.empty() && one.back() == ' ') one.pop_back();
            // Empty parts are dropped, so "*.a;;*.b" gives two patterns.
            if (!one.empty()) f.patterns.push_back(one);
            start = end + 1;
        }
        out.push_back(std::move(f));
        if (patterns.empty()) break;  // "Text\0\0": nothing follows an entry without patterns
    }
    return out;
}

// Windows forms are mapped first, because "C:\x" would otherwise count as relative here.
// Normalising works on the text alone: "docs/../a.txt" in "/home/u" gives "/home/u/a.txt", whether
// or not the file exists. Trailing slashes go, except for the root.
std::string ResolveAnswerPath(const std::string& path, const std::string& folder) {
    std::string mapped = path;
    bool windowsForm = path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
    if (windowsForm) mapped = MapWindowsPath(path);
    std::filesystem::path p(mapped);
    if (p.is_relative()) p = std::filesystem::path(folder.empty() ? AbsolutePath(".") : folder) / p;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

HookDialog::HookDialog(Kind kind, HWND owner, const std::string& title, LPOFNHOOKPROC hook, LPARAM structure,
                       bool save) {
    // Without a hook no dialog is made: window() stays 0 and itemText() returns an empty string.
    if (!hook) return;
    std::vector<DialogItem> items = itemsFor(kind, save);
    DialogTemplate t;
    t.caption = title.c_str();
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.items = items.data();
    t.count = items.size();
    t_pending = hook;
    dialog_ = CreateDialogIndirectParamA(0, &t, owner, hookThunk, structure);
    // Cleared again in case creation failed before any message took the hook; otherwise it would
    // stay pending.
    t_pending = nullptr;
}

HookDialog::~HookDialog() {
    // The hook may have destroyed the dialog itself, hence the IsWindow test.
    if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
}

std::string HookDialog::itemText(int id) const {
    char text[512];
    if (!dialog_ || !GetDlgItemTextA(dialog_, id, text, sizeof text)) return {};
    return text;
}

}  // namespace win32

DWORD CommDlgExtendedError() { return win32::t_error; }
