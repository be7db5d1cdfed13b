// The tabbed property dialogs of the process and its objects that the frame opens.
#pragma once

// The tabbed property dialog of the current process.
void OpenProcessObjectDialog();
