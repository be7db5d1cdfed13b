// Opening an organisation whose temporary copy "TEMP.OR~" (made while a process was being saved)
// is still beside it: the question TEMPORGDLG asks whether to open the organisation file or the
// temporary copy, and the copy is put in place of the file when the user chooses it; the file it
// replaced is kept as "SAVE.OR~".
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

constexpr const char* kTempOrgTemplate = "TEMPORGDLG";
constexpr const char* kReplacedOrgName = "SAVE.OR~";

// Radio buttons of TEMPORGDLG.
constexpr int kOpenNormalOrgButton = 642;
constexpr int kOpenTemporaryOrgButton = 6421;

// Opens folder + fileName (for writing when `writeChoice` is 1). Without "TEMP.OR~" in the folder
// this is the plain open. With it, TEMPORGDLG is asked until an open succeeds or the user cancels;
// after the organisation file itself opened, the copy is set aside as "SAVE.OR~";
// a copy that cannot be put in place is reported and the question comes again. 0 when the
// organisation was opened; the open's status, or 30 when the user cancelled.
int32_t OpenOrganizationWithRecovery(HWND owner, const std::string& folder, const std::string& fileName,
                                     int32_t writeChoice);

// Puts "TEMP.OR~" of the folder in place of the organisation file; the file it replaces becomes
// "SAVE.OR~" (an earlier "SAVE.OR~" is replaced). The organisation file is never missing on the
// way: it is copied to "SAVE.OR~" first and then replaced by one rename. True when done or when
// there is no "TEMP.OR~"; false (files as they were, apart from "SAVE.OR~") when a step failed.
bool PutTemporaryOrganisationInPlace(const std::string& folder, const std::string& fileName);

// After the organisation file was chosen and opened as it is: "TEMP.OR~" of the folder becomes
// "SAVE.OR~" (replacing an earlier one), so nothing is lost and the question is not asked again.
// True when done or when there is no "TEMP.OR~".
bool SetTemporaryOrganisationAside(const std::string& folder);
