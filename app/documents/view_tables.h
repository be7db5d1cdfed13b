// The view tables (31 to 38, 42 and 43, with the message catalogue 52 and the option chunks 53) that
// the table and chart views read, loaded once when the menus are built at start-up, with the view
// file "viewfils.dat", and closed when the menus are freed. The file the program is installed with
// is only read: the user's copy in the per-user settings folder is the one used and written.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kViewFileName = "viewfils.dat";

// The view file the next load opens: the user's "viewfils.dat" in the settings folder, copied from
// the program folder's when it is missing (the program folder's itself when no copy can be made),
// or the path set here (tests; an empty path restores the default).
std::string ViewFilePath();
void SetViewFilePath(const std::string& path);

// Opens the view file and loads and indexes the view tables. 0; 1 when the view file cannot be
// opened or is not a view file of this program (its message shown); else the first failing
// repository status (nothing shown).
int32_t LoadViewTables();
// Loads and indexes the view tables kept in the organisation file (the option chunks, which the
// start-up load leaves out while no organisation is open): called once an organisation is open.
// 0, also while none is attached; else the first failing repository status.
int32_t LoadOrganisationViewTables();
// Whether the page settings kept for the open organisation (its page sets, the fonts of their texts)
// may be changed: only while the organisation is open for writing.
bool ViewFileWritable();
// Closes the view tables (whatever each answers) and frees the predefined view list.
void CloseViewTables();
