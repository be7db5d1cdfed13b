// The transformer's dialog templates (main dialog 102, option dialog 135, about box 100) and its
// string 101, the system-menu item of the about box.
#include "programs/transformer/transformer.h"
#include "programs/transformer/transformer_texts.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

namespace {

namespace id = transformer_id;
namespace text = transformer_text;

// The order of the items is also the tab order, and the ids are those that OnCommand and
// SplitCommandLine address.
void RegisterMainDialog() {
    // The rows in dialog units: the two files with their Browse buttons, the kind and the direction
    // side by side, the mapping, and Transform at the bottom right.
    constexpr DWORD kName = ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP;
    // A drop-down list allows choosing but no typing, and without CBS_SORT the entries keep the
    // order in which OnInitDialog adds them. The height of 60 given to both lists includes the
    // opened part.
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // Static, so that the pointer stored in the template outlives this function. Both file fields
    // are read-only: a path gets in through Browse or the defaults, which keeps the fields and the
    // members in step.
    static const DialogItem items[] = {
        {id::InputLabel, "Static", "InputFile :", SS_LEFT, 7, 12, 44, 8},
        {id::InputEdit, "Edit", "", kName, 54, 10, 186, 13},
        {id::InputBrowse, "Button", "Browse", BS_PUSHBUTTON | WS_TABSTOP, 246, 9, 50, 15},
        {id::OutputLabel, "Static", "InputFile :", SS_LEFT, 7, 32, 44, 8},
        {id::OutputEdit, "Edit", "", kName, 54, 30, 186, 13},
        {id::OutputBrowse, "Button", "Browse", BS_PUSHBUTTON | WS_TABSTOP, 246, 29, 50, 15},
        {id::KindGroup, "Button", "Transformation Type", BS_GROUPBOX, 7, 52, 141, 34},
        {id::KindList, "ComboBox", nullptr, kList, 15, 65, 125, 60},
        {id::DirectionGroup, "Button", "Direction Type", BS_GROUPBOX, 155, 52, 141, 34},
        {id::DirectionList, "ComboBox", nullptr, kList, 163, 65, 125, 60},
        {id::MappingGroup, "Button", "", BS_GROUPBOX, 7, 92, 289, 30},
        {id::Role, "Button", "Role", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 105, 60, 10},
        {id::OrganizationUnit, "Button", "Organization Unit", BS_AUTORADIOBUTTON, 95, 105, 90, 10},
        {id::Application, "Button", "Application", BS_AUTORADIOBUTTON, 205, 105, 80, 10},
        {id::Transform, "Button", "Transform", BS_DEFPUSHBUTTON | WS_TABSTOP, 246, 130, 50, 15},
    };
    DialogTemplate dialog;
    dialog.caption = text::DialogCaption;
    dialog.exStyle = WS_EX_APPWINDOW;
    // The size leaves a margin of 7 units: the right-hand items end at 246 + 50 = 296, and 296 + 7
    // = 303; Transform ends at 130 + 15 = 145, and 145 + 7 = 152.
    dialog.cx = 303;
    dialog.cy = 152;
    dialog.items = items;
    // The count is taken from the array, so an added row needs no second change.
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(id::MainTemplate), dialog);
}

void RegisterOptionDialog() {
    // Transform carries the id IDOK here because RunTransformation goes on only when DoModal
    // returns IDOK; any other result counts as cancelled.
    static const DialogItem items[] = {
        {id::OptionMappingGroup, "Button", "", BS_GROUPBOX},
        {id::OptionRole, "Button", "Role", BS_AUTORADIOBUTTON},
        {id::OptionOrganizationUnit, "Button", "Organization Unit", BS_AUTORADIOBUTTON},
        {id::OptionApplication, "Button", "Application", BS_AUTORADIOBUTTON},
        {0, nullptr},
        {IDOK, "Button", "Transform", BS_DEFPUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate dialog;
    dialog.caption = text::OptionCaption;
    // RunTransformation creates this dialog without a parent, so being topmost keeps the question
    // in front of other programs' windows.
    dialog.exStyle = WS_EX_TOPMOST;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(id::OptionTemplate), dialog);
}

void RegisterAboutBox() {
    // The icon and the two texts can share IDC_STATIC as long as no code addresses them singly. OK
    // closes the box through CDialog's own handling, which CAboutDlg does not override, unlike the
    // main dialog.
    static const DialogItem items[] = {
        {IDC_STATIC, "Static", nullptr, SS_ICON},
        {IDC_STATIC, "Static", text::AboutProduct, SS_LEFT},
        {IDC_STATIC, "Static", text::AboutBuild, SS_LEFT},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate dialog;
    dialog.caption = text::AboutCaption;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(id::AboutTemplate), dialog);
}

}  // namespace

void RegisterTransformerResources() {
    static bool registered = false;
    // Each CTransformerDialog constructor calls this function, so the flag keeps the templates and
    // the string from being registered twice.
    if (registered) return;
    RegisterMainDialog();
    RegisterOptionDialog();
    RegisterAboutBox();
    // OnInitDialog loads this string by its id for the system menu, so it has to be registered
    // before the main dialog opens.
    static const StringTableEntry strings[] = {{id::AboutMenuString, text::AboutMenuItem}};
    RegisterStringTable(0, strings, sizeof strings / sizeof strings[0]);
    registered = true;
}
