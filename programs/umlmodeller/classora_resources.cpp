// The modeller's menus, accelerators, strings and dialog templates.
#include "programs/umlmodeller/classora_resources.h"

#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/diagram_dialogs.h"
#include "programs/umlmodeller/scenario_dialogs.h"
#include "programs/umlmodeller/state_sheets.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/controls.h"
#include "platform/win32/presenter.h"
#include "platform/win32/dialog.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/strings.h"

#include <iterator>

namespace {

namespace id = classora_id;
constexpr UINT P = MF_POPUP;
constexpr UINT S = MF_SEPARATOR;
constexpr UINT E = MENU_END;

const MenuTemplateItem kMainMenu[] = {
    {P, 0, "&File"},
        {0, id::NewModel, "&New Model...\tCtrl+N"},
        {0, id::OpenModel, "&Open Model...\tCtrl+O"},
        {0, id::SaveModel, "&Save Model\tCtrl+S"},
        {0, id::SaveModelAs, "Save Model &As..."},
        {S, 0, nullptr},
        {0, id::NewDiagram, "New Diagram"},
        {0, id::CloseDiagram, "&Close Diagram"},
        {S, 0, nullptr},
        {P, 0, "Export"},
            {0, id::ExportToMirrow, "To Sorbeck Mirrow"},
            {0, id::ExportToPlim, "To Sorbeck Plim"},
            {0, id::ExportModelXml, "Classora XML"},
            {P, 0, "To Velmora Kestrelle"},
                {0, id::ExportActivityProcess, "Process - Activity"},
                {0, id::ExportUseCaseProcess, "Process - UseCase"},
            {E, 0, nullptr},
            {P, 0, "Sequence Diagram To Rules XML"},
                {0, id::RulesXml, "DuzozUVE"},
                {0, id::RulesTovex, "Tovex"},
            {E, 0, nullptr},
        {E, 0, nullptr},
        {P, 0, "Import"},
            {0, id::ImportFromMirrow, "From Sorbeck Mirrow"},
            {0, id::ImportModelXml, "Classora XML"},
            {P, 0, "From Velmora Kestrelle"},
                {0, id::ImportActivityProcess, "Process - Activity"},
                {0, id::ImportUseCaseProcess, "Process - UseCase"},
            {E, 0, nullptr},
        {E, 0, nullptr},
        {S, 0, nullptr},
        {0, id::Print, "&Print...\tCtrl+P"},
        {0, id::PrintPreview, "Print Pre&view"},
        {0, id::PrintSetup, "P&rint Setup..."},
        {S, 0, nullptr},
        {0, id::Exit, "E&xit"},
    {E, 0, nullptr},
    {P, 0, "&Edit"},
        {0, id::Undo, "&Undo\tCtrl+Z"},
        {0, id::Redo, "&Redo\tCtrl+Y"},
        {S, 0, nullptr},
        {0, id::Cut, "Cu&t\tCtrl+X"},
        {0, id::Copy, "&Copy\tCtrl+C"},
        {0, id::Paste, "&Paste\tCtrl+V"},
        {0, id::Delete, "&Delete\tDel"},
    {E, 0, nullptr},
    {P, 0, "&View"},
        {0, id::ToolBar, "&Toolbar"},
        {0, id::StatusBar, "&Status Bar"},
        {0, id::Browser, "&Browser"},
        {P, 0, "Drawing Toolbars"},
            {0, id::ShapeStyleBar, "Shape Style"},
            {0, id::FormattingBar, "Formatting"},
            {0, id::DiagramViewBar, "Diagram View"},
            {0, id::ConstructionBar, "Construction"},
        {E, 0, nullptr},
    {E, 0, nullptr},
    {P, 0, "&Tools"},
        {0, id::Layout, "Layout"},
        {0, id::Options, "Options"},
    {E, 0, nullptr},
    {P, 0, "&Help"},
        {0, id::Help, "&Help"},
        {0, id::About, "&About Classora..."},
    {E, 0, nullptr},
};

constexpr BYTE V = FVIRTKEY;
constexpr BYTE C = FVIRTKEY | FCONTROL;
const ACCEL kAccelerators[] = {
    {C, 'C', static_cast<WORD>(id::Copy)},       {C, VK_INSERT, static_cast<WORD>(id::Copy)},
    {C, 'N', static_cast<WORD>(id::NewModelAccelerator)},
    {C, 'O', static_cast<WORD>(id::OpenModel)},  {C, 'P', static_cast<WORD>(id::Print)},
    {C, 'S', static_cast<WORD>(id::SaveModel)},  {C, 'V', static_cast<WORD>(id::Paste)},
    {V | FSHIFT, VK_INSERT, static_cast<WORD>(id::Paste)},
    {C, 'X', static_cast<WORD>(id::Cut)},        {V | FSHIFT, VK_DELETE, static_cast<WORD>(id::Cut)},
    {C, 'Y', static_cast<WORD>(id::Redo)},       {C, 'Z', static_cast<WORD>(id::Undo)},
    {V | FALT, VK_BACK, static_cast<WORD>(id::Undo)},
    {V, VK_DELETE, static_cast<WORD>(id::Delete)}, {V, VK_F1, static_cast<WORD>(id::Help)},
};

const StringTableEntry kStrings[] = {
    {id::MainFrame, classora_text::FrameTitle},
    {id::AppTitle, classora_text::AppTitle},
    {id::ClassTemplate, "\nClass\nClass\n\n\nClass.Document\nClass Document"},
    {id::CollaborationTemplate, "\nCollaboration\nCollaboration\n\n\nCollaboration.Document\nCollaboration Document"},
    {id::SequenceTemplate, "\nSequence\nSequence\n\n\nSequence.Document\nSequence Document"},
    {id::SharedTemplate, "\nCase\nClass\n\n\nCase.Document\nCase Document"},
};

void RegisterNewDiagramDialog(HINSTANCE instance) {
    static const DialogItem items[] = {
        {0, "Static", "Name", SS_LEFT, 7, 9, 30, 8},
        {static_cast<int>(id::NewDiagramName), "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 7, 150, 13},
        {0, "Button", "Type", BS_GROUPBOX, 7, 26, 183, 46},
        {static_cast<int>(id::NewDiagramClass), "Button", "&Class", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 38, 70, 10},
        {static_cast<int>(id::NewDiagramUseCase), "Button", "&Use Case", BS_AUTORADIOBUTTON, 100, 38, 70, 10},
        {static_cast<int>(id::NewDiagramCollaboration), "Button", "C&ollaboration", BS_AUTORADIOBUTTON, 15, 54, 70, 10},
        {static_cast<int>(id::NewDiagramSequence), "Button", "&Sequence", BS_AUTORADIOBUTTON, 100, 54, 70, 10},
        {static_cast<int>(id::NewDiagramEnhanced), "Button", "Enhanced", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 78, 70, 10},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 94, 50, 14},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 140, 94, 50, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "New Diagram";
    dialog.cx = 197;
    dialog.cy = 115;
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(id::NewDiagramDialog), dialog);
}

void RegisterLocaleOptionDialog(HINSTANCE instance) {
    static const DialogItem items[] = {
        {static_cast<int>(id::LocaleLatin), "Button", "Default Latin Locale - US, Western Europe -",
         BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 7, 220, 10},
        {static_cast<int>(id::LocaleSystem), "Button", "Current System Locale", BS_AUTORADIOBUTTON, 7, 21, 220, 10},
        {static_cast<int>(id::LocaleExplanation), "Static", "", SS_LEFT, 7, 38, 220, 40},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 177, 84, 50, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Locales Option";
    dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;  // no close box
    dialog.cx = 234;
    dialog.cy = 105;
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(id::LocaleOptionDialog), dialog);
}

void RegisterAboutDialog(HINSTANCE instance) {
    static const DialogItem items[] = {
        {0, "Static", "Norvik Velmora Kestrelle - Classora", SS_LEFT, 40, 10, 150, 8},
        {0, "Static", "Version 1.0", SS_LEFT, 40, 22, 150, 8},
        {0, "Static", "Build No: 4307", SS_LEFT, 40, 34, 150, 8},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 178, 7, 50, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "About Classora";
    dialog.cx = 235;
    dialog.cy = 55;
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(id::AboutDialog), dialog);
}

}  // namespace

void RegisterClassoraResources() {
    HINSTANCE instance = AfxGetResourceHandle();
    RegisterMenuResource(instance, MAKEINTRESOURCE(id::MainFrame), kMainMenu, std::size(kMainMenu));
    RegisterAcceleratorResource(instance, MAKEINTRESOURCE(id::MainFrame), kAccelerators, std::size(kAccelerators));
    RegisterStringTable(instance, kStrings, std::size(kStrings));
    RegisterNewDiagramDialog(instance);
    RegisterLocaleOptionDialog(instance);
    RegisterAboutDialog(instance);
    RegisterSheetTemplates();
    RegisterScenarioDialogTemplates();
    RegisterStateSheetTemplates();
    RegisterClassoraIcons();
    RegisterDiagramDialogTemplates();
}
