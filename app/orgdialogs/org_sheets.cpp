// The installed organisation sheets.
#include "app/orgdialogs/org_sheets.h"

#include <utility>

namespace {
// Installed once at start-up by the frame; the tests install and restore their own.
ProcessPageSheets& InstalledPageSheets() {
    static ProcessPageSheets sheets;
    return sheets;
}
}  // namespace

ProcessPageSheets SetProcessPageSheets(const ProcessPageSheets& sheets) { return std::exchange(InstalledPageSheets(), sheets); }

const ProcessPageSheets& InstalledProcessPageSheets() { return InstalledPageSheets(); }
