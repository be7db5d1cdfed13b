// The report run.
#include "programs/analysis/analysis_run.h"

#include "programs/analysis/analysis_host.h"

#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"

namespace {

std::string& ParamPathSlot() {
    static std::string path;
    return path;
}

const win32::ResetRegistration kResetAnalysisRun([] {
    ParamPathSlot().clear();
    AnalysisReportTitle().clear();
});

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

void SetParamFilePath(const std::string& path) { ParamPathSlot() = path; }
const std::string& ParamFilePath() { return ParamPathSlot(); }

std::string& AnalysisReportTitle() {
    static std::string title;
    return title;
}

void CreateOutputFolders(const std::string& given) {
    const std::string path = Trimmed(given);
    if (path.empty()) return;
    size_t start = 0;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        // \\server\share\: the walk starts behind the share's separator.
        const size_t server = path.find('\\', 2);
        const size_t share = server == std::string::npos ? std::string::npos : path.find('\\', server + 1);
        start = share == std::string::npos ? path.size() : share + 1;
    } else if (IsSeparator(path[0])) {
        start = 1;
    }
    for (size_t i = start; i < path.size(); ++i)
        if (IsSeparator(path[i])) CreateDirectoryA(path.substr(0, i).c_str(), nullptr);  // existing ones just fail
}

void RunAnalysisReport(AnalysisRun& run, ReportBook* book, HWND frame) {
    run.params = AnalysisParams{};
    if (!ParseAnalysisParams(ParamFilePath(), &run.params)) return;
    const AnalysisParams& p = run.params;
    const HWND host = p.hostWindow;
    const auto guarded = [&](auto&& work) {
        try {
            work();
        } catch (const BookFailure&) {
            PostToHost(host, host_msg::Failed, frame);
        }
    };
    switch (p.kind) {
    case '1':
        CreateOutputFolders(p.line5);
        guarded([&] { run.casesBook = std::make_unique<CProcessCasesBook>(host, frame, p.line4, p.line5, book); });
        run.exportName = p.line4 + "PCReport.rtf";
        AnalysisReportTitle() = "Process Cases Report";
        break;
    case '2':
    case '3':
        CreateOutputFolders(p.line5);
        guarded([&] { run.exporter.Open(book, p.line5); });
        run.exportName = FolderOfPath(p.line5) + (p.kind == '2' ? "PSReport.rtf" : "CReport.rtf");
        AnalysisReportTitle() = p.kind == '2' ? "Process Summary Report" : "Comparison Report";
        break;
    case '4':
        CreateOutputFolders(p.line5);
        guarded([&] { run.redesign = std::make_unique<CRedesignReport>(host, frame, p.line4, p.line6, p.line7, p.line5, book); });
        run.exportName = FolderOfPath(p.line5) + "RDReport.rtf";
        AnalysisReportTitle() = "ReDesign Report";
        break;
    default: break;
    }
}

void RunReportOfNewView(AnalysisRun& run, ReportBook* book, HWND frame) {
    RunAnalysisReport(run, book, frame);
    PostToHost(run.params.hostWindow, host_msg::Finished, frame);
}
