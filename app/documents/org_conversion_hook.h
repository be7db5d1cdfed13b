// The examination of an organisation file before it is opened: files of older layouts are converted
// by the repository's windows, which install the routine here (the documents cannot show the
// questions and dialogs that a conversion needs).
#pragma once

#include <cstdint>
#include <string>

// Examines (and when old, converts) the organisation file `fileName` in `folder`. 0 when it may be
// opened, with `dataVersion` set to the data version the file had before any conversion; any other
// value refuses the open (the routine has said why).
using OrganisationConversionFn = int32_t (*)(const std::string& folder, const std::string& fileName, bool forWriting,
                                             int32_t& dataVersion);

// Installs the routine (null: files are opened as they are). Returns the one it replaces.
OrganisationConversionFn SetOrganisationConversionHook(OrganisationConversionFn fn);
// Runs the installed routine; 0 with `dataVersion` untouched when none is installed.
int32_t RunOrganisationConversion(const std::string& folder, const std::string& fileName, bool forWriting,
                                  int32_t& dataVersion);
