// Every catalogue number that the program's code can show has a text in the catalogue's source
// file. The numbers are found in the sources themselves (PROCYRA_SOURCE_DIR names the checkout), so
// a new call with a new number fails here until its text is written.
#include "tools/sysfiles/tests/catalogue_calls.h"
#include "tools/sysfiles/message_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using catalogue_calls::CallScan;
using catalogue_calls::SourceFile;

struct ScanCase {
    const char* what;
    std::vector<SourceFile> files;
    std::set<int32_t> numbers;  // the numbers that need a text
    size_t runTime;             // arguments read at run time
};

std::set<int32_t> NumbersOf(const CallScan& scan) { return catalogue_calls::RequiredNumbers(scan); }

TEST(CatalogueCalls, FindsTheNumbersTheCodeCanShow) {
    const ScanCase cases[] = {
        {"a literal", {{"a.cpp", "void F() { ShowCatalogError(0, 491, 0); }"}}, {491}, 0},
        {"every box routine",
         {{"a.cpp",
           "void F(HWND w) { ShowCatalogWarning(w, 11, 0); AskCatalogOkCancel(w, 12, 0); AskCatalogYesNoCancel(w, 13, 0);"
           " ShowCatalogMessageDialog(w, 172, 5); auto t = FormatCatalogMessage(14, 0); }"}},
         {11, 12, 13, 14, 172},
         0},
        {"a named constant of the file",
         {{"a.cpp", "namespace { constexpr int32_t kNothingChosen = 30; }\nvoid F(HWND d) { ShowCatalogError(d, kNothingChosen, 0); }"}},
         {30},
         0},
        {"a qualified constant of a header, through a namespace alias",
         {{"a.h", "namespace message_numbers { inline constexpr int32_t Used = 189; }"},
          {"b.cpp", "namespace m = message_numbers;\nvoid F(int32_t p) { ShowCatalogError(0, m::Used, p); }"}},
         {189},
         0},
        {"an enumerator without initialiser",
         {{"a.cpp", "enum Refusal { Open = 600, Referenced, Missing };\nvoid F() { ShowCatalogError(0, Missing, 0); }"}},
         {602},
         0},
        {"both ends of a condition",
         {{"a.cpp", "void F(bool open) { AskCatalogOkCancel(0, open ? 493 : 494, 0); }"}}, {493, 494}, 0},
        {"a local variable and its assignments",
         {{"a.cpp", "void F(bool x) { int32_t n = 4; if (x) n = 2; ShowCatalogWarning(0, n, 0); }"}}, {2, 4}, 0},
        {"a cast of a sum",
         {{"a.cpp", "constexpr int32_t kBase = 900;\nvoid F() { ShowCatalogError(0, static_cast<int32_t>(kBase + 2), 0); }"}},
         {902},
         0},
        {"a file-local routine that passes its parameter on",
         {{"a.cpp",
           "namespace {\nvoid Message(bool show, int32_t n) {\n  if (show) ShowCatalogError(0, n, 0);\n}\n}\n"
           "int32_t Open(bool m) { Message(m, 488); return 33; }"},
          {"b.cpp", "void Other() { Message(true, 5); }"}},
         {488},
         0},
        {"a lambda that passes its parameter on",
         {{"a.cpp",
           "int32_t Open() {\n  auto fail = [&](int32_t message, int32_t status) {\n    if (message >= 0) ShowCatalogError(0, message, 0);\n"
           "    return status;\n  };\n  return fail(482, 14);\n}"}},
         {482},
         0},
        {"a routine declared in a header, passed on twice across files",
         {{"a.h", "void Report(int32_t n);"},
          {"a.cpp", "void Report(int32_t n) { ShowCatalogError(GetFocus(), n, 0); }"},
          {"b.cpp", "void Relay(HWND, int32_t m) { Report(m); }\nvoid G() { Relay(0, 605); }"}},
         {605},
         0},
        {"a constructor passes its parameter on, not its member initialiser",
         {{"a.cpp", "Box::Box(int32_t n) : number_(n) { ShowCatalogError(0, n, 0); }\nvoid G() { number_(65); Box(66); }"}},
         {66},
         0},
        {"message 0 takes the status and needs 80 too",
         {{"a.cpp", "void ShowErrorCode(int32_t status) { ShowCatalogError(GetFocus(), 0, status); }"}},
         {0, 80},
         0},
        {"1000 shows nothing",
         {{"a.cpp", "constexpr int32_t kNoMessage = 1000;\nvoid F() { ShowCatalogError(0, kNoMessage, 0); }"}}, {}, 0},
        {"help ids below 80 are raised by 500; 0 shows the mode's name",
         {{"a.cpp", "void F(HWND w) { ShowHelpBarText(6); ShowHelpBarText(0); ShowHoverTip(w, 80); AddHoverTip(w, 12); }"}},
         {506, 80, 512},
         0},
        {"the libraries' requests to the host",
         {{"a.cpp", "void F(const HostServiceClient& host, HWND o) { host.showWarning(o, 301, 0); host.askOkCancel(o, 173, 0); }"}},
         {301, 173},
         0},
        {"comments, strings and preprocessor lines are not code",
         {{"a.cpp",
           "// ShowCatalogError(0, 7, 0)\n/* ShowCatalogError(0, 8, 0) */\n#define X ShowCatalogError(0, 9, 0)\n"
           "const char* t = \"ShowCatalogError(0, 10, 0)\";"}},
         {},
         0},
        {"declarations are not calls",
         {{"a.h", "int ShowCatalogError(HWND owner, int32_t n, int32_t a);\nvoid ShowHelpBarText(int32_t);"}}, {}, 0},
        {"a number read from data at run time is listed apart",
         {{"a.cpp", "LRESULT Box(HostCall& c) { ShowCatalogError(c.owner, c.block.get(b::message), 0); return 0; }"}},
         {},
         1},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        CallScan scan = catalogue_calls::ScanCatalogueCalls(c.files);
        EXPECT_EQ(NumbersOf(scan), c.numbers);
        EXPECT_EQ(scan.runTime.size(), c.runTime);
    }
}

TEST(CatalogueCalls, NamesTheFileAndLineOfEachUse) {
    CallScan scan = catalogue_calls::ScanCatalogueCalls(
        {{"app/x/a.cpp", "namespace {\nconstexpr int32_t kAsk = 185;\n}\n\nvoid F(int32_t id) {\n  AskCatalogOkCancel(0, kAsk, id);\n}"}});
    ASSERT_EQ(scan.uses.size(), 1u);
    EXPECT_EQ(scan.uses[0].number, 185);
    EXPECT_EQ(scan.uses[0].file, "app/x/a.cpp");
    EXPECT_EQ(scan.uses[0].line, 6);
    EXPECT_EQ(scan.uses[0].routine, "AskCatalogOkCancel");
}

// ---- The project's own sources and catalogue ----

class ProjectCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("PROCYRA_SOURCE_DIR");
        ASSERT_NE(root, nullptr) << "PROCYRA_SOURCE_DIR names the source checkout (ctest sets it)";
        root_ = root;
        // The checkout is read once per program: every case of an entry looks at the same tree.
        static std::vector<SourceFile> tree;
        if (tree.empty()) tree = catalogue_calls::ReadSourceTree(root_);
        sources_ = tree;
        ASSERT_FALSE(sources_.empty()) << root_;

        std::ifstream in(root_ / "tools/sysfiles/catalogue_messages.txt", std::ios::binary);
        ASSERT_TRUE(in) << "cannot read the catalogue's source file";
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<sysfiles::CatalogueMessage> messages;
        std::string error;
        ASSERT_EQ(sysfiles::ParseMessageSource(text.str(), messages, error), 0) << error;
        for (const auto& m : messages) texts_[m.number] = m.text;
    }

    // The scan of the checkout as it is, made once per program.
    const CallScan& treeScan() const {
        static const CallScan scan = catalogue_calls::ScanCatalogueCalls(sources_);
        return scan;
    }

    // Each number without a text, with the places that use it.
    std::map<int32_t, std::string> missing(const CallScan& scan) const {
        std::map<int32_t, std::string> out;
        for (int32_t n : catalogue_calls::RequiredNumbers(scan)) {
            if (texts_.count(n) != 0) continue;
            std::string& places = out[n];
            for (const auto& use : scan.uses) {
                if (use.number == n || (n == 80 && use.number == 0))
                    places += "\n  " + use.file + ":" + std::to_string(use.line) + " " + use.routine;
            }
        }
        return out;
    }

    static std::string Describe(const std::map<int32_t, std::string>& missing) {
        std::string out;
        for (const auto& [n, places] : missing) out += "\nmessage " + std::to_string(n) + " has no text; shown by:" + places;
        return out;
    }

    std::filesystem::path root_;
    std::vector<SourceFile> sources_;
    std::map<int32_t, std::string> texts_;
};

TEST_F(ProjectCatalogue, EveryNumberTheCodeCanShowHasAText) {
    const CallScan& scan = treeScan();
    // The scan sees the program's calls: the question before Delete Process, the help texts of the
    // process lists, and message 0 that ShowErrorCode passes the status to.
    const std::set<int32_t> required = catalogue_calls::RequiredNumbers(scan);
    for (int32_t n : {0, 2, 4, 30, 185, 189, 481, 482, 505, 506}) EXPECT_EQ(required.count(n), 1u) << n;

    const auto absent = missing(scan);
    EXPECT_TRUE(absent.empty()) << "Write a line for each in tools/sysfiles/catalogue_messages.txt:" << Describe(absent);
    for (const auto& arg : scan.runTime)
        std::printf("read at run time: %s:%d %s(%s)\n", arg.file.c_str(), arg.line, arg.routine.c_str(), arg.expression.c_str());
}

TEST_F(ProjectCatalogue, ANewCallWithoutATextFails) {
    std::vector<SourceFile> files = sources_;
    files.push_back({"app/frame/scratch.cpp", "void Scratch(HWND frame) { ShowCatalogError(frame, 9998, 0); }"});
    files.push_back({"app/frame/scratch_help.cpp", "void ScratchHelp() { ShowHelpBarText(78); }"});
    const auto absent = missing(catalogue_calls::ScanCatalogueCalls(files));
    ASSERT_EQ(absent.size(), 2u) << Describe(absent);
    EXPECT_NE(absent.at(9998).find("app/frame/scratch.cpp:1 ShowCatalogError"), std::string::npos);
    EXPECT_NE(absent.at(578).find("app/frame/scratch_help.cpp:1 ShowHelpBarText"), std::string::npos);
}

// The tool bars register their buttons' help numbers from tables, out of the scan's sight: each
// button still names itself in the hover box, which holds 28 characters.
TEST_F(ProjectCatalogue, EveryToolButtonsHoverTipHasAShortText) {
    const struct {
        const char* bar;
        std::vector<int32_t> helpNumbers;
    } bars[] = {
        {"diagram toolbox",
         {20, 21, 67, 819, 827, 68, 22, 71, 69, 70, 75, 74, 73, 79, 34, 38, 39, 41, 42, 24, 23, 25, 26, 27, 28, 72, 817,
          76, 77, 31, 32}},
        {"communication diagram", {24, 23, 61}},
        // The simulation view's bars: the host hands on each button's tip number less 500.
        {"simulation, process bar", {20, 24, 23, 54, 801, 802, 812, 811, 810}},
        {"simulation, case bar", {20, 24, 23, 803, 804, 810}},
        {"simulation, run bar", {20, 24, 23, 806, 805, 807, 808, 809, 818, 810}},
    };
    for (const auto& bar : bars)
        for (int32_t help : bar.helpNumbers) {
            const int32_t number = help < 80 ? help + 500 : help;
            auto text = texts_.find(number);
            ASSERT_NE(text, texts_.end()) << bar.bar << ": message " << number << " has no text";
            EXPECT_FALSE(text->second.empty()) << number;
            EXPECT_LE(text->second.size(), 28u) << number << " " << text->second;
        }
}

// A number shown in several places reads right in each of them; where a number's text fits only
// one place, the others show another number.
TEST_F(ProjectCatalogue, ANumberShownInSeveralPlacesReadsRightInEach) {
    const struct {
        int32_t number;
        const char* text;
    } shared[] = {
        // The Update/Add question of every dialog that names a repository item by a typed name.
        {42, "The name differs from the item chosen before. Update renames that item; Add makes or takes an item of this name."},
        // The data mapping tab of a task whose application changed, and of a phi not applied yet.
        {358, "The general page has changes that are not applied yet. Please press Apply before editing the data mapping."},
        // The number cells of the resource requirements, process cost and process details grids.
        {140, "The number is not valid. Please enter a number greater than 0 that does not exceed the column's limit."},
        {141, "The number is too long or too large. Please enter a smaller number."},
        // Valid-from dates and times of processes, availability dates, the procedure report's dates.
        {702, "The date is not valid. Please enter it in the organisation's date format."},
        // A repeated authorization; a column chosen twice for the totals print.
        {124, "This authorization (phi, activity, unit and role) or this column is already chosen. Each is taken only once."},
        // A picture a phi type uses (the bitmap library); a data column of the totals print typed
        // that is none of those offered.
        {154, "This picture is used by a phi type and cannot be deleted; or this text is not one of the columns offered."},
        // A name too long for a queue manager, user form, data field or model; a criteria row's field
        // or [field] that the view lacks, or an operand value its field's kind cannot hold.
        {211, "The name is too long for this kind of object, or names no field of the view, or the value does not fit its field."},
    };
    for (const auto& s : shared) {
        SCOPED_TRACE(s.number);
        ASSERT_EQ(texts_.count(s.number), 1u);
        EXPECT_EQ(texts_.at(s.number), s.text);
    }
    // Message 304 speaks of files of another form: a new shape whose repaint region cannot be made
    // is a shortage of memory (80).
    const CallScan& scan = treeScan();
    std::set<int32_t> creation;
    for (const auto& use : scan.uses)
        if (use.file == "app/diagram/element_creation.cpp") creation.insert(use.number);
    EXPECT_EQ(creation.count(304), 0u);
    EXPECT_EQ(creation.count(80), 1u);
}

// Where a number's text tells of another situation, the place shows a number of its own; the number
// keeps its text for the place it was written for.
TEST_F(ProjectCatalogue, APlaceWhoseSituationAnotherNumbersTextTellsShowsItsOwn) {
    const struct {
        const char* file;  // the place that shows the message; empty: a code a page check answers
        int32_t other;     // the number whose text belongs elsewhere
        int32_t own;
        const char* text;
    } places[] = {
        // A paste click on an inner level; 174 is the data fields dialog's alias limit.
        {"app/diagram/diagram_paste.cpp", 174, 1187,
         "The copied drawing can be pasted only on the top level. Go back to the top level and click again."},
        // An application without both structures, on the task pages and the process pages; 179 asks
        // before a task with an inner level is deleted.
        {"app/objectpages/task/task_general_page.cpp", 179, 1188,
         "This application lacks an input or output structure. Please give it both, or choose another application."},
        {"app/objectpages/task/method_binding_page.cpp", 179, 1188,
         "This application lacks an input or output structure. Please give it both, or choose another application."},
        // Marked rows of the mapping, initial value and global container pages, and a data mapping
        // row with a source and an initial value; 313 is a connector rule of end elements.
        {"", 313, 1189, "A marked entry names a field that does not fit here. Please correct or delete it."},
        {"", 313, 1190, "A row takes its value from a source or from an initial value, not both. Please clear one of them."},
        // Incomplete rows of the data mapping and initial value pages, and the application's structures
        // replacing those chosen on the data mapping page; 308 and 312 are connector rules.
        {"", 308, 1195, "A row needs a source and a target, or an initial value. Please complete or delete it."},
        {"", 308, 1196, "Each row needs a value and exactly one field path, input or output. Please complete or correct it."},
        {"app/objectpages/phi/data_mapping_page.cpp", 312, 1197,
         "The application declares its own input and output structures. They replace the ones chosen here."},
        // A decision opened under connectors that do not fit its kind; 1055 is a connector rule.
        {"app/objectpages/decision/decision_dialog.cpp", 1055, 1193,
         "This decision's connectors do not fit the decision it holds. Change its connectors to match, then open it again."},
        // A connector's repaint region that cannot be made is a memory shortage; 320 is a length limit.
        {"app/diagram/model/connector_geometry.cpp", 320, 80,
         "There is not enough memory to complete this operation. Close some windows and try again."},
        // Role usage hours per year not above 0; 131 is a financial variable not in the list.
        {"", 131, 1118, "The working hours per year must be greater than 0 and at most 8760."},
        // The question before a tree or the structure editor opens; 1054 is a connector rule of annotations.
        {"libs/objectfields/code_lists_dialog.cpp", 1054, 1191,
         "Changes in this list are written to the organization before the tree opens. Press OK to write them."},
        {"libs/objectfields/locations_dialog.cpp", 1054, 1191,
         "Changes in this list are written to the organization before the tree opens. Press OK to write them."},
        {"libs/objectfields/data_fields_dialog.cpp", 1054, 1192,
         "Changes in this list are written to the organization before the structure editor opens. Press OK to write them."},
    };
    const CallScan& scan = treeScan();
    for (const auto& p : places) {
        SCOPED_TRACE(std::string(p.file) + " " + std::to_string(p.own));
        ASSERT_EQ(texts_.count(p.own), 1u);
        EXPECT_EQ(texts_.at(p.own), p.text);
        if (*p.file == 0) continue;
        std::set<int32_t> shown;
        for (const auto& use : scan.uses)
            if (use.file == p.file) shown.insert(use.number);
        EXPECT_EQ(shown.count(p.other), 0u);
        EXPECT_EQ(shown.count(p.own), 1u);
    }
    // The numbers keep the texts of the places they were written for.
    const std::map<int32_t, std::string> kept = {
        {174, "The alias is longer than 35 characters. Please shorten it."},
        {179, "This task has an inner level. Delete it together with its inner level?"},
        {313, "An end element cannot send a connector."},
        {131, "This financial variable is not in the list. Please choose one from the list."},
        {1054, "An annotation cannot send a connector."},
        {308, "Two start or end elements cannot be connected to each other."},
        {312, "A phi cannot be connected to a start or end element."},
        {320, "A Go To code can have at most 3 characters."},
        {1055, "An annotation cannot receive a connector."},
    };
    for (const auto& [n, text] : kept) EXPECT_EQ(texts_.at(n), text) << n;
}

// The program completes some messages by their argument and prints none of them through a format.
TEST_F(ProjectCatalogue, TextsLeaveTheEndToWhatTheProgramAppends) {
    for (const auto& [n, text] : texts_) {
        SCOPED_TRACE(n);
        EXPECT_EQ(text.find('%'), std::string::npos) << "the catalogue fills in nothing: " << text;
        EXPECT_FALSE(text.empty());
        // A name and " ." follow these texts, the number follows message 0.
        const bool completed = n == 0 || n == 40 || n == 70 || n == 172 || n == 189 || n == 311 || n == 739 ||
                               (n >= 901 && n <= 989);
        if (completed && !text.empty()) {
            EXPECT_EQ(std::string(".?!").find(text.back()), std::string::npos) << text;
        }
    }
}

}  // namespace
