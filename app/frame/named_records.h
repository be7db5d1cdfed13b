// The deletion of a decision with its choices and the catalogue box of a repository status; the
// name checks that prepare new records are the documents' (named_record_checks.h).
#pragma once

#include "app/documents/named_record_checks.h"

#include <cstdint>

// Deletes the decision, then its choices with their expression rows and notes texts, and writes
// tables 47, 61 and 57 back. The status; 1 (reported) when a table cannot be opened.
int32_t DeleteTable39Record(int32_t decisionKey);
// The catalogue error box of message 0 with the status, at the focus window.
void ShowErrorCode(int32_t status);
