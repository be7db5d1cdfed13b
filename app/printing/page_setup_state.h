// What the Page Setup dialog and its text dialogs share while they run: the set being edited in
// its working block, and which text is open.
#pragma once

#include "app/printing/page_sets.h"
#include "app/printing/page_settings.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct PageForEntry {
    int32_t set = 0;
    std::string name;
};

struct PageSetupSession {
    PageSettings working;
    std::vector<PageForEntry> pageFor;
    int32_t currentSet = 0;
    int32_t textKind = 0;  // 116 header, 117 legend, 118 footer
    bool modified = false;
    // The sets and fonts as the dialog found them. Cancel puts back all but the sets kept with
    // Update; OK also keeps the set shown and those whose texts were changed, and drops the sets the
    // dialog made only to show them.
    PageSetsImage opening;
    std::set<int32_t> updated;
    std::set<int32_t> textsChanged;
    bool writtenBack = false;  // a text dialog wrote the tables back
};

PageSetupSession& PageSetupState();

// The text dialogs "HEADER", "LEGEND" and "FOOTER" for the text kind of the session.
int32_t RunPageTextDialog(HWND owner, int32_t textKind);
