// The modelling tool's version: state machines are exchanged only with a major version of 7 or more.
#pragma once

#include "platform/mfc/cstring.h"

// The major version in a version text: the digits before the first point, leading white space
// skipped; 0 when the text has no point.
int MajorVersion(const CString& version);
