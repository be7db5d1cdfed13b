// The main program's string table, one entry per id in ascending order. Every text the program loads
// with LoadString lives here and nowhere else; new strings are added in their place by id.
#include "app/base/string_resources.h"

#include "platform/win32/window.h"

#include <iterator>

namespace {

// Blanks at the end of a text belong to it: 25800 and 26300 differ by nothing else, and the dialog
// tests compare a caption with its final blank. An ampersand marks the access key of a control
// label, so 863 and 864 are the plain and the button form of one word. The same text may stand
// under two ids, as in 25700 and 26200, so a text does not identify its entry.
constexpr StringTableEntry kMainStrings[] = {
    {100, "Error: Undefined item."},
    {301, "GetOpenFileName returned Error #"},
    {306, "Org Files (*.org)"},
    {307, "Error Cannot Open File to Read"},
    {308, "Error Cannot Create File to Save"},
    {309, "Error Not Enough Disk space to Write"},
    {321, "Can't Open Views File"},
    {325, "There is insufficient space \n Can't Save"},
    {326, "Save Process Error"},
    {335, "Can't replace current organization"},
    {336, "can not create parent of DRAW"},
    {337, "can not create DRAW"},
    {338, "Cannot Save "},
    {343, "An old version of the system\n"},
    {539, "Weeks"},
    {540, "Days"},
    {541, "Hours"},
    {542, "Minutes"},
    {543, "Seconds"},
    {780, " Process Flow Diagram"},
    {820, "Phi "},
    {821, "Task "},
    {863, "Resource"},
    {864, "&Resource"},
    {865, "Organization Unit"},
    {866, "Or&g.Unit"},
    {867, "Head Unit"},
    {868, "Manager"},
    {869, "Location"},
    {870, "&Location"},
    {871, "&OK"},
    {872, "Cl&ear"},
    {873, "&Close"},
    {874, "&Cancel"},
    {875, "&Add"},
    {876, "&Update"},
    {890, "Repository : "},
    {891, "Process Flow Diagram : "},
    {892, "Rules Diagram : "},
    {912, "Standard Process"},
    {913, "Generated Case"},
    {922, "GC"},
    {923, "Process"},
    {924, "P"},
    {926, "DP"},
    {927, "Scenario"},
    {928, "SP"},
    {961, "Value-Added "},
    {962, "Quality Control "},
    {963, "Workflow"},
    {964, "Classification 4 "},
    {965, "Classification 5 "},
    {1560, "Advanced Mode"},
    {1561, "Norvik Fluxten Mode"},
    {1562, "Docuvane Tessaway Mode"},
    {1564, "E-Commerce Mode"},
    {1565, "Basic Mode"},
    {1566, "Integration Mode"},
    {1567, "Component Assembly Mode"},
    {1896, "&Classification Costs"},
    {1897, "&Classification Time"},
    {2700, "Invalid Views File"},
    {10925, "Line of Visibility "},
    {10926, "LP"},
    {11563, "Line of Visibility Mode"},
    {11893, "Norvik Velmora Kestrelle Error "},
    {11894, "Norvik Velmora Kestrelle Warning "},
    {11895, "Norvik Velmora Kestrelle"},
    {25000, "047"},
    {25001, "Activity"},
    {25002, "Resource Work Std. Cost"},
    {25003, "Time Required"},
    {25004, "Resource Type"},
    {25100, "Activity Costs"},
    {25200, "Activity Time"},
    {25300, "Resource Type Costs"},
    {25400, "Resource Costs"},
    {25500, "Resource Time"},
    {25600, "Org. Unit Time"},
    {25700, "Value Added"},
    {25800, "Quality Control"},
    {25900, "Workflow"},
    {26000, "Classification 4"},
    {26100, "Classification 5"},
    {26200, "Value Added"},
    {26300, "Quality Control "},
    {26400, "Workflow "},
    {26500, "Classification 4"},
    {26600, "Classification 5"},
    {26601, "Norvik Velmora Kestrelle"},
    {26666, "There are no errors in the SM formatting for this process."},
    {26667, "There are no errors in the Krovi formatting for this process."},
    {30100, "Process contains sub-processes or extenal processes, Can't export to Qoris Panorel."},
    {30101, "Can't expand the process! \nProcess has recursion or process loop(s), check Process Tree for details."},
    {30201, "MS XML Parser should be installed at first."},
};

// Runs at compile time for the assertion below. It compares each entry with its predecessor, and
// the >= refuses a repeated id as well as a descending one: 870 placed between 863 and 864 fails
// because 870 >= 864.
constexpr bool SortedById() {
    // Starts at 1 because each step looks back at i - 1.
    for (size_t i = 1; i < std::size(kMainStrings); ++i)
        if (kMainStrings[i - 1].id >= kMainStrings[i].id) return false;
    return true;
}
// A misplaced or repeated id stops the build, so code that relies on the order needs no check at
// run time.
static_assert(SortedById(), "the main string table must stay sorted by id, each id once");

}  // namespace

// Returns the static array itself, which lives as long as the program; the caller must not free
// it.
const StringTableEntry* MainStringTable(size_t* count) {
    // A caller that needs no length may pass null.
    if (count) *count = std::size(kMainStrings);
    return kMainStrings;
}

// Must run before the first LoadString of these ids, and that call must use the same instance,
// GetModuleHandle(nullptr), or the texts are not found under it.
void RegisterMainStrings() {
    // The platform keeps the first text registered for an instance and id, so a second call is harmless.
    RegisterStringTable(GetModuleHandle(nullptr), kMainStrings, std::size(kMainStrings));
}
