// Test support for the backups, autosave and recovery tests: the small organisation of the shared
// fixture, open for writing, with helpers to reopen it, to read what a process file holds, and to
// give an open process a diagram view (a plain window with the view's changed mark at long 8).
#pragma once

#include "app/documents/tests/file_bytes.h"
#include "app/frame/tests/frame_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

class RecoveryFixture : public FrameFixture {
protected:
    void SetUp() override;

    // Closes the organisation and opens it again from its own file (no recovery question).
    void reopen(bool forWriting = true);
    // The file name in the table-45 record of an open process.
    static std::string fileOf(int32_t id);
    // The live record count of table 15 (the process's elements) stored in a process file; -1 when
    // the file has no such entry.
    static int32_t storedElementCount(const std::string& path);
    // Opens a saved process for writing (asserting success) and adds `extra` elements to it.
    void openAndGrow(int32_t id, int32_t extra, int32_t firstKey = 100);
    // A window standing for the diagram view of the open process, made its view; returns it.
    HWND giveView(int32_t id, HWND parent);
    static void markChanged(HWND view, bool changed);
    static bool isChanged(HWND view);

    std::string path(const std::string& name) const { return orgFile(name); }

    SmallOrganisation small_;
};
