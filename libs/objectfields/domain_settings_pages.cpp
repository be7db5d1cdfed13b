// The domain sheet's settings pages. Least version: the five pages exist, empty, and handle nothing,
// so the sheet's own procedure answers every message they get.
#include "libs/objectfields/domain_settings_pages.h"

#include "libs/objectfields/property_sheet.h"

void RegisterDomainSettingsPageTemplates() {
    for (const char* name : {"TABDOMAINPEA", "TABDOMAINPROG", "TABDOMAINPROCES", "TABDOMAINACT", "TABDOMAINMESS"})
        RegisterSheetPageTemplate(name, nullptr, 0);
}

INT_PTR DomainSettingsPageProc(HWND, int32_t, UINT, WPARAM, LPARAM, DomainSettingsView&) { return FALSE; }
