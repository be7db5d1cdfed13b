// The progress window that the UML tool bridges show while an exchange runs: a phase line, the item
// just finished, the lower and upper end of the range, the percentage and a bar. Each bridge library
// compiles its own copy (one window and one use count per library) and says at load time which
// template and bar numbers it uses, whether its Cancel button shows, and whose window owns it.
//
// States: closed (no window, count 0) --OpenProgress--> open (count 1) --OpenProgress--> open
// (count + 1) ... --CloseProgress--> the count falls; at 0 the window is destroyed. The functions
// other than OpenProgress do nothing while it is closed. Messages are sent, so the window has shown
// a change when the function returns.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/ui/dialogs.h"

#include <vector>

// The progress window's private messages.
namespace progress_msg {
constexpr UINT SetText = 1074;   // lParam: the text of the first line
constexpr UINT SetRange = 1124;  // wParam: the step; lParam: MAKELPARAM(lower, upper)
constexpr UINT Step = 1224;      // lParam: the text of the second line
}  // namespace progress_msg

// The controls of the window.
namespace progress_control {
constexpr int Phase = 100;
constexpr int Item = 200;
constexpr int Lower = 300;
constexpr int Percent = 400;
constexpr int Upper = 500;
}  // namespace progress_control

struct ProgressSettings {
    int templateId = 12002;
    int barId = 12001;
    bool cancelVisible = false;  // the Cancel button stops nothing either way
    HWND (*owner)() = nullptr;   // the owner of a new window; none when null or 0
};
// The settings of this library's window.
ProgressSettings& BridgeProgressSettings();

class CProgress : public CDialog {
public:
    explicit CProgress(const ProgressSettings& settings);
    ~CProgress() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The window as a modeless dialog over this library's template.
    BOOL CreateModeless(CWnd* owner);

    CProgressCtrl m_bar;

private:
    ProgressSettings settings_;
    std::vector<DialogItem> items_;
    DialogTemplate template_;
};

// The open window (counted once more) or a new one; null when none can be made.
CProgress* OpenProgress();
void CloseProgress();
void SetProgressText(CString text);
void SetProgressRange(short lower, short upper);
void StepProgress(CString text);
// This library's open window; null while closed.
CProgress* OpenProgressWindow();
