// A process of the export: the current process or a sub-process that it calls, with its host ids,
// whether the export had to open it, its name and block flag, and the window that shows its graph.
// Loading a process reads it while it is the host's current process and enters every sub-process
// it calls in the view's process list, which is loaded in order while it grows (breadth first). A
// process already on the calling chain is not entered again.
#pragma once

#include "shared/records/record_fields.h"

#include <cstdint>
#include <string>

class CKvlExportView;
class CKvlSpaceWindow;

class CKvlProcess {
public:
    // `element` is the 667-byte element record that calls the process (for the current process one
    // that the view makes up); `enclosing` the calling process, null for the current one.
    CKvlProcess(CKvlExportView* view, const uint8_t* element, CKvlProcess* enclosing);
    ~CKvlProcess();
    CKvlProcess(const CKvlProcess&) = delete;
    CKvlProcess& operator=(const CKvlProcess&) = delete;

    // Opens the process when the host has not (remembering that it did), reads its header and its
    // elements with the host's current process switched to it and back, enters the sub-processes it
    // calls and marks the programs its activities run as exported. Always false.
    bool LoadProcessGraph();
    // True when the element calls this process or one that encloses it.
    bool IsSubProcessOnPath(const uint8_t* element) const;

    CKvlExportView* view;
    records::RecordBuffer element;
    CKvlProcess* enclosing;
    int32_t processId = 0;
    bool openedByExport = false;
    bool loaded = false;  // the host opened it and its elements were read
    std::string name;
    uint8_t blockFlag = 0;  // exported inline as a block (never the current process)
    int32_t notesId = 0;
    CKvlSpaceWindow* window = nullptr;

private:
    void readElements();
};
