// The menu resource "OruMENU": the ten top-level popups of the frame (File, Edit, Repository,
// Process, View, Report, Table, Format, Window, Help). File, Repository and Process are empty and
// the Report popup has no data matrices: the menu sets build those items when the menus are built
// at start-up and each time the popup opens, so their texts live there. The positions the menu
// sets rely on (Edit 0/1/3/4/5/13, View 2, Table 0-2/4/8/11, Format 5, Window 0-4) hold here.
#include "app/frame/frame_resources.h"

#include "app/frame/menu_sets.h"
#include "platform/win32/menu.h"

#include <iterator>

namespace {

constexpr UINT P = MF_POPUP;
constexpr UINT S = MF_SEPARATOR;
constexpr UINT E = MENU_END;

const MenuTemplateItem kMainMenu[] = {
    {P, 0, "&File"},  // built by the menu sets
    {E, 0, nullptr},

    {P, 0, "&Edit"},
        {0, 200, "&Undo\tCtrl+Z"},
        {0, 201, "&Redo\tCtrl+Y"},
        {S, 0, nullptr},
        {0, 8998, "&Copy\tCtrl+C"},
        {0, 202, "&Paste\tCtrl+V"},
        {0, 203, "Paste &Special\tCtrl+T"},
        {S, 0, nullptr},
        {0, 204, "&Find...\tCtrl+F"},
        {0, 206, "&Replace...\tCtrl+R"},
        {S, 0, nullptr},
        {0, 207, "Select &All\tCtrl+A"},
        {0, 5858, "Select Ro&w\tCtrl+W"},
        {S, 0, nullptr},
        {0, 205, "&Delete\tDel"},
    {E, 0, nullptr},

    // Alt+R is Report's: the popups' underlined letters differ, so each Alt key opens one popup.
    {P, 0, "Repositor&y"},  // built by the menu sets
    {E, 0, nullptr},

    {P, 0, "&Process"},  // built by the menu sets
    {E, 0, nullptr},

    {P, 0, "&View"},
        {0, 1322, "&Gantt Chart"},
        {0, 1321, "&Resource Requirements Chart"},
        {P, 0, "&Quick charts"},  // filled with the quick-chart list at start-up
        {E, 0, nullptr},
        {0, 604, "&Custom Chart..."},
        {S, 0, nullptr},
        {0, 2002, "Communication &Diagram"},
    {E, 0, nullptr},

    {P, 0, "&Report"},
        {P, 0, "&Simulation Reports"},
            {0, 4000, "Cases &Cycle Times..."},
            {0, 4054, "&Functions..."},
        {E, 0, nullptr},
        {0, 4080, "Calc&ulate Averages..."},
        {S, 0, nullptr},
        {0, 4090, "&Export..."},
        {0, 4092, "Process &Summary..."},
        {0, 4093, "Process Com&parison..."},
        {0, 4094, "Process &Redesign..."},
        {S, 0, nullptr},
        {P, 0, "&Documentation Reports"},
            {0, 4095, "&Standard..."},
            {S, 0, nullptr},
            {0, 4096, "&Tasks"},
            {0, 4097, "&Phis"},
            {0, 4098, "&Business Rules"},
            {0, 4099, "&External Entities/Processes"},
        {E, 0, nullptr},
        {S, 0, nullptr},
        {0, 530, "&Procedure report... "},
        // the data matrices follow, added by the menu sets
    {E, 0, nullptr},

    {P, 0, "&Table"},
        {P, 0, "Repository &Organization Data"},  // the three view lists are built at start-up
        {E, 0, nullptr},
        {P, 0, "Repository &Process Data"},
        {E, 0, nullptr},
        {P, 0, "P&rocess Data"},
        {E, 0, nullptr},
        {S, 0, nullptr},
        {P, 0, "&Select Layout"},
        {E, 0, nullptr},
        {0, 23000, "&Define Layout..."},
        {0, 602, "&Format Table..."},
        {0, 601, "So&rt..."},
        {P, 0, "Filter &Table"},
        {E, 0, nullptr},
        {0, 24000, "&Filters..."},
        {0, 606, "F&ormulas..."},
        {0, 605, "Pr&int Special..."},
        {S, 0, nullptr},
        {0, 603, "Table &Grids..."},
    {E, 0, nullptr},

    {P, 0, "F&ormat"},
        {0, 701, "Pre&ferences..."},
        {0, 5511, "&Drawing..."},
        {0, 703, "&Time Scale..."},
        {0, 60, "Gantt &Chart..."},
        {S, 0, nullptr},
        {0, 707, "Show Printer &Grid"},
        {0, 708, "Show Vertical Grid Lines"},
        {S, 0, nullptr},
        {0, 8889, "&Notes Headers..."},
        {0, 401, "Editing Mode"},
    {E, 0, nullptr},

    {P, 0, "&Window"},
        {0, 801, "&Tile All"},
        {0, 802, "&Cascade All"},
        {S, 0, nullptr},
        {0, 803, "Ti&le in Window"},
        {0, 804, "Ca&scade in Window"},
    {E, 0, nullptr},

    {P, 0, "&Help"},
        {0, 902, kHelpMenuText},
        {0, 904, "&About Norvik Velmora Kestrelle"},
    {E, 0, nullptr},
};

}  // namespace

void RegisterMainMenu(HINSTANCE instance) {
    RegisterMenuResource(instance, kMainMenuName, kMainMenu, std::size(kMainMenu));
}
