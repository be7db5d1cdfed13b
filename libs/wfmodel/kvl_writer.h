// CKVLMgr writes a workflow-definition model as KVL text: the header with code page and engine
// release, the levels, and the DOMAINs, GROUPs, SYSTEMs and SERVERs sections with the settings of
// every node. The export library writes its own sections into the same file through getHandle
// between the writer's calls.
//
// The file: the constructor opens a new temporary file beside the target; each statement goes out
// whole, one write per line ending in CR LF; the destructor puts the file in place of the target
// only when every line of the writer reached it. So the target is always the old file or the
// complete new one. A file that cannot be made or written is reported once, in a message box.
#pragma once

#include "libs/wfmodel/workflow_model.h"
#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Cuts KVL text (a name, a description, a node) to at most `limit` bytes without splitting a
// double-byte character of the active code page: a lead byte whose trail byte would lie at or
// beyond the limit goes with everything behind it. Every KVL writer cuts through this routine.
void CutAtCharacter(std::string& text, size_t limit);

class CKVLMgr {
public:
    // Opens the output for `path`; `ok` becomes 1, or 0 when the file cannot be made (the box has
    // been shown then, and the writer writes nothing).
    CKVLMgr(CWorkFlowModel* model, CString path, char& ok);
    virtual ~CKVLMgr();
    CKVLMgr(const CKVLMgr&) = delete;
    CKVLMgr& operator=(const CKVLMgr&) = delete;

    // The operating-system handle of the open output file (HFILE_ERROR when none).
    int32_t getHandle() const { return file_; }
    // A line that the caller wrote through getHandle and that did not reach the file fails the
    // output as one of the writer's own would: reported once, the target left as it was.
    void reportOwnLineFailure(DWORD error);
    // True once a line did not reach the file.
    bool hasFailed() const { return failed_; }
    // Puts the file in place of the target now (the destructor does it otherwise); true when the
    // target holds the new file. Nothing more is written afterwards.
    bool finish();

    // A whole file: the banner comment, the header, the levels and the topology sections.
    void Export(int32_t releaseCode);
    // Stores the release code and writes "CODEPAGE n", the release line and an empty line.
    void exportKVLHeader(int32_t releaseCode);
    void exportLevels();
    // Sections that the export library writes itself; here they write nothing.
    void exportToolSets() {}
    void exportProcCats() {}
    void exportStructs() {}
    void exportDomains();
    void exportSYSGroups();
    void exportSystems();
    void exportServers();

private:
    void addLine();
    // The statement as one line (through the line buffer).
    void putLine(const CString& text);
    void exportHeaderRem(const char* title);
    void exportVersion_Release(int32_t versionCode);
    void exportDesc(const CModelElement& element);
    void exportSYSGroup(const CSystemGroup& group);
    void exportSystem(const CSystem& system);
    void exportGNSettings(const CGroupNode& node);
    void exportExecServer(const CGNSExecServerContxt& s);
    void exportSchedServer(const CGNSSchedSerContext& s);
    void exportCleanUpServer(const CGNSCleanUpServerContext& s);
    void exportProgExecServer(const CGNSProgExecSerContext& s);
    void exportExternalControl(char control, const CString& context);
    void exportStartMode(char startMode);
    void exportStartStopTimes(char startMode, const CTimeEvent& start, const CTimeEvent& stop);
    void exportProgExecAgentDefaults(const CGNSDefProgExecAgent& s);
    void exportProcessDefaults(const CGNSDefProcess& s);
    void exportActivityDefaults(const CGNSDefActivity& s);
    void exportProgramDefaults(const CGNSDefProg& s);
    void exportImportDefaults(const CGNSDefImport& s);
    void exportOperation(const CGNSOperation& s);
    void exportSession(const CGNSSession& s);
    void reportFileError(DWORD error);

    int32_t release_ = 0;
    CWorkFlowModel* model_;
    HFILE file_;
    CString path_;
    CString line_;
    bool failed_ = false;
};

// The text between apostrophes, unchanged inside: how the writer quotes every name.
CString QuoteKvlName(const CString& name);

// An audit filter without one occurrence of a five-digit event code: the code with the blank before
// it, else with the blank after it, else the bare code; only whole blank-delimited numbers count.
CString RemoveAuditEventCode(const CString& filter, const char* code);
