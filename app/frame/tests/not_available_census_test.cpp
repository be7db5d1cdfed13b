// The census of the notices that tell the user a part of the program is missing ("... is not
// available in this version." and its kin), and of the hooks the lower layers call. The frame is
// made as start-up makes it, with start-up's own installers (InstallStartupServices) and the
// library binding; then every notice site in the tree is either shown out of the user's reach,
// or listed as left out with its reason, and every hook is shown installed.
//
// The table is checked against the tree: a new notice site, or a row whose site went away, fails.
#include "app/frame/tests/frame_command_fixture.h"

#include "app/base/catalogue_names.h"
#include "app/base/frame_state.h"
#include "app/base/host_value_hook.h"
#include "app/base/menu_state_hook.h"
#include "app/base/typed_value_operations.h"
#include "app/calc/costs/process_cost_comparison.h"
#include "app/calc/expressions/expression_editor.h"
#include "app/calc/process_calculation.h"
#include "app/diagram/diagram_painting.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/design_rows.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/mouse_editing.h"
#include "app/diagram/object_dialogs.h"
#include "app/diagram/toolbox.h"
#include "app/documents/org_conversion_hook.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/view_tables.h"
#include "app/frame/library_binding.h"
#include "app/frame/main_frame.h"
#include "app/frame/thread_hooks.h"
#include "app/objectpages/decision/decision_dialogs.h"
#include "app/objectpages/decision/single_dialogs.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/process_services.h"
#include "app/objectpages/task/general_fields.h"
#include "app/objectpages/task/task_pages.h"
#include "app/orgdialogs/chart_format_options.h"
#include "app/orgdialogs/draw_option_sets.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/org_sheets.h"
#include "app/orgdialogs/structure_tree_saves.h"
#include "app/printing/diagram_print.h"
#include "app/printing/documentation/multiple_print.h"
#include "app/printing/documentation_writer.h"
#include "app/printing/gantt_printing.h"
#include "app/printing/table_pages.h"
#include "app/repository/editing_mode.h"
#include "app/repository/process_windows.h"
#include "app/tables/chart_data.h"
#include "app/tables/sensor_markers.h"
#include "app/tables/table_query.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/analysis_dialogs.h"
#include "app/tables/windows/case_averages.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/files.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#ifndef PROCYRA_SOURCE_DIR
#error "the census reads the source tree: PROCYRA_SOURCE_DIR"
#endif

namespace {

// ---- The notice sites ----

enum class Verdict {
    // The one verdict HookGuardedSites_HaveTheirHooksAfterStartUp acts on. The row's `guard` must
    // then be spelled exactly as a name in kGuards, otherwise the lookup fails and the test stops
    // there.
    Installed,       // guarded by a hook start-up installs (checked by HookGuardedSites_...)
    // For these rows `guard` is prose that no test looks up, and `why` holds the name of the
    // proving test as plain text, so renaming that test means changing the row by hand.
    NeverMet,        // guarded by a condition the program never meets (the test named in `why`)
    Helper,          // the text of a notice routine itself, not a call
    NotANotice,      // a real condition's message, not a missing part
    // Such a row satisfies the scan of the tree but fails EveryRowSaysWhyAndNoneIsReachable, which
    // prints `why`. The verdict records a gap; it does not make the census pass.
    LeftOut,         // reachable: a part left out, for the reason in `why`
};

// One notice site. `file` and `key` together are its identity when the table is compared with the
// tree; the other members explain the row and steer the checks. Two sites of one file with the
// same key need two rows, as with the two "The procedure report" rows, because repeats are
// counted.
struct Site {
    // Relative to the source tree and written with forward slashes, the form ProgramLines gives
    // the paths it finds. A backslash here would make the row look gone and its site look
    // unlisted.
    const char* file;
    // Escapes stay as they are written in the source, which is why some rows use raw strings:
    // source text "The report \"" has the key The report \" with its backslash. A key made from a
    // whole line changes with any edit inside that line, even of a variable's name.
    const char* key;  // the longest string literal on the site's line, else the line itself
    // Used in the failure trace only and not compared with the tree, so it has to be updated by
    // hand when a site moves to another function.
    const char* function;
    const char* guard;  // the hook (a name of the guard table below) or the condition
    Verdict verdict;
    // Must not be empty. For an installed hook it names the installer, since
    // HookGuardedSites_HaveTheirHooksAfterStartUp prints it after "not installed by".
    const char* why;
};

// The order of the rows is free, because TableSites sorts them before the comparison; the grouping
// is for the reader.
const Site kSites[] = {
    // The notice routines' own texts.
    {"app/base/message_boxes.cpp", " is not available in this version.", "ShowNotAvailable", "-", Verdict::Helper,
     "the notice routine"},
    {"libs/objectfields/dialog_dispatch.cpp", R"(\" is not available in this version.)", "ShowFieldsDialogNotAvailable",
     "-", Verdict::Helper, "the fields library's notice routine"},
    // Object pages and their dialogs.
    {"app/calc/expressions/expression_editor.cpp", "Editing the data fields from here", "EditorCommand",
     "expression fields dialog", Verdict::Installed, "InstallStartupServices: SetExpressionFieldsDialogHook"},
    {"app/calc/processdata/task_duration_pages.cpp", "The code lists", "OnPageCommand", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/decision/external_dialogs.cpp", "The external entity list", "ExternalDialogCommand",
     "page sheets", Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/decision/external_dialogs.cpp", "The partner type list", "PartnerDialogCommand", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/decision/group_node_dialogs.cpp", "The activity group list", "GroupDialogCommand",
     "page sheets", Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/decision/pip_dialog.cpp", "The partner interface pool", "PipDialogProc", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/decision/pip_process_dialog.cpp", "The partner role list", "RunRoleList", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/host/object_dialog_host.cpp", "This page is not available yet.", "CreatePlannedPages",
     "a planned page without a registration", Verdict::NeverMet, "PlannedPages_AreAllRegistered"},
    {"app/objectpages/phi/phi_fields_page.cpp", "The data fields list", "PhiFieldsDlgProc", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/phi/phi_general_page.cpp", "The phi type sheet", "PhiGeneralCommand", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/phi/phi_general_page.cpp", "The data fields list", "PhiGeneralCommand", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/process/process_info_pages.cpp", "if (missing) ShowNotAvailable(owner, missing);",
     "OpenProcessPageSheet", "page sheets", Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/task/method_binding_page.cpp", "The UML model list", "RunModelOrFormList", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/task/partner_interaction_pages.cpp", "The phi type sheet", "PartnerAttributesCommand",
     "page sheets", Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/task/partner_interaction_pages.cpp", "The partner interface pool", "PartnerAttributesCommand",
     "page sheets", Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/task/task_classification_page.cpp", "The code list sheet", "ClassificationDlgProc",
     "page sheets", Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/task/task_sheets.cpp", "if (missing) ShowNotAvailable(owner, missing);", "OpenTaskSheet",
     "page sheets", Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/task/task_sheets.cpp", "The process designer", "ShowIntegrationProcessDesigner",
     "page sheets", Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/objectpages/task/workflow_settings.cpp", "The event filter dialog", "RunEventFilterDialog",
     "page sheets", Verdict::Installed, "InstallObjectDialogSheets"},
    // Organisation dialogs.
    {"app/orgdialogs/activity_settings_page.cpp", "The event filter dialog", "ActivitySettingsPageProc",
     "activity settings page services", Verdict::Installed,
     "InstallActivitySettingsPageServices, with the object dialog host's pages"},
    {"app/orgdialogs/element_dialogs.cpp", " sheet", "RunElementSheet", "element dialog sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/orgdialogs/notification_page.cpp", "The data fields list", "NotificationPageProc",
     "notification page services", Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/orgdialogs/org_header_dialog.cpp", "The employee sheet", "OrgHeaderCommand", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/orgdialogs/org_header_dialog.cpp", "The location list", "OrgHeaderCommand", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/orgdialogs/procedure_report_commands.cpp", "The procedure report", "ProcedureReportCommand",
     "procedure report services", Verdict::Installed, "InstallProcedureReportServices"},
    {"app/orgdialogs/procedure_report_commands.cpp", "The procedure report", "WriteProcedureReportFor",
     "procedure report services", Verdict::Installed, "InstallProcedureReportServices"},
    {"app/orgdialogs/structure_list_dialog.cpp", "The structure fields dialog", "RunFieldsDialog", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/orgdialogs/structure_list_dialog.cpp", "The data fields list", "RunFieldsDialog", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    {"app/orgdialogs/structure_list_dialog.cpp", "The object sheet", "RunObjectSheet", "page sheets",
     Verdict::Installed, "InstallObjectDialogSheets"},
    // Printing.
    {"app/printing/diagram_print.cpp", "The preview of the tree", "PrintTreeWindow", "tree print service",
     Verdict::Installed, "InstallStartupServices: InstallTreePrinting"},
    {"app/printing/diagram_print.cpp", "Printing the chart diagram", "PrintActiveWindow", "chart print service",
     Verdict::Installed, "InstallTableWindows: InstallChartWindows"},
    // Tables, charts and reports.
    {"app/tables/chart_data.cpp", "The chart window", "OpenQuickChart", "chart window opener", Verdict::Installed,
     "InstallTableWindows: InstallChartWindows"},
    {"app/tables/chart_data.cpp", "The chart window", "OpenCustomChart", "custom chart opener", Verdict::Installed,
     "InstallTableWindows: InstallChartWindows"},
    {"app/tables/chart_data.cpp", "The work cost chart", "RunQuickChart", "element work cost reader",
     Verdict::Installed, "the process calculation (process_calculation.cpp)"},
    {"app/tables/table_query.cpp", "The dialog asking for filter values", "AskRunTimeValues",
     "filter values prompt", Verdict::Installed, "InstallStartupServices: SetFilterValuesPrompt"},
    {"app/tables/view_dialogs.cpp", "The program activities matrix", "OpenProgramActivitiesMatrix",
     "report window hooks", Verdict::Installed, "InstallTableWindows: InstallSimulationReports"},
    {"app/tables/view_dialogs.cpp", "The data flow matrix", "OpenDataFlowMatrix", "report window hooks",
     Verdict::Installed, "InstallTableWindows: InstallSimulationReports"},
    {"app/tables/view_dialogs.cpp", "The data elements matrix", "OpenDataElementMatrix", "report window hooks",
     Verdict::Installed, "InstallTableWindows: InstallSimulationReports"},
    {"app/tables/view_dialogs.cpp", "The program elements matrix", "OpenProgramFieldMatrix", "report window hooks",
     Verdict::Installed, "InstallTableWindows: InstallSimulationReports"},
    {"app/tables/view_dialogs.cpp", R"(The report \")", "ShowCreateReportDialog", "report window hooks",
     Verdict::Installed, "InstallTableWindows: InstallSimulationReports"},
    {"app/tables/view_dialogs.cpp", R"(The dialog \"Calculate Averages\")", "ShowCalcAverageDialog",
     "report window hooks", Verdict::Installed, "InstallTableWindows: InstallSimulationReports"},
    {"app/tables/view_dialogs.cpp", "ShowNotAvailable(owner, ImprovementDialogName(mode));",
     "ShowImprovementDialog", "report window hooks", Verdict::Installed,
     "InstallTableWindows: InstallSimulationReports"},
    {"app/tables/view_dialogs.cpp", R"(The dialog \"Comparison Report\")", "ShowCompareDialog",
     "report window hooks", Verdict::Installed, "InstallTableWindows: InstallSimulationReports"},
    {"app/tables/view_dialogs.cpp", R"(The dialog \"Redesign Report\")", "ShowRedesignDialog",
     "report window hooks", Verdict::Installed, "InstallTableWindows: InstallSimulationReports"},
    {"app/tables/view_manager.cpp", "This table or chart view", "DispatchViewCommand", "view frame hooks",
     Verdict::Installed, "InstallTableWindows"},
    // The frame.
    {"app/frame/frame_process_commands.cpp", "Show Sensors", "ShowSensors", "sensor marks painter",
     Verdict::Installed, "InstallStartupServices: SetSensorMarksHook(DrawSensorMarkers)"},
    // The fields library's dispatch and the form grid.
    {"libs/objectfields/dialog_dispatch.cpp", "ShowFieldsDialogNotAvailable(call.owner, name);", "RunFieldsDialog",
     "a named dialog code without its dialog", Verdict::NeverMet, "FieldsDialogCodes_HaveTheirDialogs"},
    {"platform/formgrid/formgrid_file.cpp", "This command is not available here.", "FormGridErrorText",
     "error code 12", Verdict::NeverMet, "FormGridCommands_NeverAnswerNotAvailable"},
    {"platform/formgrid/formgrid_print.cpp", R"(\" is not available.)", "PrintSheet", "the named printer is absent",
     Verdict::NotANotice, "the system has no printer of that name"},
};

// ---- Reading the tree ----

const char* const kScannedFolders[] = {"app", "libs", "shared", "platform", "outside", "programs", "controls"};

// Leaves out this very file as well, by its "/tests/" folder. Without that, the rows of kSites
// would be found as notice sites themselves. The patterns have a slash on both sides, so they
// match a whole folder name and not a part of one, and they expect paths in forward-slash form.
bool IsTestSource(const std::string& relative) {
    return relative.find("/tests/") != std::string::npos || relative.find("/testing/") != std::string::npos ||
           relative.ends_with("_test.cpp");
}

// One physical line of a source file. Each line carries its file's name, so that the visitors can
// filter by path without tracking where one file ends and the next begins.
struct SourceLine {
    std::string file;  // relative to the tree
    std::string text;
};

// Every line of the program's sources (tests left out), file by file in a fixed order; read once.
const std::vector<SourceLine>& ProgramLines() {
    // The lambda runs at the first call and its result lives until the program ends, so the
    // returned reference stays valid and the later tests of the same run do not read the tree
    // again.
    static const std::vector<SourceLine> lines = [] {
        // The folder is fixed when the test is built but read when it runs, so the source tree has
        // to be present at that path on the machine that runs the test.
        const std::filesystem::path root(PROCYRA_SOURCE_DIR);
        std::vector<std::string> files;
        for (const char* folder : kScannedFolders) {
            // The iterator throws when a folder does not exist, so each name in kScannedFolders
            // must be a real folder of the tree. Removing or renaming a top folder means changing
            // that list too.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
                if (!entry.is_regular_file()) continue;
                const std::string ext = entry.path().extension().string();
                // The comparison is exact and case-sensitive: a source file with another
                // extension, such as ".hpp" or ".CPP", is not read and its notices would not be
                // counted.
                if (ext != ".cpp" && ext != ".h") continue;
                // generic_string turns the Windows separators into forward slashes. IsTestSource,
                // the rows of kSites and the "app/" and "shared/" prefixes used further down all
                // depend on that form.
                const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
                if (!IsTestSource(relative)) files.push_back(relative);
            }
        }
        // A directory iterator gives its entries in no specified order; sorting makes the failure
        // lists come out alike from run to run and from machine to machine.
        std::sort(files.begin(), files.end());
        std::vector<SourceLine> all;
        for (const std::string& file : files) {
            // A file that cannot be opened adds no lines and raises no error here. If it holds
            // notice sites, it shows up in the test as rows whose site is gone.
            std::ifstream in(root / file);
            std::string line;
            while (std::getline(in, line)) all.push_back({file, line});
        }
        return all;
    }();
    return lines;
}

// Hands the visitor the file and the text of one line at a time. A pattern therefore sees a call
// only if its name and opening bracket stand on one line, and the key of a call spread over
// several lines comes from the matching line alone.
template <typename Visit>
void ForEachProgramLine(Visit visit) {
    for (const SourceLine& line : ProgramLines()) visit(line.file, line.text);
}

// The key a site's line is known by: its longest string literal, else the trimmed line.
std::string SiteKey(const std::string& line) {
    // The capture is the text between the quotes. A backslash is taken together with the character
    // after it, so an escaped quote does not end the literal: in "The dialog \"Redesign Report\""
    // the whole text is one match and not three.
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::string longest;
    bool any = false;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), literal); it != std::sregex_iterator(); ++it) {
        // Only a strictly longer literal replaces the one held, so of two with equal length the
        // first on the line is the key. The cast is there because a match length is signed and a
        // string size is not.
        if (!any || (*it)[1].length() > static_cast<long>(longest.size())) longest = (*it)[1].str();
        any = true;
    }
    // A flag and not a test for an empty string, so a line whose only literal is "" has the empty
    // key and does not fall through to the trimmed line.
    if (any) return longest;
    // Leading blanks are trimmed so that indenting a line differently keeps its key: `    if
    // (missing) ShowNotAvailable(owner, missing);` is known as `if (missing)
    // ShowNotAvailable(owner, missing);`.
    const size_t first = line.find_first_not_of(" \t");
    // The carriage return is trimmed too, so a file with Windows line ends gives the same key even
    // where the stream leaves that character on the line.
    const size_t last = line.find_last_not_of(" \t\r");
    // A line of blanks alone has no first character and gives an empty key. Otherwise the length
    // is last - first + 1, both ends included: from index 4 to index 9 it is 6 characters.
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

// A call of a notice routine, a use of the form grid's "not available" code, or a literal text
// saying "not available"; comments and the routines' own declarations are not sites.
bool IsNoticeSite(const std::string& line) {
    // The word boundary ties the match to the start of the name: ShowNotAvailable(,
    // ShowFieldsDialogNotAvailable( and plain NotAvailable( match, while a longer name such as
    // IsNotAvailable( does not. A new notice routine with another prefix has to be added here to
    // be counted.
    static const std::regex call(R"re(\b(Show|ShowFieldsDialog)?NotAvailable\(|form_grid_error::notAvailable)re");
    // The phrase has to lie inside one literal on one line and in lower case. A text split in the
    // middle of the phrase over two adjacent literals does not match.
    static const std::regex text(R"re("(?:[^"\\]|\\.)*not available(?:[^"\\]|\\.)*")re");
    // Matches a line that begins with one of these return types and goes on to a name ending in
    // NotAvailable(. A notice routine with another return type would be taken for a call of
    // itself.
    static const std::regex declaration(R"re(^\s*(static\s+)?(void|int32_t|int)\s+\w*NotAvailable\()re");
    // The word is cut before its first letter because the routine names have "Available" and the
    // texts have "available". What the call and text patterns match contains "vailable", so this
    // test drops no site and spares most lines the slow regular expressions.
    if (line.find("vailable") == std::string::npos) return false;  // the cheap test first
    const size_t first = line.find_first_not_of(" \t");
    // Only a line that starts with the comment sign is passed over. Code followed by a comment is
    // still examined whole, its comment included.
    if (first == std::string::npos || line.compare(first, 2, "//") == 0) return false;
    // Has to come before the search for calls, since the head of a routine, `void
    // ShowNotAvailable(`, matches the call pattern as well.
    if (std::regex_search(line, declaration)) return false;
    return std::regex_search(line, call) || std::regex_search(line, text);
}

// Yields one entry for each matching line, however many notices the line holds, and keeps repeats.
// The sorted order is required by std::set_difference in the test that compares this list with
// TableSites.
std::vector<std::string> ScannedSites() {
    std::vector<std::string> sites;
    ForEachProgramLine([&](const std::string& file, const std::string& line) {
        // TableSites must join file and key in this same form, separator included, or no entry of
        // one list would equal an entry of the other.
        if (IsNoticeSite(line)) sites.push_back(file + " | " + SiteKey(line));
    });
    std::sort(sites.begin(), sites.end());
    return sites;
}

// The table's side of the comparison, built and sorted as ScannedSites does it. Repeated rows stay
// repeated.
std::vector<std::string> TableSites() {
    std::vector<std::string> sites;
    for (const Site& s : kSites) sites.push_back(std::string(s.file) + " | " + s.key);
    std::sort(sites.begin(), sites.end());
    return sites;
}

// Compares the two sorted lists in both directions, so the table can neither lag behind the tree
// nor keep old rows. A changed text shows up twice: its new key as a site not listed, its old key
// as a row whose site is gone.
TEST(NotAvailableCensusTest, TheTableHoldsEveryNoticeSiteOfTheTree) {
    const std::vector<std::string> scanned = ScannedSites();
    const std::vector<std::string> table = TableSites();
    std::vector<std::string> missing, gone;
    // std::set_difference counts repeats: with three equal sites in the tree and two rows for
    // them, one entry is left in `missing`. A second site with the same text in a file thus cannot
    // hide behind the first one's row.
    std::set_difference(scanned.begin(), scanned.end(), table.begin(), table.end(), std::back_inserter(missing));
    std::set_difference(table.begin(), table.end(), scanned.begin(), scanned.end(), std::back_inserter(gone));
    EXPECT_THAT(missing, testing::IsEmpty()) << "notice sites the census does not list";
    EXPECT_THAT(gone, testing::IsEmpty()) << "census rows whose site is gone";
}

// Looks at the rows alone, without the tree or a frame. A LeftOut row fails even with a good
// reason, so the test passes only while no notice is listed as reachable.
TEST(NotAvailableCensusTest, EveryRowSaysWhyAndNoneIsReachable) {
    for (const Site& s : kSites) {
        SCOPED_TRACE(std::string(s.file) + " " + s.function);
        EXPECT_STRNE(s.why, "");
        EXPECT_NE(s.verdict, Verdict::LeftOut) << "reachable in the program: " << s.why;
    }
}

// The form grid's code 12 has its text, but no command of the grid answers it.
TEST(NotAvailableCensusTest, FormGridCommands_NeverAnswerNotAvailable) {
    // Holds one entry for each line that uses the code, not one for each file, so a second use in
    // formgrid_file.cpp would fail the test just as a use in another file would.
    std::vector<std::string> uses;
    ForEachProgramLine([&](const std::string& file, const std::string& line) {
        // A plain text search, which counts a mention in a comment too, unlike IsNoticeSite. The
        // one expected use is the place that gives the code its text.
        if (line.find("form_grid_error::notAvailable") != std::string::npos) uses.push_back(file);
    });
    EXPECT_THAT(uses, testing::ElementsAre("platform/formgrid/formgrid_file.cpp"));
}

// The fields library names every dialog code it has a dialog for; the one code it names without
// one is the code list of kind 16 (the events), which nothing asks for: the events have their own
// dialog (code 42).
TEST(NotAvailableCensusTest, FieldsDialogCodes_HaveTheirDialogs) {
    // Matches the literal 16 as the first argument, with blanks allowed before it. The word
    // boundary after it keeps numbers such as 160 out. A kind passed through a variable or a named
    // constant is not recognised by this pattern.
    static const std::regex eventsCodeList(R"re(([Ss]howCodeListDialog|RunCodeNewDialog)\(\s*16\b)re");
    std::vector<std::string> askers;
    ForEachProgramLine([&](const std::string& file, const std::string& line) {
        // The search for "16" is there for speed only: the regular expression runs just on the few
        // lines that contain those digits. The whole line goes into the list so that a failure
        // shows the call.
        if (line.find("16") != std::string::npos && std::regex_search(line, eventsCodeList))
            askers.push_back(file + ": " + line);
    });
    EXPECT_THAT(askers, testing::IsEmpty());
}

// ---- The real frame with start-up's installers ----

class CensusFrameTest : public FrameCommandFixture {
protected:
    // The fixture's SetUp comes first, because BindLibraries is given the window of the frame it
    // leaves behind. Binding follows InstallStartupServices, the order the hook table records for
    // the program. The presenter is cleared last, so that a test does not count what was shown
    // while the frame was being made.
    void SetUp() override {
        FrameCommandFixture::SetUp();
        InstallStartupServices();
        BindLibraries(Frame().hostWindow);
        presenter_->clear();
    }
    // Undoes things in the reverse order: the thread hooks go while the fixture's frame is still
    // there, and the fixture is taken down afterwards. Overriding replaces the base method, so it
    // has to be called by name here.
    void TearDown() override {
        RemoveThreadHooks();
        FrameCommandFixture::TearDown();
    }
};

// Tells whether a hook is wholly installed. It takes either one routine pointer or a set, a struct
// made of nothing but routine pointers; one null member makes the whole set count as not
// installed.
template <typename T>
bool AllRoutinesSet(const T& value) {
    // True for a plain routine pointer, in which case the set branch is not compiled. A callable
    // object such as std::function is not a pointer and would wrongly go down the other branch, so
    // hooks of that kind need a check of their own.
    if constexpr (std::is_pointer_v<T>) {
        return value != nullptr;
    } else {
        // The hook sets are plain routine pointers: every one set.
        static_assert(sizeof(T) % sizeof(void*) == 0);
        // One slot for each pointer: a set of three routines takes 24 bytes where a pointer takes
        // 8, which gives 3 slots. The size check above cannot tell a pointer from other data of
        // the same width, so a struct with a flag, a number or padding must not be passed: a zero
        // flag would read as a missing routine.
        void* routines[sizeof(T) / sizeof(void*)];
        // Copying the bytes reads the members without naming them, so a routine added to a set is
        // checked with no change here. The struct has to be trivially copyable for this.
        std::memcpy(routines, &value, sizeof(T));
        return std::all_of(std::begin(routines), std::end(routines), [](void* r) { return r != nullptr; });
    }
}

// A setter that answers the routine it replaces: swapped out and back.
template <auto Setter>
bool SwappedIn() {
    // The empty braces become a null pointer, or a set of null pointers, according to the setter's
    // parameter. The setter must take one argument and return what it replaced; one that returns
    // nothing does not compile here and needs an Is...Installed query instead.
    const auto before = Setter({});
    // Put back at once, before the value is judged, so the hook is as it was even when the check
    // fails. Between the two calls the hook is empty, so nothing may run in between that calls it.
    Setter(before);
    return AllRoutinesSet(before);
}

// The hooks that guard notice sites, each with what tells it is installed.
struct Guard {
    const char* name;
    // A plain routine pointer, so a query function, an instance of SwappedIn or a lambda without
    // captures fits. A lambda that captures something would not convert.
    bool (*installed)();
};

// Names have to be unique, because the test files them in a map where a later entry would replace
// an earlier one. A name that no Installed row uses is simply not asked.
const Guard kGuards[] = {
    {"page sheets", [] { return AllRoutinesSet(InstalledProcessPageSheets()); }},
    {"expression fields dialog", IsExpressionFieldsDialogInstalled},
    {"activity settings page services",
     [] {
         // The object dialog host installs them with its organisation pages, before any page opens.
         RegisterObjectPagesOfTheProgram();
         // The registration just before is part of the check: the hook table lists this installer
         // as one run on first use, not at start-up, so asking without it could find the services
         // still empty.
         return AllRoutinesSet(InstalledActivitySettingsPageServices());
     }},
    {"element dialog sheets", SwappedIn<SetElementDialogSheets>},
    {"notification page services", [] { return CurrentNotificationPageServices().openPickSheet != nullptr; }},
    {"procedure report services", SwappedIn<SetProcedureReportServices>},
    {"tree print service", [] { return CurrentTreePrintService() != nullptr; }},
    {"chart print service", [] { return CurrentChartPrintService() != nullptr; }},
    {"chart window opener", IsChartWindowOpenerInstalled},
    {"custom chart opener", IsCustomChartOpenerInstalled},
    {"element work cost reader", IsElementWorkCostReaderInstalled},
    {"filter values prompt", IsFilterValuesPromptInstalled},
    {"report window hooks", [] { return AllRoutinesSet(InstalledReportWindowHooks()); }},
    {"view frame hooks", [] { return CurrentViewFrameHooks().open && CurrentViewFrameHooks().operation; }},
    {"sensor marks painter", IsSensorMarksPainterInstalled},
};

// Joins the two tables: each Installed row is looked up by its guard name and the guard is asked
// whether its hook is in place in the frame the fixture made. For example, the OpenQuickChart row
// leads through "chart window opener" to IsChartWindowOpenerInstalled.
TEST_F(CensusFrameTest, HookGuardedSites_HaveTheirHooksAfterStartUp) {
    // The keys are std::string so that names are compared by their text. With const char* keys the
    // map would compare addresses, and equal names from the two tables might not be found.
    std::map<std::string, bool (*)()> guards;
    for (const Guard& g : kGuards) guards[g.name] = g.installed;
    for (const Site& s : kSites) {
        // The guards of the other verdicts are descriptions or "-" and have no entry in kGuards.
        if (s.verdict != Verdict::Installed) continue;
        SCOPED_TRACE(std::string(s.file) + " " + s.function + ": " + s.guard);
        const auto it = guards.find(s.guard);
        // An assertion and not an expectation, because the next check goes through the iterator,
        // which must not be done at the end of the map. A misspelled guard therefore stops the
        // test at that row.
        ASSERT_NE(it, guards.end()) << "a guard the census cannot check";
        EXPECT_TRUE(it->second()) << "not installed by " << s.why;
    }
}

// Every page the object dialog host plans, in every set and editing mode, is registered: the
// stand-in page ("This page is not available yet.") is never made.
TEST_F(CensusFrameTest, PlannedPages_AreAllRegistered) {
    // Called here because the test opens no object dialog that would lead to the registration.
    // Several tests of this program make the same call, so the routine has to bear being run
    // repeatedly in one process.
    RegisterObjectPagesOfTheProgram();
    // Kept by hand and not compared with the host's own plans. A page that the host newly plans
    // needs its name here to be covered.
    const char* const planned[] = {
        // task pages
        "TASK", "TASKNorvik3_1", "TASKNorvik3_1_Jy", "TASKNorvik3_1_Krovi", "TASKDET3_0", "CLASSFCATION",
        "RESOURCEALLOC", "TRX", "STAFF", "STAFF_31", "AUTOMATE", "NOTIFY", "NOTIFY_31", "MAPTSKNorvik", "ACTSET",
        "MAPFIELD", "TASKATTRIBUTE2", "NOTESNEW", "PROCED",
        // phi and partner interaction pages
        "PHI", "STATEPHI", "FIELDPHI", "MAPPHNorvik", "NOTESPHI", "BUNDLEGEN", "BUNDLEATTR", "BUNDLEFIELD",
        "BUNDLENOTES",
        // process element pages
        "PROCESS", "PROCESSDET", "PROCESSEXP", "MAPPRCNorvik", "PROCESSTAFF", "PROCESSTAFF_31", "PROCNOTIFY",
        "PROCNOTIFY_31", "PROCACTSET", "TABPATNOTE",
        // process pages
        "TABPATINFO", "TABPATDET", "TABPATCOST", "TABPATSCHED", "TABPATFIELDTREE", "TABPATFIELD", "TABPATPROCTIME",
        "TABPATACT", "TABPATGC"};
    // Expectations let the loop go on, so one run names all the pages that lack a registration.
    for (const char* name : planned) EXPECT_TRUE(IsObjectPageRegistered(name)) << name;
}

// ---- The menu commands that said "not available" without start-up's installers ----

class CensusCommandTest : public CensusFrameTest {
protected:
    // The view tables loaded by openProcess are closed while the frame still exists, then the
    // frame goes. This also runs when openProcess stopped early, so closing must work with no
    // tables loaded.
    void TearDown() override {
        CloseViewTables();
        CensusFrameTest::TearDown();
    }
    // An organisation with the program's view file, as opening one loads it, and a process shown.
    void openProcess() {
        // The steps build on each other: the organisation gives the folder for the view file, and
        // the process is saved before its window is made. A failed assertion leaves this helper
        // only, not the test that called it, which then goes on without a process shown.
        createOrganisation();
        const std::string views = orgFile("viewfils.dat");
        // The test works on a copy in the organisation's folder and leaves the file beside the
        // test program alone. FALSE lets the copy replace a file already there. The original has
        // to lie beside the test program, or the assertion fails.
        ASSERT_TRUE(CopyFileA(BesideTestProgram("viewfils.dat").c_str(), views.c_str(), FALSE));
        // Must come before LoadViewTables, which takes no path itself.
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
        const int32_t id = newProcess("Order Handling");
        // Saved without the naming dialog that a first save shows in the program.
        ASSERT_EQ(SaveProcess(id, true), 0);
        makeProcessWindow(id);
    }
    // Looks for the words that the notice texts of kSites have in common: "is not available in
    // this version.", "This page is not available yet." and "This command is not available here."
    // all contain them.
    bool saidNotAvailable() const { return shown("not available"); }
};

// Show Sensors switches the markers on and off, with the painter start-up installed.
TEST_F(CensusCommandTest, ShowSensors_TogglesTheMarkers) {
    openProcess();
    SetEditingMode(8);
    // The stored option and the state of the markers are two separate values. Both are put to off
    // so that the first command has to turn both on, whatever an earlier test left behind.
    SetShowSensorsOption(0);
    SetSensorMarkersShown(false);
    presenter_->clear();
    command(1405);
    EXPECT_FALSE(saidNotAvailable()) << testing::PrintToString(texts());
    // Any value but zero counts as on; the test does not fix which one the command stores. Off, in
    // contrast, is exactly 0 after the second command.
    EXPECT_NE(ShowSensorsOption(), 0);
    EXPECT_TRUE(SensorMarkersShown());
    // The same command again must lead back to the start, which proves a toggle and not a command
    // that only switches on.
    command(1405);
    EXPECT_EQ(ShowSensorsOption(), 0);
    EXPECT_FALSE(SensorMarkersShown());
}

// The Gantt chart opens its view over the shown process; the comparison and redesign reports open
// their dialogs ("COMPARE", "REDESIGN").
TEST_F(CensusCommandTest, GanttChart_OpensItsView) {
    openProcess();
    SetEditingMode(0);
    // Counted before the command and compared as a difference, so that views already open do not
    // matter.
    const int32_t views = OpenViewCount();
    command(1322);
    EXPECT_FALSE(saidNotAvailable()) << testing::PrintToString(texts());
    EXPECT_EQ(OpenViewCount(), views + 1);
}

TEST_F(CensusCommandTest, ComparisonAndRedesignReports_OpenTheirDialogs) {
    openProcess();
    SetEditingMode(8);
    struct Case {
        WORD id;
        const char* dialog;
    } cases[] = {{4093, "COMPARE"}, {4094, "REDESIGN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        presenter_->clear();
        // Taken after the clearing and right before the command, so the check for one more dialog
        // holds whether or not clearing also empties the list of dialogs.
        const size_t dialogs = presenter_->dialogsShown().size();
        command(c.id);
        EXPECT_FALSE(saidNotAvailable()) << testing::PrintToString(texts());
        // An assertion, because back() on an empty list is undefined. It also proves that the
        // command opened exactly one dialog, not the right one followed or preceded by others.
        ASSERT_EQ(presenter_->dialogsShown().size(), dialogs + 1);
        EXPECT_EQ(presenter_->dialogsShown().back(), c.dialog);
    }
}

// The commands served by the outside libraries do their work: none says it is not available.
TEST_F(CensusCommandTest, OutsideLibraryCommands_DoTheirWork) {
    openProcess();
    struct Case {
        // `id` is the command sent to the frame and `choice` the editing mode it is sent in. The
        // first seven commands run in mode 8 and the last two in mode 3.
        WORD id;
        int32_t choice;
    } cases[] = {{7769, 8}, {4096, 8}, {4097, 8}, {4098, 8}, {4099, 8}, {8889, 8}, {111, 8}, {1444, 3}, {1445, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Set anew for each row, since the row before may have used another mode, as where 111 in
        // mode 8 is followed by 1444 in mode 3. All rows share the one process opened above, so
        // what a command changes is still there for the next.
        SetEditingMode(c.choice);
        presenter_->clear();
        command(c.id);
        // The absence of the notice is all that is judged here; the results of the commands are
        // not compared with anything.
        EXPECT_FALSE(saidNotAvailable()) << testing::PrintToString(texts());
    }
}


// ---- The census of hooks ----

// How a hook gets its routine in the program.
enum class HookVerdict {
    AtStartUp,      // an installer that InstallStartupServices runs
    AtLoad,         // a static initialiser of the higher layer's library, when it loads
    WithLibraries,  // BindLibraries, right after InstallStartupServices
    OnFirstUse,     // the installer runs before the only routine that calls the hook can run
    TestSeam,       // the lower layer has the program's own routine; a test replaces it (null puts it back)
};

// One setter through which a lower layer is given a routine of a higher one. The setter's name is
// compared with the headers, and `installed` is asked in the running frame; the installer, its
// caller and the verdict are there for the reader and the failure message.
struct Hook {
    // Spelled exactly as declared in its header. Repeats count, as with the notice sites: a name
    // declared in two scanned headers would need two rows.
    const char* setter;
    const char* installer;
    const char* caller;  // what runs the installer
    // No test reads this. Whether a row is checked in the running frame depends on `installed`
    // alone, so the two have to be kept in agreement by hand.
    HookVerdict verdict;
    // Null also for three of the OnFirstUse rows: SetActionReplay, SetToolWindowRefresher and
    // SetHoverTipLeftHandler. For those, as for the test seams, the census proves only that the
    // setter is declared and listed.
    bool (*installed)();  // null for a test seam
};


// The order of the rows is free. For a new setter, use SwappedIn if it returns the routine it
// replaces, and otherwise a query of the hook's own. A set in which some routines may stay null
// needs a check of the members that matter, as SetViewFrameHooks has.
const Hook kHooks[] = {
    // InstallStartupServices itself.
    {"SetProcessNameEditor", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetProcessNameEditor>},
    {"SetProcessTotalsHook", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     IsProcessTotalsHookInstalled},
    {"SetNotesPrintFormatter", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     IsNotesPrintFormatterInstalled},
    {"SetSubProcessTotalsSource", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     IsSubProcessTotalsSourceInstalled},
    {"SetMonitorProcessChooser", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetMonitorProcessChooser>},
    {"SetWorkingHoursPerYearHook", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     IsWorkingHoursPerYearHookInstalled},
    {"SetOpenSubProcessService", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetOpenSubProcessService>},
    {"SetOpenElementFormService", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetOpenElementFormService>},
    {"SetRefreshElementsService", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetRefreshElementsService>},
    {"SetExpressionFieldsDialogHook", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     IsExpressionFieldsDialogInstalled},
    {"SetFilterValuesPrompt", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     IsFilterValuesPromptInstalled},
    {"SetElementRecordUpdater", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetElementRecordUpdater>},
    {"SetProcessDataRoleWriters", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     IsProcessDataRoleWritersInstalled},
    {"SetConnectorDialogServices", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetConnectorDialogServices>},
    {"SetBandShapeDeleter", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetBandShapeDeleter>},
    {"SetStaleMappingsCleanup", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetStaleMappingsCleanup>},
    {"SetSensorMarksHook", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetSensorMarksHook>},
    {"SetTableRowSelector", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     IsTableRowSelectorInstalled},
    {"SetProcessHeaderMaker", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     SwappedIn<SetProcessHeaderMaker>},
    {"SetBatchProcessWindows", "InstallStartupServices", "CreateMainFrame", HookVerdict::AtStartUp,
     IsBatchProcessWindowsInstalled},
    // The installers InstallStartupServices runs.
    {"SetMenuStateUpdater", "InstallMenuStateUpdater", "InstallStartupServices", HookVerdict::AtStartUp,
     SwappedIn<SetMenuStateUpdater>},
    {"SetProcessWindowListUpdater", "InstallMenuStateUpdater", "InstallStartupServices", HookVerdict::AtStartUp,
     SwappedIn<SetProcessWindowListUpdater>},
    {"SetProcessUpgradeHooks", "InstallProcessUpgradeSteps", "InstallStartupServices", HookVerdict::AtStartUp,
     IsProcessUpgradeHooksInstalled},
    {"SetGeneralComboFillers", "InstallObjectDialogFillers", "InstallStartupServices", HookVerdict::AtStartUp,
     IsGeneralComboFillersInstalled},
    {"SetElementDialogFillers", "InstallObjectDialogFillers", "InstallStartupServices", HookVerdict::AtStartUp,
     [] { return AllRoutinesSet(InstalledElementDialogFillers()); }},
    {"SetProcessComboByKindFiller", "InstallObjectDialogFillers", "InstallStartupServices", HookVerdict::AtStartUp,
     IsProcessComboByKindFillerInstalled},
    {"SetSingleDialogFillers", "InstallObjectDialogFillers", "InstallStartupServices", HookVerdict::AtStartUp,
     [] { return AllRoutinesSet(InstalledSingleDialogFillers()); }},
    {"SetDecisionComboFillers", "InstallObjectDialogFillers", "InstallStartupServices", HookVerdict::AtStartUp,
     IsDecisionComboFillersInstalled},
    {"SetNotificationPageServices", "InstallObjectDialogFillers, InstallObjectDialogSheets",
     "InstallStartupServices", HookVerdict::AtStartUp,
     [] { return CurrentNotificationPageServices().openPickSheet != nullptr; }},
    {"SetHostValueReader", "InstallObjectDialogSheets", "InstallStartupServices", HookVerdict::AtStartUp,
     SwappedIn<SetHostValueReader>},
    {"SetElementDialogSheets", "InstallObjectDialogSheets", "InstallStartupServices", HookVerdict::AtStartUp,
     SwappedIn<SetElementDialogSheets>},
    {"SetProcessPageSheets", "InstallObjectDialogSheets", "InstallStartupServices", HookVerdict::AtStartUp,
     SwappedIn<SetProcessPageSheets>},
    {"SetOrgListDialogServices", "InstallObjectDialogSheets", "InstallStartupServices", HookVerdict::AtStartUp,
     SwappedIn<SetOrgListDialogServices>},
    {"SetDefinitionChangeHook", "InstallObjectDialogSheets", "InstallStartupServices", HookVerdict::AtStartUp,
     IsDefinitionChangeHookInstalled},
    {"SetProcedureReportServices", "InstallProcedureReportServices", "InstallStartupServices",
     HookVerdict::AtStartUp, SwappedIn<SetProcedureReportServices>},
    {"SetCostShareRoutines", "InstallCostShareRoutines", "InstallStartupServices", HookVerdict::AtStartUp,
     IsCostShareRoutinesInstalled},
    {"SetDiagramPrintServices", "InstallDiagramPrintServices", "InstallStartupServices", HookVerdict::AtStartUp,
     IsDiagramPrintServicesInstalled},
    {"SetViewFrameHooks", "InstallTableWindows", "InstallStartupServices", HookVerdict::AtStartUp,
     [] { return CurrentViewFrameHooks().open && CurrentViewFrameHooks().operation; }},
    {"SetTableLayoutReader", "InstallTableWindows", "InstallStartupServices", HookVerdict::AtStartUp,
     IsTableLayoutReaderInstalled},
    {"SetChartWindowOpener", "InstallChartWindows", "InstallTableWindows", HookVerdict::AtStartUp,
     IsChartWindowOpenerInstalled},
    {"SetCustomChartOpener", "InstallChartWindows", "InstallTableWindows", HookVerdict::AtStartUp,
     IsCustomChartOpenerInstalled},
    {"SetChartPrintService", "InstallChartWindows", "InstallTableWindows", HookVerdict::AtStartUp,
     [] { return CurrentChartPrintService() != nullptr; }},
    {"SetGanttChartHooks", "InstallTimeCharts", "InstallTableWindows", HookVerdict::AtStartUp,
     [] { return AllRoutinesSet(InstalledGanttChartHooks()); }},
    {"SetGanttPrintSource", "InstallGanttPrinting", "InstallTableWindows", HookVerdict::AtStartUp,
     IsGanttPrintSourceInstalled},
    {"SetReportWindowHooks", "InstallSimulationReports", "InstallTableWindows", HookVerdict::AtStartUp,
     [] { return AllRoutinesSet(InstalledReportWindowHooks()); }},
    {"SetRedesignSheetBuilder", "InstallSimulationReports", "InstallTableWindows", HookVerdict::AtStartUp,
     IsRedesignSheetBuilderInstalled},
    {"SetOrganisationConversionHook", "InstallOrganisationConversion", "InstallStartupServices",
     HookVerdict::AtStartUp, SwappedIn<SetOrganisationConversionHook>},
    {"SetTreePrintEngine", "InstallTreePrinting", "InstallStartupServices", HookVerdict::AtStartUp,
     IsTreePrintEngineInstalled},
    {"SetTreePrintService", "InstallTreePrinting", "InstallStartupServices", HookVerdict::AtStartUp,
     [] { return CurrentTreePrintService() != nullptr; }},
    {"SetTreeProcessOpener", "InstallTreeProcessOpener", "InstallStartupServices", HookVerdict::AtStartUp,
     IsTreeProcessOpenerInstalled},
    // The higher layers' libraries, when they load.
    {"SetActiveProcessReader", "kDiagramFollowsTheActiveWindow", "process_windows.cpp", HookVerdict::AtLoad,
     SwappedIn<SetActiveProcessReader>},
    {"SetElementRecordDeleter", "kDiagramDeletesThroughRepository", "process_windows.cpp", HookVerdict::AtLoad,
     SwappedIn<SetElementRecordDeleter>},
    {"SetPhiUseReleaser", "kDiagramDeletesThroughRepository", "process_windows.cpp", HookVerdict::AtLoad,
     SwappedIn<SetPhiUseReleaser>},
    {"SetProcessSavedHook", "kWindowsFollowEverySave", "process_windows.cpp", HookVerdict::AtLoad,
     IsProcessSavedHookInstalled},
    {"SetDesignRowFinder", "kDesignRowHooksInstalled", "design_rows.cpp", HookVerdict::AtLoad,
     SwappedIn<SetDesignRowFinder>},
    {"SetDesignRuleChecks", "kDesignRowHooksInstalled", "design_rows.cpp", HookVerdict::AtLoad,
     SwappedIn<SetDesignRuleChecks>},
    {"SetDesignShapeLabeler", "kDesignShapeLabelerInstalled", "element_links.cpp", HookVerdict::AtLoad,
     IsDesignShapeLabelerInstalled},
    {"SetNewDiagramOptionsHook", "kNewProcessesGetDefaultOptions", "draw_options.cpp", HookVerdict::AtLoad,
     IsNewDiagramOptionsHookInstalled},
    {"SetBlankMemberNameFiller", "kBlankMemberNamesFilledAfterSaves", "default_data_fields.cpp", HookVerdict::AtLoad,
     IsBlankMemberNameFillerInstalled},
    {"SetDrawOptionDiagramHooks", "kDrawOptionHooksInstalled", "draw_options.cpp", HookVerdict::AtLoad,
     IsDrawOptionDiagramHooksInstalled},
    {"SetElementWorkCostReader", "kWorkCostInstalled", "process_calculation.cpp", HookVerdict::AtLoad,
     IsElementWorkCostReaderInstalled},
    {"SetObjectDialogServices", "kObjectDialogsWriteThroughRepository", "record_writers.cpp", HookVerdict::AtLoad,
     SwappedIn<SetObjectDialogServices>},
    {"SetOpenProcessChangePropagator", "kOpenProcessesFollowProcessHeaders", "open_process_walks.cpp",
     HookVerdict::AtLoad, IsOpenProcessChangePropagatorInstalled},
    {"SetProcessWindowRetitler", "kProcessWindowsFollowProcessNames", "open_process_walks.cpp", HookVerdict::AtLoad,
     SwappedIn<SetProcessWindowRetitler>},
    {"SetUntitledProcessNamer", "kNewElementProcessesAreUntitled", "open_process_walks.cpp", HookVerdict::AtLoad,
     IsUntitledProcessNamerInstalled},
    {"SetOpenProcessRecordReader", "kOpenProcessNamesInstalled", "process_files.cpp", HookVerdict::AtLoad,
     IsOpenProcessRecordReaderInstalled},
    {"SetProcessDrawingCheckHook", "kDrawingCheckedBeforeEverySave", "diagram_checks.cpp", HookVerdict::AtLoad,
     IsProcessDrawingCheckHookInstalled},
    {"SetToolboxButtonsShower", "kToolboxShowerInstalled", "toolbox.cpp", HookVerdict::AtLoad,
     SwappedIn<SetToolboxButtonsShower>},
    // The library binding.
    {"SetSimulationCreator", "BindLibraries", "CreateMainFrame", HookVerdict::WithLibraries,
     IsSimulationCreatorInstalled},
    // Installed by the only way to their callers.
    {"SetActionReplay", "CreateActionLog", "a process's action log, which alone replays actions",
     HookVerdict::OnFirstUse, nullptr},
    {"SetToolWindowRefresher", "RegisterFindClass", "OpenFindWindow: the Find window it refreshes",
     HookVerdict::OnFirstUse, nullptr},
    {"SetHoverTipLeftHandler", "MainFrameWndProc", "WM_CREATE of the frame, before any window shows a tip",
     HookVerdict::OnFirstUse, nullptr},
    {"SetActivitySettingsPageServices", "InstallActivitySettingsPageServices",
     "RegisterObjectPagesOfTheProgram, before the object dialog host shows the page", HookVerdict::OnFirstUse,
     [] {
         // Runs the step that the program takes before the page can be shown, so an OnFirstUse
         // hook can be checked like the others. The registration stays in effect for the rows
         // after this one.
         RegisterObjectPagesOfTheProgram();
         return AllRoutinesSet(InstalledActivitySettingsPageServices());
     }},
    // The lower layer's own routine, replaced by tests.
    {"SetAnalysisProgramStarterForTests", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetAutosaveRunner", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetExportStepHookForTests", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetFeedbackWaitHook", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetFreeDiskBytesQuery", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetLibrarySlideObserver", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetMatrixGridMakerForTests", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetMonitorExporterRunner", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetOrganisationCommandHooks", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetRepoServerEntry", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetRowAssignmentApplier", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetRtfDocumentOpener", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetSaveStepObserver", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetSelectionHandlesPainter", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetSheetGridFreeSpaceForTests", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetValidationReportOpener", "-", "-", HookVerdict::TestSeam, nullptr},
    {"SetWaitMillisecondsForTests", "-", "-", HookVerdict::TestSeam, nullptr},
};

// The setters in app/ and shared/ headers that take a routine or a set of routines (a type named
// by `using T = R (*)(...)`, a struct holding routine pointers, or a routine parameter).
std::vector<std::string> ScannedHookSetters() {
    // The lines are collected first and then walked twice, once for the types and once for the
    // setters. One walk would not do: a setter may stand in a header that sorts before the one
    // defining its routine type, and would be missed.
    std::vector<std::string> lines, files;
    ForEachProgramLine([&](const std::string& file, const std::string& line) {
        // The return ends the visit of this one line, not the whole scan. Setters declared in
        // source files or in the headers of the other folders are outside this census.
        if (!file.ends_with(".h") || !(file.starts_with("app/") || file.starts_with("shared/"))) return;
        files.push_back(file);
        lines.push_back(line);
    });
    // The name and the "(*)" must be on one line: `using Painter = void (*)(int);` gives Painter.
    // An alias of another alias has no "(*)" and is not recognised.
    static const std::regex alias(R"re(^\s*using (\w+) = .*\(\*\))re");
    // Anchored at the first column with the brace on the same line, so a nested, indented struct
    // does not start a new type.
    static const std::regex structOpen(R"re(^struct (\w+) \{)re");
    // The declaration has to stand on one line, up to its closing bracket and semicolon. For
    // `Painter SetPainter(Painter painter);` the first capture is SetPainter and the second is
    // "Painter painter". Names must begin with Set, so a hook with another verb is not found.
    static const std::regex setter(R"re(^[\w:<>&* ]*?\b(Set\w+)\((.*)\);)re");
    std::vector<std::string> routineTypes;
    // `open` is the name of the struct being read and is empty outside one; `body` gathers its
    // lines until the end is met.
    std::string open, body;
    for (const std::string& line : lines) {
        std::smatch m;
        if (line.find("(*") != std::string::npos && std::regex_search(line, m, alias)) routineTypes.push_back(m[1]);
        if (line.starts_with("struct ") && std::regex_search(line, m, structOpen)) {
            open = m[1];
            body.clear();
        } else if (!open.empty()) {
            // Only an end in the first column closes the struct. The indented end of something
            // nested inside it is gathered like any other line.
            if (line.starts_with("};")) {
                // A struct counts as a set of routines if a routine pointer is written out in its
                // body. One whose members are all declared through aliases contains no "(*" and is
                // not counted.
                if (body.find("(*") != std::string::npos) routineTypes.push_back(open);
                open.clear();
            } else {
                // The lines are joined without a break, which is enough because the body is only
                // searched for "(*".
                body += line;
            }
        }
    }
    std::vector<std::string> setters;
    for (const std::string& line : lines) {
        std::smatch m;
        // A cheap search for "Set" spares most header lines the regular expression, and a match of
        // that expression fills `m` for the lines below.
        if (line.find("Set") == std::string::npos || !std::regex_search(line, m, setter)) continue;
        const std::string params = m[2];
        // Without a comma, find returns npos and the whole list is taken. The cut can fall inside
        // a routine type such as `void (*hook)(int, int)`, which does no harm, because the
        // written-out form is looked for in the uncut `params`.
        std::string first = params.substr(0, params.find(','));
        const bool isConst = first.find("const ") != std::string::npos;
        // A set of routines is handed over by value or by const reference, so a reference without
        // const marks an argument the routine writes to.
        if (first.find('&') != std::string::npos && !isConst) continue;  // a thing it fills, not a routine
        // Six is the length of "const " with its blank. Together with the cuts below, `const
        // PageSheets& sheets` becomes `PageSheets& sheets` and then PageSheets, the bare name that
        // routineTypes holds.
        if (isConst) first.erase(first.find("const "), 6);
        const size_t start = first.find_first_not_of(' ');
        if (start == std::string::npos) continue;  // no parameter
        first = first.substr(start);
        // The blank ends a type passed by value and the ampersand one passed by reference. A
        // pointer keeps its star, so `Frame* frame` gives "Frame*" and matches no routine type.
        first = first.substr(0, first.find_first_of(" &"));
        // Two ways to qualify: a routine pointer written out anywhere in the parameters, or a
        // first parameter whose type was found in the first walk. A routine type known by name
        // that stands second or later does not count.
        const bool routine = params.find("(*") != std::string::npos ||
                             std::find(routineTypes.begin(), routineTypes.end(), first) != routineTypes.end();
        if (routine) setters.push_back(m[1]);
    }
    // Needed by std::set_difference in the test, which requires both lists sorted alike.
    std::sort(setters.begin(), setters.end());
    return setters;
}

// The same comparison in both directions as for the notice sites, here by the setter's name alone.
// A new hook fails the test until it has a row, which makes its author say who installs it.
TEST(NotAvailableCensusTest, TheHookTableHoldsEverySetterOfARoutine) {
    const std::vector<std::string> scanned = ScannedHookSetters();
    std::vector<std::string> table;
    for (const Hook& h : kHooks) table.push_back(h.setter);
    std::sort(table.begin(), table.end());
    std::vector<std::string> missing, gone;
    std::set_difference(scanned.begin(), scanned.end(), table.begin(), table.end(), std::back_inserter(missing));
    std::set_difference(table.begin(), table.end(), scanned.begin(), scanned.end(), std::back_inserter(gone));
    EXPECT_THAT(missing, testing::IsEmpty()) << "hook setters the census does not list";
    EXPECT_THAT(gone, testing::IsEmpty()) << "census rows whose setter is gone";
}

// Asks each row that has a check. The hooks marked AtLoad are set by static initialisers and not
// by the fixture, so for them this also proves that the libraries concerned are loaded in the test
// program.
TEST_F(CensusFrameTest, EveryHookIsInstalledAfterStartUp) {
    for (const Hook& h : kHooks) {
        if (!h.installed) continue;
        // An expectation, so one run lists all the hooks that are missing, each with the installer
        // and the caller that should have set it.
        EXPECT_TRUE(h.installed()) << h.setter << ": installed by " << h.installer << " from " << h.caller;
    }
}

}  // namespace
