// The modal option and organisation dialogs of the Format and Repository menus: drawing options
// ("DRAWOPTION"), time scale ("TIMESCALE"), Gantt bar options ("BAROPTION"), the chart of accounts
// ("CHARTADD") and the preferences ("PREFERENCE"). Each returns its dialog result.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

int32_t ShowDrawOptionDialog(HWND owner);
int32_t ShowTimeScaleDialog(HWND owner);
int32_t ShowBarOptionDialog(HWND owner);
int32_t ShowChartOfAccountsDialog(HWND owner);
int32_t ShowPreferenceDialog(HWND owner);
