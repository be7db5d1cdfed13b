// Internal: what the reports of Reportane read through the host-services window of one call: the
// current process, the records of a table and the names of records, and the document a report is
// written into.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// The host window of one entry call: the library's client talks to it while this object lives.
class ReportCallHost {
public:
    explicit ReportCallHost(HWND host);
    ~ReportCallHost();
    ReportCallHost(const ReportCallHost&) = delete;
    ReportCallHost& operator=(const ReportCallHost&) = delete;

private:
    HWND previous_;
};

using ReportRecord = std::vector<uint8_t>;

// The current process's id (0 when none is open) and its name.
int32_t ReportProcessId();
std::string ReportProcessName(int32_t processId);
// Every record of the table in the order of its index on `field`, `size` bytes each; none when the
// table has none or cannot be read.
std::vector<ReportRecord> ReportRecords(int32_t table, int32_t field, uint32_t size);
// True while an organisation is open.
bool ReportOrganisationOpen();
// The record with the key (index field 0 of the table), `size` bytes; empty when there is none.
ReportRecord ReportRecordByKey(int32_t table, int32_t key, uint32_t size);
// The blank-trimmed name (at `nameAt`, `width` bytes) of the record with the key (index field 0 of
// the table); empty when there is none.
std::string ReportRecordName(int32_t table, int32_t key, uint32_t nameAt, uint32_t width);

// A report as a table: its title, the column heads and the rows, each row as many cells as heads.
struct ReportTable {
    std::string title;
    std::vector<std::string> heads;
    std::vector<std::vector<std::string>> rows;
};

// Asks for the document's file in the organisation folder and writes the report into it as an RTF
// document (the title, then the table), which is shown to the user when it is closed. 0 written, 1
// when the user cancelled or the file could not be made (the writer says so).
int32_t WriteReportDocument(HWND owner, const ReportTable& report);

// A notice over the owner with the report's caption; answers 1, nothing written.
int32_t ReportNotice(HWND owner, const char* caption, const std::string& text);
