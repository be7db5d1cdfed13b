// The domain sheet's settings pages (tabs 1 to 5) over the sheet's record buffer.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// What the domain sheet shares with its settings pages.
struct DomainSettingsView {
    HWND sheet = 0;                    // owner of the server sheet the ">>" buttons open
    uint8_t* record = nullptr;         // the sheet's 200-byte domain record
    int32_t kind = 0;                  // 0 domain, 1 system group, 2 system
    uint8_t* serverSettings[4] = {};   // 280-byte server-settings records: execution, scheduling, cleanup, program execution
};

// Registers "TABDOMAINPEA", "TABDOMAINPROG", "TABDOMAINPROCES", "TABDOMAINACT" and "TABDOMAINMESS".
void RegisterDomainSettingsPageTemplates();
// The settings pages' share of the sheet's page procedure, tab 1 to 5: every message of such a page
// (WM_INITDIALOG, WM_COMMAND and the sheet page messages) comes here first; TRUE when handled.
INT_PTR DomainSettingsPageProc(HWND page, int32_t tab, UINT message, WPARAM wParam, LPARAM lParam,
                               DomainSettingsView& view);
