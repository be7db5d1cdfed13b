// The system-design documents of the current design-flow process (commands 1500-1514), written as
// RTF after a Save As dialog and shown when closed.
#pragma once

#include <cstdint>

// Nothing unless the current process is a design flow; a cancelled dialog or a file that cannot be
// created writes nothing. 1501 roles, 1502 applications, 1503 and 1504 the narrative in one view,
// 1505 the activity matrix, 1506 the information flow, 1507 all five; other ids an empty document.
void WriteSystemDesignDocument(int32_t commandId);
// Whether the document is shown when closed (1, the default); tests turn it off.
void SetSystemDesignShowForTests(int32_t show);
