// Closing the organisation from the frame: the process windows first (any of them may refuse when
// its user cancels a save question), then the core tables, the open table and chart views, the
// organisation itself, and the preferences of no organisation; the frame title goes back to the
// product name.
#pragma once

// 1 when the organisation was closed, 0 when a process window refused (everything stays open).
int CloseOrganisation();
// Asks every process window to close, the active one first; true when one refused. Table and
// chart windows that are active on the way are closed without counting.
bool CloseProcessWindows();
// Sets the frame's title to the product name (string 26601, at most 50 characters).
void SetProductTitle();
