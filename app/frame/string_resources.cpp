// The main program's string table, one entry per id in ascending order. Every text the program loads
// with LoadString lives here and nowhere else; new strings are added in their place by id.
#include "app/frame/string_resources.h"

#include "platform/win32/window.h"

#include <iterator>

namespace {

constexpr StringTableEntry kMainStrings[] = {
    {100, "Error: Undefined item."},
    {307, "Error Cannot Open File to Read"},
    {308, "Error Cannot Create File to Save"},
    {309, "Error Not Enough Disk space to Write"},
    {321, "Can't Open Views File"},
    {325, "There is insufficient space \n Can't Save"},
    {326, "Save Process Error"},
    {539, "Weeks"},
    {540, "Days"},
    {541, "Hours"},
    {542, "Minutes"},
    {543, "Seconds"},
    {820, "Phi "},
    {821, "Task "},
    {863, "Resource"},
    {865, "Organization Unit"},
    {867, "Head Unit"},
    {868, "Manager"},
    {869, "Location"},
    {871, "&OK"},
    {872, "Cl&ear"},
    {873, "&Close"},
    {874, "&Cancel"},
    {875, "&Add"},
    {876, "&Update"},
    {890, "Repository : "},
    {891, "Process Flow Diagram : "},
    {892, "Rules Diagram : "},
    {922, "GC"},
    {924, "P"},
    {926, "DP"},
    {928, "SP"},
    {1560, "Advanced Mode"},
    {1561, "Norvik Fluxten Mode"},
    {1562, "Docuvane Tessaway Mode"},
    {1564, "E-Commerce Mode"},
    {1565, "Basic Mode"},
    {1566, "Integration Mode"},
    {1567, "Component Assembly Mode"},
    {2700, "Invalid Views File"},
    {11563, "Line of Visibility Mode"},
    {11893, "Norvik Velmora Kestrelle Error "},
    {11894, "Norvik Velmora Kestrelle Warning "},
    {11895, "Norvik Velmora Kestrelle"},
    {26601, "Norvik Velmora Kestrelle"},
};

constexpr bool SortedById() {
    for (size_t i = 1; i < std::size(kMainStrings); ++i)
        if (kMainStrings[i - 1].id >= kMainStrings[i].id) return false;
    return true;
}
static_assert(SortedById(), "the main string table must stay sorted by id, each id once");

}  // namespace

const StringTableEntry* MainStringTable(size_t* count) {
    if (count) *count = std::size(kMainStrings);
    return kMainStrings;
}

void RegisterMainStrings() {
    // The platform keeps the first text registered for an instance and id, so a second call is harmless.
    RegisterStringTable(GetModuleHandle(nullptr), kMainStrings, std::size(kMainStrings));
}
