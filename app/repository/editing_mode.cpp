// The editing mode and its dialog MODEDLG35. The mode lives in the organisation working values,
// where the menus, dialogs and checks read it; it changes only through SetEditingMode.
#include "app/repository/editing_mode.h"

#include "app/base/frame_messages.h"
#include "app/base/help_bar.h"
#include "app/base/menu_state_hook.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/open_process_walks.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

// The menu-state code that re-applies the menu masks and rebuilds the popups built by code.
constexpr int32_t kMenusFollowMode = menu_state::ProcessCommandsChanged;

// The dialog's button of each mode, by mode number. Fluxten (6423) and Tessaway (643) are hidden
// and disabled: they are reached only by their commands.
constexpr int kModeButtons[] = {642, 6423, 643, 6431, 6422, 644, 6421, 6424};

// On OK the first selected button in this order gives the choice code.
struct ButtonChoice {
    int button;
    int32_t choice;
};
constexpr ButtonChoice kChoiceOrder[] = {
    {6424, 7}, {644, 1}, {6422, 6}, {6431, 5}, {643, 4}, {6423, 2}, {6421, 3}, {642, 8},
};

const DialogItem kModeDlgItems[] = {
    {642, "Button", "Advanced Mode", BS_AUTORADIOBUTTON},
    {6423, "Button", "Norvik Fluxten Mode", BS_AUTORADIOBUTTON | WS_DISABLED, -1, -1, 0, 0, 0, true},
    {643, "Button", "Docuvane Tessaway Mode", BS_AUTORADIOBUTTON | WS_DISABLED, -1, -1, 0, 0, 0, true},
    {6431, "Button", "Line of Visibility Mode", BS_AUTORADIOBUTTON},
    {6422, "Button", "E-Commerce Mode", BS_AUTORADIOBUTTON},
    {644, "Button", "Basic Mode", BS_AUTORADIOBUTTON},
    {6421, "Button", "Integration Mode", BS_AUTORADIOBUTTON},
    {6424, "Button", "Component Assembly Mode", BS_AUTORADIOBUTTON},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
};
const DialogTemplate kModeDlgTemplate{"Editing Mode", 0, 0, 0, kModeDlgItems, std::size(kModeDlgItems)};

void ShowModeInHelpBar() {
    if (HWND bar = HelpBarWindow()) SendMessage(bar, help_bar_msg::ShowModeName, 0, 0);
}

void OnModeDlgInit(HWND dialog) {
    for (int32_t mode = 0; mode < static_cast<int32_t>(std::size(kModeButtons)); ++mode)
        SetDlgItemTextA(dialog, kModeButtons[mode], EditingModeName(mode).c_str());
    const int32_t mode = CurrentEditingMode();
    if (mode >= 0 && mode < static_cast<int32_t>(std::size(kModeButtons)))
        CheckDlgButton(dialog, kModeButtons[mode], BST_CHECKED);
}

int32_t SelectedChoice(HWND dialog) {
    for (const ButtonChoice& c : kChoiceOrder)
        if (IsDlgButtonChecked(dialog, c.button) == BST_CHECKED) return c.choice;
    return 0;
}

INT_PTR EditingModeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnModeDlgInit(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            SetEditingMode(SelectedChoice(dialog));
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int32_t EditingModeForChoice(int32_t choice) {
    switch (choice) {
    case 1: return editing_modes::Basic;
    case 2: return editing_modes::Fluxten;
    case 3: return editing_modes::Integration;
    case 4: return editing_modes::Tessaway;
    case 5: return editing_modes::LineOfVisibility;
    case 6: return editing_modes::ECommerce;
    case 7: return editing_modes::ComponentAssembly;
    case 8: return editing_modes::Advanced;
    default: return editing_modes::Basic;
    }
}

int32_t CurrentEditingMode() { return OrgValues().editingMode; }

void SetEditingMode(int32_t choice) {
    const int32_t old = OrgValues().editingMode;
    const int32_t mode = EditingModeForChoice(choice);
    OrgValues().editingMode = mode;
    if (mode != old) {
        if (mode == editing_modes::ECommerce || old == editing_modes::ECommerce) RepaintOpenProcessViews();
        if (mode == editing_modes::Integration || old == editing_modes::Integration) RefreshOpenProcessToolboxes();
        // Items reached by accelerators are found without their popup opening: they follow now.
        RequestMenuState(kMenusFollowMode);
    }
    ShowModeInHelpBar();
}

void RegisterEditingModeTemplate(HINSTANCE instance) {
    RegisterDialogTemplate(instance, kEditingModeTemplate, kModeDlgTemplate);
}

int32_t ShowEditingModeDialog(HWND owner) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterEditingModeTemplate(instance);
    const INT_PTR result = DialogBoxParam(instance, kEditingModeTemplate, owner, EditingModeProc, 0);
    ShowModeInHelpBar();
    return result == IDOK ? IDOK : IDCANCEL;
}
