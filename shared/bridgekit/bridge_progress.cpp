// The bridges' progress window over a dialog template declared here, with its three private
// messages. The percentage is the bar's position over its upper end, truncated; with an upper end of
// 0 the position is shown alone.
#include "shared/bridgekit/bridge_progress.h"

#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/presenter.h"
#include "platform/win32/dialog.h"

#include <cstdio>

namespace {

// The state of this library's one window. `window` is null exactly when `uses` is 0; OpenProgress
// and CloseProgress keep the two in step.
struct ProgressState {
    ProgressSettings settings;
    CProgress* window = nullptr;
    int uses = 0;
};

ProgressState& Progress() {
    // Built on the first call, so the settings can be filled in while other static objects are
    // still being initialized.
    static ProgressState state;
    return state;
}

// The template: 187 x 86 dialog units, caption "Progress", visible on creation.
DialogTemplate ProgressTemplate(const ProgressSettings& s, std::vector<DialogItem>* items) {
    const DWORD sunken = SS_LEFT | SS_SUNKEN;
    *items = {
        {progress_control::Phase, "Static", "", sunken, 7, 7, 173, 10},
        {progress_control::Item, "Static", "", sunken, 7, 19, 173, 10},
        {progress_control::Lower, "Static", "", sunken, 7, 34, 26, 10},
        {progress_control::Percent, "Static", "", sunken, 79, 34, 26, 10},
        {progress_control::Upper, "Static", "", sunken, 154, 34, 26, 10},
        {s.barId, PROGRESS_CLASSA, "", WS_BORDER, 7, 49, 173, 12},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON, 68, 65, 50, 14, 0, !s.cancelVisible},
    };
    DialogTemplate t;
    t.caption = "Progress";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.cx = 187;
    t.cy = 86;
    // The template points into the caller's vector and copies nothing, so that vector must outlive
    // the template and must not be resized while it is in use.
    t.items = items->data();
    t.count = items->size();
    return t;
}

}  // namespace

// Changes take effect with the next window that is created, because CProgress keeps its own copy
// of the settings.
ProgressSettings& BridgeProgressSettings() { return Progress().settings; }

CProgress::CProgress(const ProgressSettings& settings) : settings_(settings) {}

CProgress::~CProgress() = default;

BOOL CProgress::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

void CProgress::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // Ties m_bar to the control created under the same barId in the template; the range and step
    // messages work through it.
    DDX_Control(dx, settings_.barId, m_bar);
}

BOOL CProgress::CreateModeless(CWnd* owner) {
    // Both parts are kept in members, so the items that the template points to live as long as the
    // window object.
    template_ = ProgressTemplate(settings_, &items_);
    return CreateIndirect(&template_, owner);
}

LRESULT CProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case progress_msg::SetText:
        SetDlgItemTextA(m_hWnd, progress_control::Phase, reinterpret_cast<const char*>(lParam));
        break;
    case progress_msg::SetRange: {
        // The cast to short restores the sign: a lower end of -5 travels as the word 65531 and
        // becomes -5 again.
        const auto lower = static_cast<short>(LOWORD(static_cast<DWORD>(lParam)));
        const auto upper = static_cast<short>(HIWORD(static_cast<DWORD>(lParam)));
        m_bar.SetPos(0);
        m_bar.SetRange(lower, upper);
        m_bar.SetStep(static_cast<int>(wParam));
        SetDlgItemInt(m_hWnd, progress_control::Lower, static_cast<UINT>(lower), TRUE);
        SetDlgItemInt(m_hWnd, progress_control::Upper, static_cast<UINT>(upper), TRUE);
        break;
    }
    case progress_msg::Step: {
        m_bar.StepIt();
        SetDlgItemTextA(m_hWnd, progress_control::Item, reinterpret_cast<const char*>(lParam));
        const int position = m_bar.GetPos();
        int lower = 0;
        int upper = 0;
        m_bar.GetRange(lower, upper);
        char text[32];
        if (upper != 0) {
            // The division is done in double, since an integer one would give 0 until the end:
            // position 1 of 3 shows "33 %".
            std::snprintf(text, sizeof text, "%d %%", static_cast<int>(static_cast<double>(position) / upper * 100.0));
        } else {
            std::snprintf(text, sizeof text, "%d", position);
        }
        SetDlgItemTextA(m_hWnd, progress_control::Percent, text);
        break;
    }
    default: break;
    }
    // The private messages are passed on to the base class as well, after they have been handled.
    return CDialog::WindowProc(message, wParam, lParam);
}

CProgress* OpenProgress() {
    ProgressState& p = Progress();
    if (p.window) {
        // Nested users share the window, and each successful OpenProgress needs its own
        // CloseProgress.
        ++p.uses;
        return p.window;
    }
    const HWND owner = p.settings.owner ? p.settings.owner() : 0;
    auto* window = new CProgress(p.settings);
    if (!window->CreateModeless(owner ? CWnd::FromHandle(owner) : nullptr)) {
        delete window;
        // The shared state has not been touched yet, so the window counts as closed and a later
        // call tries again.
        return nullptr;
    }
    p.window = window;
    p.uses = 1;
    return window;
}

void CloseProgress() {
    ProgressState& p = Progress();
    if (!p.window) return;
    if (--p.uses > 0) return;
    CProgress* window = p.window;
    // The state is cleared before the window is destroyed, so a progress call made during
    // destruction finds it closed. The object is deleted last because WindowProc runs on it until
    // then.
    p.window = nullptr;
    p.uses = 0;
    window->DestroyWindow();
    delete window;
}

void SetProgressText(CString text) {
    // The pointer into `text` stays valid because SendMessage returns only after the message is
    // handled; a posted message would outlive the parameter.
    if (CProgress* w = Progress().window) w->SendMessage(progress_msg::SetText, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
}

void SetProgressRange(short lower, short upper) {
    if (CProgress* w = Progress().window) {
        // The step is always 1 here, so each StepProgress advances the bar by one unit of the
        // range.
        w->SendMessage(progress_msg::SetRange, 1, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
    }
}

void StepProgress(CString text) {
    if (CProgress* w = Progress().window) w->SendMessage(progress_msg::Step, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
}

CProgress* OpenProgressWindow() { return Progress().window; }
