// The view menus: the three view lists of the Table popup (built at start-up from the view
// definitions), the quick-chart list of the View popup (from the predefined views), and the layout
// and filter lists of the active table view (rebuilt each time the Table popup opens).
#pragma once

#include "platform/win32/types.h"

#include <string>

// The command of the first quick chart; the n-th predefined view's chart is this + n.
constexpr UINT kFirstQuickChart = 25000;

// Fills the Table popup's view lists (positions 0-2) and the View popup's quick charts (position
// 2), building the predefined view list first.
void BuildViewMenus(HMENU tablePopup, HMENU viewPopup);
// Destroys the six view menus where they still exist and frees the predefined view list.
void DestroyViewMenus();
// Refills `menu` with the layouts (items 23000 + layout number) or the filters (items 24000 +
// filter number, 1 to 499) of the view with the number text.
void FillLayoutMenu(HMENU menu, const std::string& viewNumber);
void FillFilterMenu(HMENU menu, const std::string& viewNumber);
