// Internal to the common dialog files: the thread's extended error, the filter strings, paths of the
// answers, and the hidden dialog that stands for a common dialog towards its hook procedure.
#pragma once

#include "platform/win32/common_dialogs.h"
#include "platform/win32/presenter.h"

#include <string>
#include <vector>

namespace win32 {

void SetCommonDialogError(DWORD code);

// "Text\0*.a;*.b\0Text\0*.c\0\0" as a list; an entry whose pattern is missing or empty has none.
std::vector<FileFilter> ParseFileFilters(LPCSTR filter);

// An answer's path (file-system path, Windows form, or a name relative to `folder`) as an absolute,
// normalised path of the file system.
std::string ResolveAnswerPath(const std::string& path, const std::string& folder);

// A hidden dialog with the controls of a common dialog's classic template (ids of the system's
// templates), on which a hook procedure runs: it gets WM_INITDIALOG with the caller's structure,
// and WM_DESTROY when the dialog goes.
class HookDialog {
public:
    enum class Kind { File, Color, Font };
    HookDialog(Kind kind, HWND owner, const std::string& title, LPOFNHOOKPROC hook, LPARAM structure,
               bool save = false);
    ~HookDialog();
    HookDialog(const HookDialog&) = delete;
    HookDialog& operator=(const HookDialog&) = delete;
    HWND window() const { return dialog_; }
    // The text of one of its controls as the hook left it.
    std::string itemText(int id) const;

private:
    HWND dialog_ = 0;
};

// Control ids of the file dialog's classic template that hooks address.
constexpr int kFileTypeLabelId = 1089;
constexpr int kFileNameLabelId = 1090;
constexpr int kFileNameEditId = 1152;
constexpr int kFileTypeComboId = 1136;
constexpr int kFileListId = 1120;
constexpr int kFolderListId = 1121;
constexpr int kDriveComboId = 1137;
constexpr int kReadOnlyBoxId = 1040;

}  // namespace win32
