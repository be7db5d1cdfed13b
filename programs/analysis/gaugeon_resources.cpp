// The analysis program's menus, accelerators, strings and About box.
#include "programs/analysis/gaugeon_ids.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/messages.h"
#include "platform/win32/strings.h"

#include <iterator>

namespace {

namespace id = gaugeon_id;
// Holds the program's menus, accelerator keys, strings and About box as tables and registers them
// under the numbers by which the frame, the template and the dialog ask for them. The menu tables
// are flat: a popup entry opens a level, and the next end entry closes it. Nothing here carries
// out a command; the numbers lead to the handlers that the application, frames, document and view
// map. RegisterGaugeonResources must run before the first window or menu is loaded.
constexpr UINT P = MF_POPUP;
constexpr UINT S = MF_SEPARATOR;
constexpr UINT E = MENU_END;

// ShowDocumentMenu relies on this layout: File is the first popup, and the recent files start at
// position 3, behind New, Open and the separator. Moving an entry there means changing that
// position too.
const MenuTemplateItem kNoDocumentMenu[] = {
    {P, 0, "&File"},
        {0, id::FileNew, "&New\tCtrl+N"},
        {0, id::FileOpen, "&Open...\tCtrl+O"},
        {S, 0, nullptr},
        {0, id::RecentFile1, "Recent File"},
        {S, 0, nullptr},
        {0, id::Exit, "E&xit"},
    {E, 0, nullptr},
    {P, 0, "&Help"},
        {0, id::About, "&About Gaugeon..."},
    {E, 0, nullptr},
};

// Shown while a document window is open. It has no recent-file entries, and ShowDocumentMenu does
// not put any in.
const MenuTemplateItem kDocumentMenu[] = {
    {P, 0, "&File"},
        {0, id::FileNew, "&New\tCtrl+N"},
        {0, id::FileOpen, "&Open...\tCtrl+O"},
        {0, id::FileClose, "&Close"},
        {S, 0, nullptr},
        {0, id::SaveAs, "Save &As\tCtrl+S"},
        {0, id::SaveAsRtf, "Save As &RTF"},
        {S, 0, nullptr},
        {0, id::PageSetup, "Page &Setup"},
        {0, id::Print, "&Print"},
        {S, 0, nullptr},
        {0, id::Exit, "E&xit"},
    {E, 0, nullptr},
    {P, 0, "&Edit"},
        {0, id::InsertRow, "&Insert Row"},
        {0, id::DeleteRow, "&Delete Row"},
        {S, 0, nullptr},
        {0, id::Cut, "Cu&t"},
        {0, id::Copy, "&Copy"},
        {0, id::Paste, "&Paste"},
    {E, 0, nullptr},
    {P, 0, "&Window"},
        {0, id::NewWindow, "&New Window"},
        {0, id::Cascade, "&Cascade"},
        {0, id::Tile, "&Tile"},
        {0, id::ArrangeIcons, "&Arrange Icons"},
    {E, 0, nullptr},
    {P, 0, "&Help"},
        {0, id::About, "&About Gaugeon..."},
        {0, id::Debug, "&Debug"},
    {E, 0, nullptr},
};

// With FVIRTKEY the key is a virtual key code, so letters in the table must be capitals: 'N' is
// the N key, whatever the shift state of the typed character.
constexpr BYTE V = FVIRTKEY;
constexpr BYTE C = FVIRTKEY | FCONTROL;
// An accelerator stores its command in 16 bits; the highest number used here, 57681, is below the
// limit of 65535.
constexpr WORD W(UINT command) { return static_cast<WORD>(command); }
// Some commands have two keys, such as Ctrl+X and Shift+Delete for Cut.
const ACCEL kAccelerators[] = {
    {C, 'N', W(id::FileNew)},          {C, 'O', W(id::FileOpen)},          {C, 'S', W(id::SaveAsRtf)},
    {C, 'Z', W(id::Undo)},             {V | FALT, VK_BACK, W(id::Undo)},   {C, 'X', W(id::Cut)},
    {V | FSHIFT, VK_DELETE, W(id::Cut)}, {C, 'C', W(id::Copy)},          {C, VK_INSERT, W(id::Copy)},
    {C, 'V', W(id::Paste)},            {V | FSHIFT, VK_INSERT, W(id::Paste)}, {V, VK_F6, W(id::NextPane)},
    {V | FSHIFT, VK_F6, W(id::PreviousPane)},
};

// The template's string is split at its line breaks into seven fields, so the breaks must stay
// even where a field is empty. The first, fourth and fifth are empty here: no window title, and no
// file type name or extension for the template.
const StringTableEntry kStrings[] = {
    {id::MainFrame, gaugeon_text::FrameTitle},
    {id::DocTemplate, "\nGaugen\nGaugen\n\n\nGaugeon.Document\nGaugen Document"},
    {id::InsertRow, "Insert Row"},
    {id::DeleteRow, "Delete Row"},
};

void RegisterAboutBox(HINSTANCE instance) {
    // The template below takes only a pointer to these items, so they are static and outlive this
    // function.
    static const DialogItem items[] = {
        {0, "Static", "", SS_ICON, 11, 17, 20, 20},
        {0, "Static", "Gaugeon Version 1.0", SS_LEFT | SS_NOPREFIX, 40, 10, 119, 8},
        {0, "Static", "Copyright (C) Norvik Velmora Kestrelle", SS_LEFT, 40, 25, 119, 8},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 178, 7, 50, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "About Gaugeon";
    // Measured in dialog units, like the items; the button ends at 178 + 50 = 228, inside the
    // width of 235.
    dialog.cx = 235;
    dialog.cy = 55;
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(id::AboutDialog), dialog);
}

}  // namespace

// The main frame's number serves its menu, accelerators and title together, so that loading the
// frame by one number finds all three.
void RegisterGaugeonResources() {
    HINSTANCE instance = AfxGetResourceHandle();
    RegisterMenuResource(instance, MAKEINTRESOURCE(id::MainFrame), kNoDocumentMenu, std::size(kNoDocumentMenu));
    RegisterMenuResource(instance, MAKEINTRESOURCE(id::DocTemplate), kDocumentMenu, std::size(kDocumentMenu));
    RegisterAcceleratorResource(instance, MAKEINTRESOURCE(id::MainFrame), kAccelerators, std::size(kAccelerators));
    RegisterStringTable(instance, kStrings, std::size(kStrings));
    RegisterAboutBox(instance);
}
