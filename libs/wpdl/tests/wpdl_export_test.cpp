// The whole WPDL export over an organisation made here, through the main program's host-services
// window: the file's place and name, its header and records, the processes it loads and closes,
// the tables it leaves as it found them, and its failures (no file made, a file not written whole,
// a sub-process that cannot be opened). The desktop's text viewer is a script on PATH that records
// what it was given.
#include "libs/tests/host_window_fixture.h"
#include "libs/wpdl/wpdl.h"

#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/started_programs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines split at CR LF (a line holding a bare line feed is one line, as the file has it).
Lines SplitLines(const std::string& text) {
    Lines lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the file ends with CR LF";
    return lines;
}

// The lines from `first` through the next `last`.
Lines Section(const Lines& lines, const std::string& first, const std::string& last) {
    Lines out;
    for (const std::string& line : lines) {
        if (out.empty() && line != first) continue;
        out.push_back(line);
        if (line == last) break;
    }
    return out;
}

size_t Count(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

class WpdlExportTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        if (const char* p = std::getenv("PATH")) savedPath_ = p;
        fs::create_directory(tools_.file("bin"));
        // The record appears whole (written aside, then renamed), so a test never reads it half-written.
        tools_.write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + tools_.file("viewer.part") + "' && /bin/mv '" +
                                         tools_.file("viewer.part") + "' '" + tools_.file("viewer") + "'\n");
        chmod(tools_.file("bin/xdg-open").c_str(), 0755);
        setenv("PATH", tools_.file("bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        HostWindowFixture::TearDown();
    }

    // What the viewer was given, after waiting for one call when one is expected; empty when none
    // came. Where none is, the caller has awaited the programs the export started.
    std::string viewerArguments(bool expectCall) {
        for (int i = 0; expectCall && i < 6000 && !fs::exists(tools_.file("viewer")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(tools_.file("viewer")) ? tools_.read("viewer") : std::string();
    }

    static std::vector<uint8_t> Blank(uint32_t size) { return std::vector<uint8_t>(size, 0); }
    static void Padded(std::vector<uint8_t>& r, uint32_t offset, uint32_t width, const std::string& text) {
        bytes::store_padded(r.data(), offset, width, text);
    }
    static int32_t Text(const std::string& text) {
        HGLOBAL block = NewTextBlock(text);
        const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size() + 1), 0);
        GlobalFree(block);
        return key;
    }
    static int32_t Add(int32_t table, int32_t field, const std::vector<uint8_t>& r) {
        return RunRepoRequest(repo_op::Add, table, 1, field, r.data()).status;
    }

    // The organisation's data fields, roles and applications, employees and units.
    void addOrganisationRecords() {
        ASSERT_EQ(LoadOrgTextsTable(), 0);
        struct Field {
            int32_t key;
            const char* name;
            uint8_t type, systemKind;
            const char* initial;
            int32_t length;
            const char* description;
        } fields[] = {{901, "Amount", 2, 0, "0.0", 8, "The order's amount"},
                      {902, "Order Id", 0, 0, "", 0, ""},
                      {903, "Lines", 4, 0, "", 0, ""},        // a structure: left out
                      {904, "Internal", 0, 1, "", 0, ""}};  // predefined: left out
        for (const Field& f : fields) {
            auto r = Blank(348);
            bytes::store_i32(r.data(), 0, f.key);
            Padded(r, 4, 36, f.name);
            r[40] = f.type;
            bytes::store_text(r.data(), 77, 36, f.initial);
            if (*f.description) bytes::store_i32(r.data(), 117, Text(f.description));
            r[121] = f.systemKind;
            bytes::store_i32(r.data(), 122, f.length);
            ASSERT_EQ(addOrgRecord(58, r), 0);
        }
        struct Resource {
            int32_t key;
            const char* name;
            uint8_t kind;
        } resources[] = {{901, "Clerk", 2}, {902, "Billing", 3}, {903, "Mail", 3}, {904, "Truck", 1}};
        for (const Resource& res : resources) {
            auto r = Blank(218);
            bytes::store_i32(r.data(), 0, res.key);
            Padded(r, 4, 36, res.name);
            r[40] = res.kind;
            ASSERT_EQ(addOrgRecord(3, r), 0);
        }
        auto attachment = Blank(369);
        bytes::store_i32(attachment.data(), 0, 901);
        bytes::store_text(attachment.data(), 4, 256, "bill.exe   ");
        bytes::store_i32(attachment.data(), 356, 902);
        ASSERT_EQ(addOrgRecord(44, attachment), 0);
        auto employee = Blank(483);
        bytes::store_i32(employee.data(), 0, 901);
        bytes::store_text(employee.data(), 52, 36, "jdoe");
        Padded(employee, 124, 36, "John");
        Padded(employee, 196, 36, "Doe");
        ASSERT_EQ(addOrgRecord(26, employee), 0);
        auto unit = Blank(85);
        bytes::store_i32(unit.data(), 0, 901);
        Padded(unit, 4, 36, "Sales");
        ASSERT_EQ(addOrgRecord(2, unit), 0);
        for (int32_t table : {58, 3, 44, 26, 2, 57})
            ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, table, 0, 0, nullptr).status, 0) << table;
    }

    // An element of the current process (table 15).
    static void AddElement(int32_t key, const std::string& name, uint8_t kind, int32_t application = 0,
                           int32_t role = 0, int32_t unit = 0, int32_t process = 0, uint8_t start = 10,
                           uint8_t finish = 10) {
        auto r = Blank(667);
        bytes::store_i32(r.data(), 4, key);
        Padded(r, 12, 236, name);
        bytes::store_i32(r.data(), 251, unit);
        bytes::store_i32(r.data(), 255, role);
        bytes::store_i32(r.data(), 273, process);
        r[350] = kind;
        bytes::store_i32(r.data(), 412, application);
        r[416] = start;
        r[417] = finish;
        ASSERT_EQ(Add(15, 1, r), 0);
    }
    static void AddLink(int32_t key, int32_t source, int32_t target, int32_t notes = 0) {
        auto r = Blank(137);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 12, source);
        bytes::store_i32(r.data(), 20, target);
        bytes::store_i32(r.data(), 109, notes);
        ASSERT_EQ(Add(17, 0, r), 0);
    }
    static std::string FileName(int32_t id) {
        uint8_t record[734] = {};
        EXPECT_EQ(ReadOpenProcessRecord(id, record), 0);
        return bytes::load_text(record, 4, 128);
    }

    // "Billing Run" (saved and closed, with one task and notes), "Lost Run" (saved, closed, its
    // file spoilt) and the current process "Order Handling", saved empty and then given its elements
    // and links in memory.
    void makeProcesses() {
        sub_ = newProcess("Billing Run");
        ASSERT_GT(sub_, 0);
        ASSERT_EQ(addElement(1, "Send invoices", 1), 0);
        setNotes(sub_, "Runs at month end.");
        ASSERT_EQ(SaveProcess(sub_, true), 0);
        ASSERT_EQ(CloseProcess(sub_), 0);

        lost_ = newProcess("Lost Run");
        ASSERT_GT(lost_, 0);
        ASSERT_EQ(addElement(1, "Archive", 1), 0);
        ASSERT_EQ(SaveProcess(lost_, true), 0);
        const std::string lostFile = FileName(lost_);
        ASSERT_EQ(CloseProcess(lost_), 0);
        std::ofstream(orgFile(lostFile), std::ios::binary | std::ios::trunc) << "not a process file";

        main_ = newProcess("Order Handling");
        ASSERT_GT(main_, 0);
        ASSERT_EQ(SaveProcess(main_, true), 0);
        mainFile_ = FileName(main_);
        AddElement(1, "  1st step ", 1, 902, 901, 0, 0, 1, 0);
        AddElement(2, "Check", 8, 0, 0, 901);
        AddElement(3, "Outside", 3, 0, 0, 901);
        AddElement(4, "Bill", 4, 0, 0, 0, sub_, 1, 1);
        AddElement(5, "Pick", 12);
        AddElement(6, "Ship \"fast\"", 1, 0, 777, 901);
        AddElement(7, "Bill again", 4, 0, 0, 0, sub_);
        AddElement(8, "Lost", 4, 0, 0, 0, lost_);
        AddElement(9, "Loop", 4, 0, 0, 0, main_);
        AddElement(10, "Note", 6);
        AddLink(11, 1, 2);
        AddLink(12, 2, 5);   // the choice's lowest-keyed entering link: from Check
        AddLink(13, 3, 5);
        AddLink(14, 5, 6, Text("Goods leave"));  // out of the choice: from Check
        AddLink(15, 10, 6);  // from a shape that is no activity
        AddLink(16, 6, 99);  // to nothing
        AddElement(11, "Other pick", 12);
        AddElement(12, "Pack", 1, 0, 901, 901);  // role and unit: the role performs
        AddLink(17, 10, 11);  // the second choice is entered from a shape that is no activity
        AddLink(18, 3, 11);
        AddLink(19, 11, 1);   // so its way out gives no transition
        ASSERT_EQ(CurrentProcessId(), main_);
    }

    std::string outputPath() const {
        return orgFolder() + "CS2" + mainFile_.substr(3, mainFile_.size() - 6) + "txt";
    }

    TempFolder tools_;
    std::string savedPath_;
    int32_t main_ = 0, sub_ = 0, lost_ = 0;
    std::string mainFile_;
};

TEST_F(WpdlExportTest, Export_WritesTheFileBesideTheProcessAndOpensIt) {
    addOrganisationRecords();
    makeProcesses();
    const std::time_t before = std::time(nullptr);
    _CreateWFMC(host_);

    ASSERT_TRUE(fs::exists(outputPath())) << outputPath();
    EXPECT_EQ(viewerArguments(true), outputPath() + "|") << "waited 60 s for the viewer stand-in's record";
    const Lines lines = SplitLines(ReadFile(outputPath()));
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
              (Lines{"/" + std::string(53, '*'), "Source         : Norvik Velmora Kestrelle", "Target         : WFMC",
                     "Target Version : 1.0", std::string(54, '*') + "/"}));
    EXPECT_EQ(lines[5], "\tMODEL \tXXX");

    // CREATED: the new file's time, nothing zero-padded.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[8], m,
                                 std::regex("\t\tCREATED\t  \t(\\d{4})-([1-9]\\d?)-([1-9]\\d?) "
                                            "(0|[1-9]\\d?):(0|[1-9]\\d?):(0|[1-9]\\d?)")))
        << lines[8];
    std::tm created{};
    created.tm_year = std::stoi(m[1]) - 1900;
    created.tm_mon = std::stoi(m[2]) - 1;
    created.tm_mday = std::stoi(m[3]);
    created.tm_hour = std::stoi(m[4]);
    created.tm_min = std::stoi(m[5]);
    created.tm_sec = std::stoi(m[6]);
    created.tm_isdst = -1;
    EXPECT_LE(std::abs(std::difftime(std::mktime(&created), before)), 60.0);

    // The organisation's records: roles, then employees, then units; applications with their tools.
    EXPECT_EQ(Section(lines, "\t\tPARTICIPANT  \tClerk", "\t\tEND_PARTICIPANT"),
              (Lines{"\t\tPARTICIPANT  \tClerk", "\t\t\tNAME\t    \t\"Clerk\"", "\t\t\tTYPE    ROLE", "\t\tEND_PARTICIPANT"}));
    EXPECT_EQ(Section(lines, "\t\tPARTICIPANT  \tjdoe", "\t\tEND_PARTICIPANT"),
              (Lines{"\t\tPARTICIPANT  \tjdoe", "\t\t\tNAME\t    \t\"Doe John\"", "\t\t\tTYPE    HUMAN",
                     "\t\tEND_PARTICIPANT"}));
    EXPECT_EQ(Section(lines, "\t\tPARTICIPANT  \tSales", "\t\tEND_PARTICIPANT").size(), 4u);
    EXPECT_EQ(Section(lines, "\t\tAPPLICATION  \tBilling", "\t\tEND_APPLICATION  "),
              (Lines{"\t\tAPPLICATION  \tBilling", "\t\t\tNAME\t    \t\"Billing\"", "\t\t\tTOOLNAME    \t\"bill.exe\"",
                     "\t\tEND_APPLICATION  "}));
    EXPECT_EQ(Count(lines, "\t\tPARTICIPANT  \tTruck"), 0u);
    EXPECT_EQ(Section(lines, "\t\tDATA  \tAmount", "\t\tEND_DATA"),
              (Lines{"\t\tDATA  \tAmount", "\t\t\tNAME\t       \"Amount\"",
                     "\t\t\tDESCRIPTION    \"The order's amount\"", "\t\t\tTYPE\t       FLOAT",
                     "\t\t\tLENGTH\t       8", "\t\t\tDEFAULT_VALUE  0.0", "\t\tEND_DATA"}));
    EXPECT_EQ(Count(lines, "\t\tDATA  \tLines"), 0u);
    EXPECT_EQ(Count(lines, "\t\tDATA  \tInternal"), 0u);

    // The processes: the main one first, each sub-process once; the one that cannot be opened is
    // not there.
    Lines workflows;
    for (const std::string& line : lines)
        if (line.rfind("\t\tWORKFLOW \t", 0) == 0) workflows.push_back(line);
    EXPECT_EQ(workflows, (Lines{"\t\tWORKFLOW \tOrder_Handling", "\t\tWORKFLOW \tBilling_Run"}));
    EXPECT_EQ(Section(lines, "\t\tWORKFLOW \tBilling_Run", "\t\tEND_WORKFLOW")[2],
              "\t\t\tDESCRIPTION  \t\"Runs at month end.\"");
    EXPECT_EQ(Count(lines, "\t\t\tACTIVITY \tSend_invoices"), 1u);

    EXPECT_EQ(Section(lines, "\t\t\tACTIVITY \t_1st_step", "\t\t\tEND_ACTIVITY"),
              (Lines{"\t\t\tACTIVITY \t_1st_step", "\t\t\t\tNAME \t        \"  1st step\"",
                     "\t\t\t\tIMPLEMENTATION   APPLICATIONS", "\t\t\t\tSTART_MODE       AUTOMATIC",
                     "\t\t\t\tFINISH_MODE      MANUAL", "\t\t\t\tTOOL             Billing",
                     "\t\t\t\tPERFORMER    Clerk", "\t\t\t\tSPLIT            AND", "\t\t\t\tJOIN             AND",
                     "\t\t\tEND_ACTIVITY"}));
    EXPECT_EQ(Section(lines, "\t\t\tACTIVITY \tShip_\"fast\"", "\t\t\tEND_ACTIVITY"),
              (Lines{"\t\t\tACTIVITY \tShip_\"fast\"", "\t\t\t\tNAME \t        \"Ship '\"'fast'\"'\"",
                     "\t\t\t\tIMPLEMENTATION   APPLICATIONS", "\t\t\t\tPERFORMER    Sales",
                     "\t\t\t\tSPLIT            AND", "\t\t\t\tJOIN             AND", "\t\t\tEND_ACTIVITY"}));
    EXPECT_EQ(Section(lines, "\t\t\tACTIVITY \tOutside", "\t\t\tEND_ACTIVITY")[2], "\t\t\tIMPLEMENTATION   NO");
    EXPECT_EQ(Section(lines, "\t\t\tACTIVITY \tPack", "\t\t\tEND_ACTIVITY")[3], "\t\t\t\tPERFORMER    Clerk");
    EXPECT_EQ(Section(lines, "\t\t\tACTIVITY \tCheck", "\t\t\tEND_ACTIVITY"),
              (Lines{"\t\t\tACTIVITY \tCheck", "\t\t\t\tNAME \t        \"Check\"", "\t\t\t\tROUTE",
                     "\t\t\t\tPERFORMER    Sales", "\t\t\t\tSPLIT            XOR", "\t\t\t\tJOIN             AND",
                     "\t\t\tEND_ACTIVITY"}));
    EXPECT_EQ(Section(lines, "\t\t\tACTIVITY \tBill", "\t\t\tEND_ACTIVITY"),
              (Lines{"\t\t\tACTIVITY \tBill", "\t\t\t\tNAME \t        \"Bill\"", "\t\t\t\tIMPLEMENTATION   WORKFLOW",
                     "\t\t\t\tSTART_MODE       AUTOMATIC", "\t\t\t\tFINISH_MODE      AUTOMATIC",
                     "\t\t\t\tWORKFLOW SYNCHR  Billing_Run", "\t\t\t\tSPLIT            AND",
                     "\t\t\t\tJOIN             AND", "\t\t\tEND_ACTIVITY"}));
    EXPECT_EQ(Section(lines, "\t\t\tACTIVITY \tBill_again", "\t\t\tEND_ACTIVITY")[3],
              "\t\t\t\tWORKFLOW SYNCHR  Billing_Run");
    EXPECT_EQ(Section(lines, "\t\t\tACTIVITY \tLoop", "\t\t\tEND_ACTIVITY")[3], "\t\t\t\tWORKFLOW SYNCHR  Order_Handling");
    EXPECT_EQ(Section(lines, "\t\t\tACTIVITY \tLost", "\t\t\tEND_ACTIVITY"),
              (Lines{"\t\t\tACTIVITY \tLost", "\t\t\t\tNAME \t        \"Lost\"", "\t\t\t\tIMPLEMENTATION   WORKFLOW",
                     "\t\t\t\tSPLIT            AND", "\t\t\t\tJOIN             AND", "\t\t\tEND_ACTIVITY"}));
    EXPECT_EQ(Count(lines, "\t\t\tACTIVITY \tPick"), 0u);
    EXPECT_EQ(Count(lines, "\t\t\tACTIVITY \tNote"), 0u);

    // Transitions: the choice gives none of its own; its way out starts at Check.
    Lines transitions;
    for (const std::string& line : lines) {
        if (line.rfind("\t\t\tTRANSITION \t", 0) != 0) continue;
        const Lines t = Section(lines, line, "\t\t\tEND_TRANSITION ");
        ASSERT_GE(t.size(), 5u);
        transitions.push_back(line.substr(15) + ":" + t[t.size() - 3].substr(17) + ">" + t[t.size() - 2].substr(17));
    }
    EXPECT_EQ(transitions, (Lines{"Transition11:_1st_step>Check", "Transition14:Check>Ship_\"fast\""}));
    EXPECT_EQ(Section(lines, "\t\t\tTRANSITION \tTransition14", "\t\t\tEND_TRANSITION "),
              (Lines{"\t\t\tTRANSITION \tTransition14", "\t\t\t\tNAME         \"Transition14\"",
                     "\t\t\t\tDESCRIPTION  \"Goods leave\"", "\t\t\t\tFROM         Check",
                     "\t\t\t\tTO           Ship_\"fast\"", "\t\t\tEND_TRANSITION "}));

    // The process that could not be opened is named once; the workspace is as it was.
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text,
              "These sub-processes could not be opened and are left out of the WPDL file:\nLost Run");
    EXPECT_EQ(CurrentProcessId(), main_);
    EXPECT_LT(FindProcessSlot(sub_), 0) << "the export closes what it opened";
    EXPECT_LT(FindProcessSlot(lost_), 0);
}

// An empty organisation and an empty process: every banner is there.
// Without a program to show it, the written file stays and the user is told once.
TEST_F(WpdlExportTest, Export_NoProgramToShowTheFile_WrittenAndSaidOnce) {
    addOrganisationRecords();
    makeProcesses();
    fs::remove(tools_.file("bin/xdg-open"));
    _CreateWFMC(host_);
    ASSERT_TRUE(fs::exists(outputPath())) << outputPath();
    // The sub-process left out is named first, then the shell's notice; no other box.
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].text,
              "These sub-processes could not be opened and are left out of the WPDL file:\nLost Run");
    EXPECT_EQ(presenter_->boxes()[1].text, "No program is installed to open \"" + outputPath() + "\".");
}

TEST_F(WpdlExportTest, EmptyOrganisation_ParticipantsBannerThenApplications) {
    main_ = newProcess("Empty");
    ASSERT_EQ(SaveProcess(main_, true), 0);
    mainFile_ = FileName(main_);
    // A sub-process element that is still open stays open after the export.
    sub_ = newProcess("Open Sub");
    ASSERT_EQ(SelectCurrentProcess(main_), 0);
    AddElement(1, "Call", 4, 0, 0, 0, sub_);
    _CreateWFMC(host_);
    const Lines lines = SplitLines(ReadFile(outputPath()));
    const auto participants = std::find(lines.begin(), lines.end(), "//==============Participants==============");
    ASSERT_NE(participants, lines.end());
    EXPECT_EQ(participants[1], "//==============Applications==============");
    EXPECT_EQ(Section(lines, "\t\tWORKFLOW \tOpen_Sub", "\t\tEND_WORKFLOW"),
              (Lines{"\t\tWORKFLOW \tOpen_Sub", "\t\t\tNAME\t     \t\"Open Sub\"",
                     "//" + std::string(22, '=') + "Activities" + std::string(22, '='),
                     "//" + std::string(22, '=') + "Transitions" + std::string(22, '='), "\t\tEND_WORKFLOW"}));
    EXPECT_GE(FindProcessSlot(sub_), 0);
    EXPECT_EQ(CurrentProcessId(), main_);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// The export reads the organisation's tables under the host's locks: a table that was loaded stays
// loaded with its unsaved edits; one that was not is closed again.
TEST_F(WpdlExportTest, LoadedTablesAndTheirEditsSurvive_OthersAreClosedAgain) {
    addOrganisationRecords();
    makeProcesses();
    auto employee = Blank(483);
    bytes::store_i32(employee.data(), 0, 901);
    bytes::store_text(employee.data(), 52, 36, "jdoe");
    Padded(employee, 124, 36, "Johanna");
    Padded(employee, 196, 36, "Doe");
    // Edited as a sheet edits it: indexed on the key, changed in memory, not saved.
    ASSERT_EQ(RunRepoRequest(repo_op::IndexField, 26, 0, 0, nullptr).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 26, 1, 0, employee.data()).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Close, 44, 0, 0, nullptr).status, 0);

    _CreateWFMC(host_);
    EXPECT_NE(Count(SplitLines(ReadFile(outputPath())), "\t\t\tNAME\t    \t\"Doe Johanna\""), 0u);

    int32_t key = 901;
    RepoReply found = RunRepoRequest(repo_op::FindAll, 26, 0, 0, &key);
    ASSERT_EQ(found.status, 0) << "the employees stay loaded";
    ASSERT_NE(found.block, 0u);
    const uint8_t* copy = static_cast<const uint8_t*>(GlobalLock(found.block));
    EXPECT_EQ(bytes::load_trimmed(copy, 124, 36), "Johanna") << "the unsaved edit survives";
    GlobalUnlock(found.block);
    GlobalFree(found.block);
    EXPECT_EQ(RunRepoRequest(repo_op::Access, 44, 0, 0, nullptr).status, 1) << "the attachments are closed again";
}

// A target that cannot be made: the box, and nothing read, written or shown.
TEST_F(WpdlExportTest, UncreatableOutput_TellsAndLoadsNothing) {
    makeProcesses();
    fs::create_directory(outputPath());
    static int requests = 0;
    requests = 0;
    const RepoServerEntryFn previous = SetRepoServerEntry([](const RepoRequest& q, RepoReply& r) {
        ++requests;
        DispatchRepoRequest(q, r);
    });
    EXPECT_TRUE(ProgramsStartedByEnded([&] { _CreateWFMC(host_); }, 30000))
        << "a program started by the export did not end within 30 s";
    SetRepoServerEntry(previous);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Can't Create file");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Error");
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(fs::is_directory(outputPath()));
    EXPECT_EQ(viewerArguments(false), "");
    EXPECT_EQ(CurrentProcessId(), main_);
}

// A write that fails half-way (the file-size limit stands in for a full disk): a message, no
// viewer, the old file whole and no temporary file beside it.
TEST_F(WpdlExportTest, WriteFailure_KeepsTheOldFileAndShowsNoViewer) {
    addOrganisationRecords();
    makeProcesses();
    std::ofstream(outputPath(), std::ios::binary) << "old export";
    const size_t namesBefore = std::distance(fs::directory_iterator(orgFolder()), fs::directory_iterator());
    {
        FileSizeLimit full(400);
        ASSERT_TRUE(full.active());
        ASSERT_TRUE(ProgramsStartedByEnded([&] { _CreateWFMC(host_); }, 30000))
            << "a program started by the export did not end within 30 s";
    }

    ASSERT_EQ(presenter_->boxes().size(), 1u) << "the write failure only";
    EXPECT_NE(presenter_->boxes()[0].text.find("not enough space on the disk"), std::string::npos)
        << presenter_->boxes()[0].text;
    EXPECT_EQ(ReadFile(outputPath()), "old export");
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(orgFolder()), fs::directory_iterator())),
              namesBefore);
    EXPECT_EQ(viewerArguments(false), "");
    EXPECT_EQ(CurrentProcessId(), main_);
    EXPECT_LT(FindProcessSlot(sub_), 0);
}

}  // namespace
