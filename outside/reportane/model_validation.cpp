// The automated model validation of Reportane: the main program's drawing and model checks run
// over the current process through the host, and their findings shown on the report sheet. 0 when
// the process has no findings; else their number, or 1 when nothing could be checked.
#include "outside/reportane/report_host.h"
#include "outside/reportane/report_sheet.h"
#include "outside/reportane/reportane.h"

#include "platform/mfc/collections.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Asks the host for its model check of the current process, splits the returned text block into
// findings and hands them to the report sheet as a one-column table. The host's count, not the
// number of lines, decides the outcome: negative means unchecked, zero brings a notice, and a
// positive count opens the sheet and is returned. The host window has to be set before the first
// request, and the sheet is created, filled, shown and destroyed in that order.
constexpr char kCaption[] = "Automated Model Validation";

// The lines of the host's block, which is freed.
std::vector<std::string> Lines(HGLOBAL block) {
    std::vector<std::string> lines;
    if (block == 0) return lines;
    std::string text;
    if (const auto* p = static_cast<const char*>(GlobalLock(block))) {
        // The length stops at the terminator or at the block's size, so text without a terminator
        // is not read past its end.
        text.assign(p, strnlen(p, GlobalSize(block)));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find_first_of("\r\n", from);
        if (end == std::string::npos) end = text.size();
        // Empty pieces are skipped, so "A\r\nB" gives "A" and "B": the search stops at the \r,
        // then at once at the \n.
        if (end > from) lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

void ShowFindings(HINSTANCE instance, HWND owner, const std::string& process, const std::vector<std::string>& findings) {
    const std::string title = std::string(kCaption) + " of the process " + process;
    CreateReportane(instance, owner, title.c_str());
    CStringArray titles, subtitles, sortNames;
    CUIntArray spans, sortColumns;
    titles.Add(title.c_str());
    spans.Add(1);
    subtitles.Add("Finding");
    // Columns count from 1 here; the sheet subtracts 1 to find the cell.
    sortColumns.Add(1);
    sortNames.Add("Finding");
    SetReportaneTitles(&titles, &spans);
    SetReportaneSubTitles(&subtitles);
    SetReportaneSortingKeys(&sortColumns, &sortNames);
    std::vector<std::unique_ptr<CStringArray>> rows;
    for (const std::string& finding : findings) {
        rows.push_back(std::make_unique<CStringArray>());
        rows.back()->Add(finding.c_str());
        AddReportaneRow(rows.back().get());
    }
    ShowReportane();
    DestroyReportane();
}

}  // namespace

extern "C" int32_t CallValidateAP(HINSTANCE instance, HWND host) {
    const ReportCallHost call(host);
    const HWND owner = host ? GetParent(host) : 0;
    const int32_t process = ReportProcessId();
    if (process == 0) return ReportNotice(owner, kCaption, "There is no open process to validate.");
    // Starts at -1, so a request that leaves the count untouched is reported as not checked rather
    // than as free of errors.
    int32_t count = -1;
    const std::vector<std::string> findings = Lines(LibraryHost().RequestModelCheckReport(&count));
    if (count < 0) return ReportNotice(owner, kCaption, "The process could not be checked. Its records could not be read.");
    const std::string name = ReportProcessName(process);
    if (count == 0) {
        ReportNotice(owner, kCaption, "There are no errors in the process model of " + name + ".");
        return 0;
    }
    ShowFindings(instance, owner, name, findings);
    return count;
}
