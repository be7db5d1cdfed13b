// The host reads and the document of the reports of Reportane.
#include "outside/reportane/report_host.h"

#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/rtfwriter/document_file_dialog.h"
#include "shared/rtfwriter/rtf_writer.h"

#include <cstring>

namespace {

// Carries the host reads the reports are built from and writes a finished table out as an RTF
// document. The requests go to one library host client, whose window a report sets for the length
// of its call. Failed or too-short record reads come back empty, so callers can use the results
// without a status check. Names lose their trailing blanks, and a text of blanks only becomes
// empty.
std::string Trimmed(std::string text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

// Remembers the window in force, so nested calls unwind to the one they started with; a null host
// keeps the present window.
ReportCallHost::ReportCallHost(HWND host) : previous_(LibraryHost().hostWindow()) {
    if (host != 0) LibraryHost().setHostWindow(host);
}

ReportCallHost::~ReportCallHost() { LibraryHost().setHostWindow(previous_); }

int32_t ReportProcessId() { return LibraryHost().currentProcessId(); }

std::string ReportProcessName(int32_t processId) {
    char name[300] = {};
    LibraryHost().RequestReadProcessName(processId, name);
    name[sizeof name - 1] = '\0';
    return Trimmed(name);
}

std::vector<ReportRecord> ReportRecords(int32_t table, int32_t field, uint32_t size) {
    std::vector<ReportRecord> out;
    const int32_t status = WalkHostTable(table, field, static_cast<int32_t>(size),
                                         [&](const uint8_t* record) { out.emplace_back(record, record + size); });
    // Records gathered before a failure are dropped, so a report is not built from part of a
    // table.
    if (status != 0) out.clear();
    return out;
}

bool ReportOrganisationOpen() {
    char path[288] = {};
    LibraryHost().RequestGetOrgFilePath(path);
    return path[0] != '\0';
}

ReportRecord ReportRecordByKey(int32_t table, int32_t key, uint32_t size) {
    if (key == 0) return {};
    const FoundHostRecords found = FindHostRecordsByKey(table, 0, key);
    // The record must hold at least `size` bytes, or the copy below would run past its end; of
    // several matches the first is taken.
    if (found.status != 0 || found.count() == 0 || found.recordSize < size) return {};
    return ReportRecord(found.record(0), found.record(0) + size);
}

std::string ReportRecordName(int32_t table, int32_t key, uint32_t nameAt, uint32_t width) {
    // Only the bytes up to the end of the name are needed: a name at 4 with width 30 asks for 34.
    const ReportRecord record = ReportRecordByKey(table, key, nameAt + width);
    if (record.empty()) return {};
    const auto* text = reinterpret_cast<const char*>(record.data() + nameAt);
    return Trimmed(std::string(text, strnlen(text, width)));
}

int32_t WriteReportDocument(HWND owner, const ReportTable& report) {
    char folder[288] = {};
    LibraryHost().RequestGetOrgFolder(folder);
    folder[sizeof folder - 1] = '\0';
    std::string path;
    if (AskRtfDocumentName(owner, folder, &path) != 0) return 1;
    RtfWriter writer;
    if (writer.Create(path.c_str(), RtfPage::Plain) == 0) return 1;
    const RtfTextFormat title{.size = 14, .bold = 1};
    writer.Line(report.title, &title);
    writer.Paragraphs(1);
    std::vector<RtfTableCell> cells(report.heads.size());
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = RtfTableCell{.text = report.heads[i], .bold = 1, .border = 1};
    writer.TableRow(cells.data(), static_cast<int32_t>(cells.size()));
    for (const std::vector<std::string>& row : report.rows) {
        // The heads fix the column count: a short row is padded with empty cells and extra cells
        // are left out. Each cell is assigned anew, which also clears the bold of the heads.
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = RtfTableCell{.text = i < row.size() ? row[i] : "", .border = 1};
        writer.TableRow(cells.data(), static_cast<int32_t>(cells.size()));
    }
    writer.IndentedParagraph();
    writer.Close(1);
    return 0;
}

int32_t ReportNotice(HWND owner, const char* caption, const std::string& text) {
    MessageBoxA(owner, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
    return 1;
}
