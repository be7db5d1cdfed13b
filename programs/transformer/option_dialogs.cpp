// The option dialog of a command-line run (template 135), which asks for the swimlane or actor
// mapping, and the about box (template 100).
#include "programs/transformer/transformer.h"
#include "programs/transformer/transformer_texts.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/icons.h"
#include "platform/win32/window.h"

namespace {
namespace id = transformer_id;
}  // namespace

// The resources are registered here so that the template can be found when the dialog is created.
CMappingOptionDialog::CMappingOptionDialog(CString kind, int direction, CWnd* parent)
    : CDialog(static_cast<UINT>(id::OptionTemplate), parent), m_kind(kind), m_direction(direction) {
    RegisterTransformerResources();
}

BOOL CMappingOptionDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemTextA(m_hWnd, id::OptionMappingGroup, MappingTitle(m_kind, m_direction).str().c_str());
    // Checking a button from code sends no command, so m_mapping is set by hand to agree with it.
    // Confirming without a click therefore yields "1".
    CheckRadioButton(m_hWnd, id::OptionRole, id::OptionApplication, id::OptionRole);
    m_mapping = "1";
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 250, 200, 0, 0, SWP_NOSIZE);
    return TRUE;
}

// Each click records its choice at once, so the buttons need not be read on closing. Other
// commands, such as OK and Cancel, go to the base class.
BOOL CMappingOptionDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case id::OptionRole: m_mapping = "1"; return TRUE;
    case id::OptionOrganizationUnit: m_mapping = "2"; return TRUE;
    case id::OptionApplication: m_mapping = "3"; return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(static_cast<UINT>(id::AboutTemplate), parent) {
    RegisterTransformerResources();
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The program's icon: the application icon of the desktop.
    HWND picture = GetWindow(m_hWnd, GW_CHILD);
    // The icon goes to the first child window, so the picture must stay the first control in the
    // template.
    if (picture) SendMessageA(picture, STM_SETICON, static_cast<WPARAM>(LoadIconA(0, IDI_APPLICATION)), 0);
    return TRUE;
}
