// The form designer's menus (128 without a form, 129 with one), accelerators, strings (the tools'
// command strings, the object bar's tab names, the document type) and dialogs 100 and 138.
#include "programs/formdesigner/panelcraft_resources.h"

#include "programs/formdesigner/panelcraft_ids.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <iterator>

namespace {

namespace id = panelcraft_id;
constexpr UINT P = MF_POPUP;
constexpr UINT S = MF_SEPARATOR;
constexpr UINT E = MENU_END;

const MenuTemplateItem kNoFormMenu[] = {
    {P, 0, "&File"},
        {0, id::FileNew, "&New\tCtrl+N"},
        {0, id::FileOpen, "&Open...\tCtrl+O"},
        {S, 0, nullptr},
        {0, id::PrintSetup, "P&rint Setup..."},
        {S, 0, nullptr},
        {0, id::RecentFirst, "Recent File"},
        {S, 0, nullptr},
        {0, id::Exit, "E&xit"},
    {E, 0, nullptr},
    {P, 0, "&View"},
        {0, id::ViewToolbar, "&Toolbar"},
        {0, id::ViewStatusBar, "&Status Bar"},
    {E, 0, nullptr},
    {P, 0, "&Help"},
        {0, id::Help, "Panelcraft Designer Help"},
        {0, id::About, "About Panelcraft Designer"},
    {E, 0, nullptr},
};

const MenuTemplateItem kFormMenu[] = {
    {P, 0, "&File"},
        {0, id::FileNew, "&New\tCtrl+N"},
        {0, id::FileOpen, "&Open...\tCtrl+O"},
        {0, id::FileClose, "&Close"},
        {0, id::FileSave, "&Save\tCtrl+S"},
        {0, id::FileSaveAs, "Save &As..."},
        {S, 0, nullptr},
        {0, id::Print, "&Print...\tCtrl+P"},
        {0, id::PrintPreview, "Print Pre&view"},
        {0, id::PrintSetup, "P&rint Setup..."},
        {S, 0, nullptr},
        {0, id::RecentFirst, "Recent File"},
        {S, 0, nullptr},
        {0, id::Exit, "E&xit"},
    {E, 0, nullptr},
    {P, 0, "&Edit"},
        {0, id::Undo, "&Undo\tCtrl+Z"},
        {0, id::Redo, "&Redo\tCtrl+A"},
        {S, 0, nullptr},
        {0, id::Cut, "Cu&t\tCtrl+X"},
        {0, id::Copy, "&Copy\tCtrl+C"},
        {0, id::Paste, "&Paste\tCtrl+V"},
        {0, id::Delete, "&Delete\tDel"},
    {E, 0, nullptr},
    {P, 0, "&View"},
        {P, 0, "Toolbars"},
            {0, id::ViewToolbar, "Standard"},
            {0, 60431, "Object Bar\tF2"},
            {0, 60430, "Layout Bar\tShift+F2"},
            {0, 60591, "Zoom / Layers"},
        {E, 0, nullptr},
        {0, id::RunMode, "Run Mode\tCtrl+E"},
        {0, id::ScriptWindow, "Script Window\tCtrl+T"},
        {0, 60576, "Ruler Bars"},
        {0, id::ViewStatusBar, "&Status Bar"},
        {0, 60443, "Snap Points"},
    {E, 0, nullptr},
    {P, 0, "&Layout"},
        {P, 0, "Align Objects"},
            {0, 60417, "Left"},
            {0, 60418, "Right"},
            {0, 60419, "Top"},
            {0, 60420, "Bottom"},
            {0, 60425, "Vertical Center"},
            {0, 60426, "Horizontal Center"},
        {E, 0, nullptr},
        {P, 0, "Space Evenly"},
            {0, 60421, "Across"},
            {0, 60422, "Down"},
        {E, 0, nullptr},
        {P, 0, "Center in View"},
            {0, 60423, "Vertical"},
            {0, 60424, "Horizontal"},
        {E, 0, nullptr},
        {P, 0, "Make Same Size"},
            {0, 60427, "Width"},
            {0, 60428, "Height"},
            {0, 60429, "Both"},
        {E, 0, nullptr},
        {S, 0, nullptr},
        {0, 60442, "Objects..\tCtrl+I"},
        {0, 60441, "Layers..."},
        {0, id::Properties, "Properties...\tCtrl+L"},
        {0, 60433, "Grid Settings..."},
    {E, 0, nullptr},
    {P, 0, "&Draw"},
        {P, 0, "Order"},
            {0, 60439, "Bring to Front\tCtrl+F"},
            {0, 60440, "Send to Back\tCtrl+B"},
            {0, 60601, "Bring Forward"},
            {0, 60602, "Send Backward"},
        {E, 0, nullptr},
        {P, 0, "Zoom"},
            {0, 60561, "Zoom In"},
            {0, 60562, "Zoom Out"},
            {0, 60564, "Zoom 100%"},
        {E, 0, nullptr},
        {P, 0, "Group"},
            {0, 60565, "Group"},
            {0, 60566, "Ungroup"},
            {0, 60567, "Regroup"},
        {E, 0, nullptr},
        {P, 0, "Rotate"},
            {0, 60555, "Rotate Left"},
            {0, 60557, "Rotate Right"},
            {0, 60558, "Flip"},
        {E, 0, nullptr},
        {P, 0, "Contour"},
            {0, 60597, "Edit Contour"},
            {0, 60598, "Close Contour"},
        {E, 0, nullptr},
    {E, 0, nullptr},
    {P, 0, "&Window"},
        {0, id::Cascade, "&Cascade"},
        {0, id::Tile, "&Tile"},
        {0, id::ArrangeIcons, "&Arrange Icons"},
    {E, 0, nullptr},
    {P, 0, "&Help"},
        {0, id::Help, "Panelcraft Designer Help"},
        {0, id::About, "About Panelcraft Designer"},
    {E, 0, nullptr},
};

constexpr BYTE V = FVIRTKEY;
constexpr BYTE C = FVIRTKEY | FCONTROL;
constexpr BYTE SH = FVIRTKEY | FSHIFT;
constexpr WORD W(UINT id) { return static_cast<WORD>(id); }
const ACCEL kNoFormKeys[] = {
    {C, 'N', W(id::FileNew)},   {C, 'O', W(id::FileOpen)},        {V | FALT, VK_BACK, W(id::Undo)},
    {SH, VK_DELETE, W(id::Cut)}, {C, VK_INSERT, W(id::Copy)},     {SH, VK_INSERT, W(id::Paste)},
    {V, VK_F6, 0xE150},         {SH, VK_F6, 0xE151},
};
const ACCEL kFormKeys[] = {
    {C, 'N', W(id::FileNew)},   {C, 'O', W(id::FileOpen)},   {C, 'S', W(id::FileSave)},  {C, 'P', W(id::Print)},
    {C, 'Z', W(id::Undo)},      {C, 'A', W(id::Redo)},       {C, 'X', W(id::Cut)},       {C, 'C', W(id::Copy)},
    {C, 'V', W(id::Paste)},     {V, VK_DELETE, W(id::Delete)}, {V, VK_F2, 60431},        {SH, VK_F2, 60430},
    {C, 'E', W(id::RunMode)},   {C, 'T', W(id::ScriptWindow)}, {C, 'I', 60442},          {C, 'L', W(id::Properties)},
    {C, 'F', 60439},            {C, 'B', 60440},             {C, 'G', 60434},            {V, VK_ESCAPE, 60445},
    {SH, VK_RETURN, 60432},
};

const StringTableEntry kStrings[] = {
    {id::MainFrame, panelcraft_text::AppTitle},
    {id::AppTitle, panelcraft_text::AppTitle},
    {id::FormTemplate, "\nPanelcraft\nPanelcraft\nPanelcraft Designer (*.pnq)\n.pnq\nPanelcraft.Document\nPanelcraft Document"},
    {id::OleFailed, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {id::HelpMissing, "Couldn't find Panelcraft Designer help file !!"},
    {id::DummyStringName, "DummyString"},
    {136, "Obs"},
    {137, "Ctls"},
    {138, "AX"},
    {id::FrameObName, "PanelcraftN"},
    {26654, "&File..."},
    {26655, "&Bmp..."},
    {27260, "GotoPath"},
    {27264, "Bitmap"},
    {60447, "Select\nSelect"},
    {60450, "Line\nLine"},
    {60472, "Polyline\nPolyline"},
    {60473, "Border\nBorder"},
    {60478, "Arc\nArc"},
    {60471, "Ellipse\nEllipse"},
    {60448, "Text\nText"},
    {60451, "Frame\nFrame"},
    {60462, "Bitmap\nBitmap"},
    {60454, "Button\nButton"},
    {60466, "CheckButton\nCheckButton"},
    {60460, "RadioButton\nRadioButton"},
    {60461, "ComboBox\nComboBox"},
    {60467, "ListBox\nListBox"},
    {60453, "EditBox\nEditBox"},
    {60468, "MultiEditBox\nMultiEditBox"},
    {60464, "Slider\nSlider"},
    {60465, "Spinner\nSpinner"},
    {32779, "ViewHolder\nViewHolder"},
    {60469, "ActiveX\nActiveX"},
};

void RegisterLocaleDialog(HINSTANCE instance) {
    static const DialogItem items[] = {
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 174, 18, 39, 14},
        {id::LocaleLatin, "Button", "Default Latin Locale - US, Western Europe -", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
         12, 40, 143, 10},
        {id::LocaleSystem, "Button", "Current System Locale", BS_AUTORADIOBUTTON, 12, 23, 147, 10},
        {id::LocaleDescription, "Static", "", SS_LEFT | WS_BORDER, 7, 60, 158, 48},
        {0xFFFF, "Button", "Choose Locale", BS_GROUPBOX, 7, 7, 159, 52},
    };
    DialogTemplate dialog;
    dialog.caption = "Locales Option";
    dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;  // no system menu
    dialog.cx = 227;
    dialog.cy = 115;
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(id::LocaleDialog), dialog);
}

void RegisterAboutDialog(HINSTANCE instance) {
    static const DialogItem items[] = {
        {0, "Static", panelcraft_text::AppTitle, SS_CENTER, 7, 10, 189, 60},
        {0, "Static", "Version 4.2.4", SS_CENTER, 7, 110, 189, 10},
        {0, "Static", "Build 4307", SS_CENTER, 7, 124, 189, 10},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 76, 150, 50, 14},
    };
    DialogTemplate dialog;
    dialog.caption = panelcraft_text::AppTitle;
    dialog.cx = 203;
    dialog.cy = 176;
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(id::AboutDialog), dialog);
}

}  // namespace

void RegisterPanelcraftResources() {
    HINSTANCE instance = AfxGetResourceHandle();
    RegisterMenuResource(instance, MAKEINTRESOURCE(id::MainFrame), kNoFormMenu, std::size(kNoFormMenu));
    RegisterMenuResource(instance, MAKEINTRESOURCE(id::FormTemplate), kFormMenu, std::size(kFormMenu));
    RegisterAcceleratorResource(instance, MAKEINTRESOURCE(id::MainFrame), kNoFormKeys, std::size(kNoFormKeys));
    RegisterAcceleratorResource(instance, MAKEINTRESOURCE(id::FormTemplate), kFormKeys, std::size(kFormKeys));
    RegisterStringTable(instance, kStrings, std::size(kStrings));
    RegisterLocaleDialog(instance);
    RegisterAboutDialog(instance);
}
