// What the export's tests share: the main program's host-services window under a small frame with
// an organisation, behind a window of the test that answers some services itself (the engine
// validation, the export options) and hands every other message to the host; an MDI child for the
// view; a text viewer on PATH that records what it was given; an auto-arrange program that answers
// at once; and the processes and records of the organisation.
#pragma once

#include "libs/tests/host_window_fixture.h"

#include "platform/testing/temp_folder.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CKvlExportView;

// A window that answers the services named in `answers` itself and hands the others to the host,
// sharing the host's repository block.
class HostOverride {
public:
    HostOverride(HWND host, HWND owner);
    ~HostOverride();
    HostOverride(const HostOverride&) = delete;
    HostOverride& operator=(const HostOverride&) = delete;

    HWND window() const { return window_; }
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> answers;
    std::vector<std::pair<UINT, WPARAM>> served;  // what the answers took, in order
    HWND host;

private:
    HWND window_ = 0;
};

class KvlExportFixture : public HostWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The engine validation (4215) answers these by process (others: 0), and records its levels.
    std::map<int32_t, int32_t> validation;
    std::vector<int32_t> validationLevels;
    // The export options dialog (1343) fills in these; `cancelOptions` answers as a cancel does.
    struct Options {
        uint8_t organisation = 1;
        uint8_t processMode = 1;
        uint8_t release = 0;
        uint8_t server = 0;
    } options;
    bool cancelOptions = false;
    // The Save As dialog that follows confirmed options is answered with this file (the work file
    // with "KVL" when empty), or cancelled.
    std::string kvlFileChoice;
    bool cancelKvlFile = false;
    // The main program's drawing options the entry is given (a block of 300 zero bytes when empty).
    std::vector<uint8_t> drawingBlock;
    int32_t optionsAsked = 0;
    uint8_t releasePresetSeen = 0;

    // Runs the entry on a new child and lets the layouts run; the view in it (null when none).
    CKvlExportView* openExport(int32_t target, uint8_t option = 0, int32_t* result = nullptr);
    // Runs posted messages until none is left.
    static void pump();
    // The process ids whose layouts started, in order.
    static std::vector<int32_t>& layoutsStarted();
    // The layout program cannot be started until the end of the test.
    static void layoutProgramMissing();

    // A saved and closed process with one task, or with an element calling `calls`; its id.
    int32_t savedProcess(const std::string& name, int32_t calls = 0);
    // The current process (saved), with an element calling `calls` when it is not 0; its id.
    int32_t currentProcess(const std::string& name, int32_t calls = 0);
    // An element of the current process (table 15).
    static void addElement(int32_t key, const std::string& name, uint8_t kind, int32_t process = 0, int32_t program = 0);
    // An element of the current process (table 15) with its engine name; `more` sets further fields.
    static void addGraphElement(int32_t key, const std::string& name, uint8_t kind, const std::string& engine = "",
                                int32_t process = 0, const std::function<void(uint8_t*)>& more = {});
    // A connector link of the current process (table 17), leaving a decision on a choice.
    static void addConnectorLink(int32_t key, int32_t from, int32_t to, int32_t choice = 0);
    // A choice of table 47, a decision's yes branch when `yes`.
    static void addChoice(int32_t id, bool yes);
    // An organisation record, written into the organisation file.
    static void addRecord(int32_t table, const std::vector<uint8_t>& record);
    static std::vector<uint8_t> Blank(uint32_t size) { return std::vector<uint8_t>(size, 0); }
    // A new organisation long text; its key.
    static int32_t Text(const std::string& text);

    // The work path of the current process with its last three characters replaced.
    std::string workFile(const std::string& extension) const;
    // What the viewer was given ("path|" per argument), after waiting for a call when one is expected;
    // where none is, the caller has awaited the programs the export started (ProgramsStartedByEnded).
    std::string viewerArguments(bool expectCall);
    // The texts of the boxes shown so far that start so.
    std::vector<std::string> boxesStartingWith(const std::string& start) const;

    std::unique_ptr<HostOverride> override_;
    HWND child_ = 0;
    TempFolder tools_;

private:
    std::string savedPath_;
};

// The file's bytes (empty when it cannot be read).
std::string ReadWholeFile(const std::string& path);
// The file's lines split at CR LF; `crLfOnly` false when a line feed stands alone or the file
// does not end with CR LF.
std::vector<std::string> KvlFileLines(const std::string& path, bool* crLfOnly = nullptr);
