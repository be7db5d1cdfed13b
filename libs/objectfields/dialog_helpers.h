// Small routines that several dialogs and tab pages of the library share: controls enabled by the
// states of check boxes, lists and combo boxes filled from the domain table (90) and the queue-manager
// table (92), single fields of a domain record, and the data-structures editor of the tree dialogs.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// One pair of the check-box helpers: a control id and a state or flag.
struct CheckPair {
    int32_t control = 0;
    int32_t value = 0;
};

// Enables `control` only when every pair holds (state 2: its check box checked; any other state:
// unchecked); the first pair that fails decides. Afterwards every pair's state is 0.
void EnableByCheckStates(HWND dialog, int32_t control, int32_t count, CheckPair* pairs);
// Enables the pairs' controls while `checkBox` is unchecked and disables them while it is checked;
// when it is unchecked and no flagged control is checked, the control of the flagged pair at
// `defaultIndex` (0 or more) is checked. Afterwards every pair's control id is 0.
void DisableGroupWhenChecked(HWND dialog, int32_t checkBox, int32_t count, int32_t defaultIndex, CheckPair* pairs);
// The same with the sense reversed: enabled, and the default checked, while `checkBox` is checked.
void EnableGroupWhenChecked(HWND dialog, int32_t checkBox, int32_t count, int32_t defaultIndex, CheckPair* pairs);

// The domain records of the kind (0 domain, 1 system group, 2 system) into a list or combo box by
// name, each with its key as item data; the ByParent filler only those under `parentKey`.
void FillListFromTable90(HWND dialog, int32_t control, int32_t kind);
void FillComboFromTable90(HWND dialog, int32_t control, int32_t kind);
void FillComboFromTable90ByParent(HWND dialog, int32_t control, int32_t kind, int32_t parentKey);
// The queue-manager records of the kind (0 node, 1 queue manager) into a combo box.
void FillComboFromTable92(HWND dialog, int32_t control, int32_t kind);
// The kind byte of the domain record with the key; 255 when there is none.
int32_t GetTable90RecordFlag(int32_t key);
// The parent key of the domain record with the key; 0 when there is none.
int32_t GetTable90RecordParent(int32_t key);

// Runs the data-structures editor of the tree dialogs modally over `owner`; what it answers.
int32_t RunDataStructuresDialog(HWND owner);

// A date and time typed in the user's formats (host settings 18381 to 18385) as the 14 digits of a
// stored stamp; false when the text does not read as one or lies outside the years 1971 to 9999.
bool ReadTypedDateTimeStamp(const std::string& typed, std::string* stamp);

// The program-execution settings of an agent record as its page shows them: the library load mode
// (inherited 2008, "No" 2009, "Limited" 2010, "Unlimited" 2011; the most libraries loaded in 2012)
// into bytes 46 and 47, and the tasking mode (2013 to 2016; the most tasks started in 2017) into
// bytes 51 and 52, with 10 for inherited. 0, 134 (a task count that does not read) or 25885 (the
// library count's own box was shown); the focus is then on the count's edit.
int32_t ReadAgentModeGroups(HWND page, uint8_t* record);
