// The round trip: the export's fixture in each release (file A) imported into a new organisation,
// opened in the main program and exported again in the same release (file B); A and B agree
// statement by statement, layout lines (XPOS, YPOS, bends, WINDOW) and the banner aside, and the one
// condition that names no member of any structure.
#include "libs/wfexport/tests/export_test_support.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "libs/wfimport/tests/kvl_built_topology.h"
#include "libs/objectfields/objectfields.h"
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/dialog.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Name -> number of the process list (table 45) of an organisation file.
std::map<std::string, int32_t> ProcessList(const std::string& org) {
    std::map<std::string, int32_t> list;
    for (int32_t i = 0; i < bytes::load_i32(org.data(), 8); ++i) {
        const char* e = org.data() + 36 + 20 * i;
        if (bytes::load_i32(e, 0) != 45) continue;
        for (int32_t r = 0; r < bytes::load_i32(e, 8); ++r) {
            const char* record = org.data() + bytes::load_i32(e, 16) + bytes::load_i32(e, 4) * r;
            std::string name = bytes::load_text(record, 141, 235);
            name.erase(name.find_last_not_of(' ') + 1);
            list[name] = bytes::load_i32(record, 0);
        }
    }
    return list;
}

// The statements that must survive: from the code-page line on, without layout lines.
std::vector<std::string> Statements(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    bool started = false;
    for (const std::string& l : lines) {
        started = started || l.rfind("CODEPAGE", 0) == 0;
        if (!started) continue;
        if (l.find("XPOS") != std::string::npos || l.find("YPOS") != std::string::npos ||
            l.find("WINDOW") != std::string::npos)
            continue;
        kept.push_back(l);
    }
    return kept;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// One container's tables: id -> record size and records.
std::map<int32_t, std::pair<int32_t, std::vector<std::string>>> Tables(const std::string& file) {
    std::map<int32_t, std::pair<int32_t, std::vector<std::string>>> tables;
    if (file.size() < 36 || file.compare(0, 3, "V32") != 0) return tables;
    for (int32_t i = 0; i < bytes::load_i32(file.data(), 8); ++i) {
        const char* e = file.data() + 36 + 20 * i;
        auto& t = tables[bytes::load_i32(e, 0)];
        t.first = bytes::load_i32(e, 4);
        for (int32_t r = 0; r < bytes::load_i32(e, 8); ++r)
            t.second.push_back(file.substr(static_cast<size_t>(bytes::load_i32(e, 16) + t.first * r), static_cast<size_t>(t.first)));
    }
    return tables;
}

std::string Hex(const std::string& bytes, size_t at, size_t count) {
    std::string out;
    char two[4];
    for (size_t i = at; i < at + count && i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
        out += two;
    }
    return out;
}

// Where the record of `first` and `second` differ: "offset: first | second" runs of differing bytes.
std::string ByteDifferences(const std::string& first, const std::string& second) {
    std::string out;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
        if (first[i] == second[i]) continue;
        size_t end = i;
        while (end < first.size() && end < second.size() && first[end] != second[end] && end - i < 16) ++end;
        out += " @" + std::to_string(i) + ": " + Hex(first, i, end - i) + " | " + Hex(second, i, end - i);
        i = end;
    }
    return out;
}

// The two organisations compared record by record, byte by byte, over every table of the
// organisation file and of every process file (names, kinds, durations, conditions, structures,
// staff, topology and settings all live in these records); each difference as one line
// "file table N record R ...".
std::vector<std::string> OrganisationDifferences(const fs::path& first, const fs::path& second) {
    std::vector<std::string> differences;
    std::map<std::string, std::pair<std::string, std::string>> files;
    for (const fs::path& folder : {first, second})
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The main program's work files of the open process (its layout hand-off carries a
            // window handle) are no part of the organisation.
            if (name.rfind("CS", 0) == 0) continue;
            std::string stem = name;
            // The organisation file carries the organisation's own name.
            if (entry.path().extension() == ".org") stem = "(organisation).org";
            auto& pair = files[stem];
            (folder == first ? pair.first : pair.second) = Whole(entry.path());
        }
    for (const auto& [name, pair] : files) {
        auto a = Tables(pair.first);
        auto b = Tables(pair.second);
        for (auto* tables : {&a, &b}) {
            // Start condition 0 (no START clause) and 2 (WHEN ALL CONNECTORS TRUE) both mean all
            // connectors to the main program and the export, which writes the clause for both.
            if (auto t = tables->find(15); t != tables->end() && name != "(organisation).org")
                for (std::string& r : t->second.second)
                    if (r.size() > 567 && r[567] == 0) r[567] = 2;
        }
        if (a.empty() && b.empty()) {
            if (pair.first != pair.second)
                differences.push_back(name + " differs: " + std::to_string(pair.first.size()) + " | " +
                                      std::to_string(pair.second.size()) + " bytes" + ByteDifferences(pair.first, pair.second));
            continue;
        }
        std::map<int32_t, int> ids;
        for (const auto& t : a) ids[t.first] = 1;
        for (const auto& t : b) ids[t.first] = 1;
        for (const auto& [id, unused] : ids) {
            const auto at = a.find(id);
            const auto bt = b.find(id);
            const std::vector<std::string> none;
            const auto& ra = at == a.end() ? none : at->second.second;
            const auto& rb = bt == b.end() ? none : bt->second.second;
            const std::string where = name + " table " + std::to_string(id);
            if (ra.size() != rb.size())
                differences.push_back(where + ": " + std::to_string(ra.size()) + " | " + std::to_string(rb.size()) + " records");
            for (size_t r = 0; r < ra.size() && r < rb.size(); ++r)
                if (ra[r] != rb[r]) differences.push_back(where + " record " + std::to_string(r) + ByteDifferences(ra[r], rb[r]));
        }
    }
    return differences;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// The lines of the text in sorted order, each ended by a line feed.
std::string SortedLines(const std::string& text) {
    std::set<std::string> lines;
    for (const std::string& l : Lines(text))
        if (!l.empty()) lines.insert(l);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// What an organisation says of its objects, by name (ids resolved to names, so that two
// organisations numbering their records differently can be compared): processes, their activities
// and connectors with durations and levels, structures and members with types and lengths, programs
// and platforms, persons with levels, units, roles and password bytes, roles, units, levels, queue
// managers and nodes, domains, groups and systems with their parents and settings bytes, servers with
// their system and settings bytes.
std::set<std::string> OrganisationFacts(const fs::path& folder) {
    std::set<std::string> facts;
    std::string orgFile;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".org") orgFile = Whole(entry.path());
    }
    auto org = Tables(orgFile);
    const auto records = [&](int32_t table) { return org[table].second; };
    const auto nameOf = [&](int32_t table, size_t idAt, size_t nameAt, int32_t id) {
        for (const std::string& r : records(table))
            if (bytes::load_i32(r.data(), idAt) == id) return Trimmed(r.c_str() + nameAt);
        return id == 0 ? std::string() : "#" + std::to_string(id);
    };
    for (const std::string& r : records(58))
        facts.insert("field " + Trimmed(r.c_str() + 4) + " type " + std::to_string(r[40]) + " length " +
                     std::to_string(bytes::load_i32(r.data(), 113)));
    for (const std::string& r : records(59))
        facts.insert("member " + nameOf(58, 0, 4, bytes::load_i32(r.data(), 4)) + "." + Trimmed(r.c_str() + 17) + " of " +
                     nameOf(58, 0, 4, bytes::load_i32(r.data(), 8)) + " at " + std::to_string(bytes::load_i32(r.data(), 12)) +
                     " length " + std::to_string(bytes::load_i32(r.data(), 57)));
    for (const std::string& r : records(3)) facts.insert("resource " + Trimmed(r.c_str() + 4) + " kind " + std::to_string(r[40]));
    for (const std::string& r : records(44))
        facts.insert("platform " + nameOf(3, 0, 4, bytes::load_i32(r.data(), 356)) + " " + std::string(r.c_str() + 4) +
                     " kind " + std::to_string(r[260]));
    for (const std::string& r : records(2))
        facts.insert("unit " + Trimmed(r.c_str() + 4) + " kind " + std::to_string(r[56]) + " in " +
                     nameOf(2, 0, 4, bytes::load_i32(r.data(), 40)) + " led by " + nameOf(26, 0, 52, bytes::load_i32(r.data(), 62)));
    for (const std::string& r : records(78)) facts.insert("category entry " + Trimmed(r.c_str() + 4) + " kind " + std::to_string(r[40]));
    for (const std::string& r : records(26))
        facts.insert("person " + Trimmed(r.c_str() + 52) + " level " + std::to_string(bytes::load_i32(r.data(), 48)) +
                     " unit " + nameOf(2, 0, 4, bytes::load_i32(r.data(), 40)) + " password " + Hex(r, 88, 36) +
                     " coded " + std::to_string(r[466]));
    for (const std::string& r : records(27))
        facts.insert("role of " + nameOf(26, 0, 52, bytes::load_i32(r.data(), 4)) + ": " + nameOf(3, 0, 4, bytes::load_i32(r.data(), 8)));
    for (const std::string& r : records(6))
        facts.insert("level " + Trimmed(r.c_str() + 5) + " number " + std::to_string(bytes::load_i32(r.data(), 41)));
    const std::set<std::string> topology = TopologyFacts(orgFile);
    facts.insert(topology.begin(), topology.end());
    for (const std::string& list : records(45)) {
        const std::string process = Trimmed(list.c_str() + 141);
        facts.insert("process " + process + " kind " + std::to_string(list[132]));
        auto file = Tables(Whole(folder / std::string(list.c_str() + 4)));
        std::map<int32_t, std::string> elements;
        for (const std::string& e : file[15].second)
            elements[bytes::load_i32(e.data(), 4)] = e[515] != 0 ? std::string(e.c_str() + 515) : Trimmed(e.c_str() + 12);
        for (const std::string& e : file[15].second) {
            if (e[350] != 1 && e[350] != 4) continue;  // activities
            // No duration is no duration, whatever its unit byte says.
            char duration[64] = " no duration";
            if (bytes::load_f32(e.data(), 437) != 0.0f)
                std::snprintf(duration, sizeof duration, " duration %g unit %d", bytes::load_f32(e.data(), 437), e[441]);
            const std::string engine = e.c_str() + 515;
            facts.insert("activity " + process + "/" + engine + " kind " + std::to_string(e[350]) + " program " +
                         nameOf(3, 0, 4, bytes::load_i32(e.data(), 412)) + " levels " +
                         std::to_string(bytes::load_i32(e.data(), 423)) + ".." + std::to_string(bytes::load_i32(e.data(), 427)) +
                         duration);
            facts.insert("element " + process + "/" + engine + " named " + Trimmed(e.c_str() + 12));
        }
        for (const std::string& l : file[17].second)
            facts.insert("connector " + process + "/" + elements[bytes::load_i32(l.data(), 12)] + " -> " +
                         elements[bytes::load_i32(l.data(), 20)]);
    }
    return facts;
}

// The facts of one set missing from the other, each line marked "-" (first only) or "+" (second only).
std::string FactDifferences(const std::set<std::string>& first, const std::set<std::string>& second) {
    std::string out;
    for (const std::string& f : first)
        if (!second.count(f)) out += "- " + f + "\n";
    for (const std::string& f : second)
        if (!first.count(f)) out += "+ " + f + "\n";
    return out;
}

struct Release {
    int32_t target;
    uint8_t choice;
    int32_t code;
};

class KvlRoundTripTest : public KvlExportFixture {
protected:
    // Imports the text as a new organisation, opens it and its process "Order" as the main program
    // does, exports the organisation in the release; the statements of the file written.
    std::vector<std::string> ImportAndExport(const std::string& text, const std::string& name, const Release& r,
                                             std::string* wholeFile = nullptr) {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        EXPECT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        if (result.status != KvlParseStatus::Accepted) return {};
        ImportModel model;
        model.WalkDefinitions(result.root);
        EXPECT_EQ(BuildOrganisation(model, imports_.file(name + ".org"), {}), BuildResult::Written);
        EXPECT_EQ(CloseOrganization(), 0);
        const std::string folder = imports_.file(name) + "/";
        EXPECT_EQ(OpenOrganization(folder, name + ".org", true), 0);
        const auto processes = ProcessList(Whole(fs::path(folder) / (name + ".org")));
        if (processes.count("Order") != 1) {
            ADD_FAILURE() << "no process Order";
            return {};
        }
        EXPECT_EQ(OpenProcess(processes.at("Order"), nullptr, true, false), 0);
        options = {1, 1, r.choice, 1};
        CKvlExportView* view = openExport(r.target);
        if (view == nullptr) {
            ADD_FAILURE() << "no export view";
            return {};
        }
        SendMessageA(view->window, 1224, 18, 0);
        EXPECT_EQ(view->releaseCode, r.code);
        std::string written;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".KVL") written = entry.path().string();
        std::vector<std::string> statements = written.empty() ? std::vector<std::string>() : Statements(KvlFileLines(written));
        if (wholeFile != nullptr && !written.empty()) *wholeFile = Whole(written);
        if (const char* keep = std::getenv("PROCYRA_ROUND_TRIP"); keep && !written.empty())
            fs::copy_file(written, std::string(keep) + "/" + name + ".kvl", fs::copy_options::overwrite_existing);
        SendMessageA(view->window, 1224, 19, 0);
        pump();
        if (!written.empty()) fs::remove(written);
        return statements;
    }

    static void ExpectSameStatements(const std::vector<std::string>& before, const std::vector<std::string>& after) {
        size_t i = 0;
        for (; i < before.size() && i < after.size(); ++i)
            if (before[i] != after[i]) break;
        EXPECT_EQ(i, before.size()) << "first difference at statement " << i << ": A \""
                                    << (i < before.size() ? before[i] : "") << "\", B \""
                                    << (i < after.size() ? after[i] : "") << "\"";
        EXPECT_EQ(before.size(), after.size());
    }

    TempFolder imports_;
};

TEST_F(KvlRoundTripTest, EveryReleaseOfTheFixture_ExportImportExportKeepsEveryStatement) {
    const Release releases[] = {{18, 0, 20300}, {12, 9, 30102}, {13, 1, 30200}, {13, 2, 30300},
                                {13, 3, 30302}, {13, 5, 30400}, {13, 6, 30500}};
    for (const Release& r : releases) {
        SCOPED_TRACE(r.code);
        const std::string a = Whole(fs::path(PROCYRA_KVL_SEED_DIR) / ("organisation_" + std::to_string(r.code) + ".kvl"));
        std::vector<std::string> before = Statements(Lines(a));
        // The fixture's one condition names "Amount", a member of no structure of the file: the
        // organisation's condition rows cannot hold it, and the import names it in its summary.
        const auto unconvertible = std::find(before.begin(), before.end(), "\t WHEN \"(Amount > 100)\"");
        ASSERT_NE(unconvertible, before.end());
        before.erase(unconvertible);
        ExpectSameStatements(before, ImportAndExport(a, "Trip" + std::to_string(r.code), r));

        // Without that condition, the organisation of A and the organisation of its export B agree
        // record by record (with it, the first holds a decision without condition, the second a
        // plain connector).
        std::string withoutCondition = a;
        const size_t at = withoutCondition.find("\t WHEN \"(Amount > 100)\"\r\n");
        ASSERT_NE(at, std::string::npos);
        withoutCondition.erase(at, std::string("\t WHEN \"(Amount > 100)\"\r\n").size());
        const std::string first = "Plain" + std::to_string(r.code);
        const std::string second = "PlainB" + std::to_string(r.code);
        std::string b;
        ExpectSameStatements(before, ImportAndExport(withoutCondition, first, r, &b));
        ExpectSameStatements(before, ImportAndExport(b, second, r));
        EXPECT_EQ(Joined(OrganisationDifferences(imports_.file(first), imports_.file(second))), "");
    }
}

// Every object kind the export writes, with descriptions, authorities, settings and servers: the file
// the export writes of the imported organisation, imported and exported again, is written the same,
// and it holds the statements of the original file.
TEST_F(KvlRoundTripTest, AFileOfEveryObjectKind_IsWrittenAgainUnchanged) {
    const std::string a =
        "CODEPAGE 1252\r\nTW_RELEASE V3R5 0\r\n"
        "UPDATE LEVEL 3\r\n\tNAME 'Senior'\r\nEND 3\r\n"
        "STRUCTURE 'Order'\r\n\t 'Approver' :\tSTRING  \r\n\tDESCRIPTION 'Who approves';\r\n"
        "\t 'Amount' :\tLONG    ;\r\n\t 'Lines' :\tFLOAT   (3);\r\nEND 'Order'\r\n"
        "STRUCTURE 'Default Data Structure'\r\nEND 'Default Data Structure'\r\n"
        "PROCESS_CATEGORY 'Claims'\r\nEND 'Claims'\r\n"
        "UPDATE DOMAIN 'Dom'\r\nDESCRIPTION 'The domain'\r\n"
        "PROCESS\r\n  FULL AUDIT_TO_DB\r\n  NO AUDIT_TO_DRENN\r\n  NOTIFICATION_MODE HOLD\r\n  REFRESH_POLICY PUSH\r\n"
        "  KEEP_PROCESSES 2 DAYS \r\n  KEEP_WORKITEMS 3 HOURS \r\n   STAFF  CONTROL  AUTONOMY \r\n"
        "ACTIVITY\r\n  CHECKOUT_POSSIBLE\r\n  DO NOT INCLUDE_PROCESS_ASSIGNMENT\r\n"
        "PROGRAM\r\n  FENCED_MODE\r\n  NOT TRUSTED\r\n"
        "OPERATION\r\n  EXTERNAL_RESTART NO\r\n  MESSAGE_RETAIN_PERIOD 5 MINUTES \r\n  MESSAGE_RETRY_LIMIT 4\r\n"
        "SESSION\r\n  UNIFIED_LOGON\r\nEND 'Dom'\r\n"
        "UPDATE GROUP 'Grp'\r\nRELATED_DOMAIN 'Dom'\r\nEND 'Grp'\r\n"
        "UPDATE SYSTEM 'Sys'\r\n  RELATED_GROUP 'Grp'\r\n  PRIMARY_SYSTEM\r\n"
        "SERVER TYPE EXECUTION_SERVER\r\n  CHECK_INTERVAL 2 MINUTES \r\n  NUMBER_OF_INSTANCES 4\r\n"
        "  EXTERNAL_CONTROL NO\r\n  IMMEDIATE_CLEANUP\r\nIMPORT\r\n  OVERWRITE\r\nEND 'Sys'\r\n"
        "PROGRAM 'Calc'('Order','Order')\r\n\tDESCRIPTION 'Adds up'\r\n\tNO INPUT_CONTAINER_ACCESS\r\n"
        "\tNO OUTPUT_CONTAINER_ACCESS\r\n\tEXECUTION_USER AGENT\r\n\tEXECUTION_MODE NORMAL\r\n"
        "\tWIN95 EXE  PATH_AND_FILENAME 'C:\\calc.exe'\r\n\t PARAMETER '-x'\r\n\t DO NOT INHERIT ENVIRONMENT\r\n"
        "\t STYLE VISIBLE\r\nEND 'Calc'\r\n"
        "PERSON 'Ann'\r\n\tDESCRIPTION 'Leads'\r\n\tFIRST_NAME 'Ann'\r\n\tLAST_NAME 'Lee'\r\n\tPHONE \"555\"\r\n"
        "\tAUTHORIZED_FOR  STAFF\r\n\tAUTHORIZED_FOR  PROCESS_MODELING\r\n\tAUTHORIZED_FOR  TOPOLOGY\r\n"
        "\tPASSWORD %616263\r\n\tIS_NOT_ABSENT\r\n\tDO NOT RESET_ABSENT\r\n\tGROUP 'Grp'\r\n\tSYSTEM 'Sys'\r\nEND 'Ann'\r\n"
        "PERSON 'Bob'\r\n\tLEVEL 3\r\n\tPASSWORD ''\r\n\tIS_ABSENT\r\n\tRESET_ABSENT\r\nEND 'Bob'\r\n"
        "UPDATE PERSON 'Bob'\r\n\tSUBSTITUTE 'Ann'\r\n\tAUTHORIZED_FOR  PROCESS_CATEGORY 'Claims' AS_ADMINISTRATOR\r\n"
        "\t\tAUTHORIZED_FOR  WORKITEMS_OF 'Ann'\r\nEND 'Bob'\r\n"
        "ROLE 'Clerk'\r\n\tDESCRIPTION 'Clerks'\r\n\tCOORDINATOR 'Ann'\r\n\tRELATED_PERSON 'Bob'\r\nEND 'Clerk'\r\n"
        "ORGANIZATION 'Head'\r\nEND 'Head'\r\n"
        "ORGANIZATION 'Sales'\r\n\tMANAGER 'Ann'\r\n\tRELATED_PERSON 'Bob'\r\nEND 'Sales'\r\n"
        "UPDATE ORGANIZATION 'Sales'\r\n\tPARENT_ORGANIZATION 'Head'\r\nEND 'Sales'\r\n"
        "UPDATE SERVER 'Exec'\r\n  RELATED_GROUP 'Grp'\r\n  RELATED_SYSTEM 'Sys'\r\n  TYPE EXECUTION_SERVER\r\nEND 'Exec'\r\n"
        "QUEUE_MANAGER 'QM1'\r\n\tDESCRIPTION 'First'\r\n\tSYSTEM DRENNOR\r\n\tQUEUE_MANAGER_NAME 'QM.ONE'\r\n"
        "\tRELATED_SYSTEM 'Sys'\r\nEND 'QM1'\r\n"
        "NODE 'Machine'\r\n\tOPERATING_SYSTEM WINNT\r\n\tRELATED_SYSTEM 'Sys'\r\nEND 'Machine'\r\n"
        "PROCESS 'Order' ('Order','Order')\r\n\tDESCRIPTION 'Takes orders'\r\n\t CATEGORY 'Claims'\r\n"
        "PROGRAM_ACTIVITY 'Take'('Order','Order')\r\n\tDESCRIPTION 'Take it'\r\n\tPROGRAM 'Calc'\r\n"
        "\tSTART MANUAL WHEN ALL CONNECTORS TRUE\r\n\tEXIT AUTOMATIC\r\n\tDONE_BY  MEMBER OF ROLE 'Clerk'\r\n"
        "\tEND 'Take'\r\n"
        "PROGRAM_ACTIVITY 'Ship'('Order','Order')\r\n\tPROGRAM 'Calc'\r\n\tDONE_BY LEVEL 2 .. 7\r\n\tEND 'Ship'\r\n"
        "CONTROL FROM 'Take' TO 'Ship'\r\n\t WHEN \"Amount > 100\"\r\n"
        "END 'Order'\r\n";
    const Release r{13, 6, 30500};
    std::string wholeB;
    const std::vector<std::string> b = ImportAndExport(a, "Every", r, &wholeB);
    ASSERT_FALSE(b.empty());
    std::string joinedB;
    for (const std::string& l : b) joinedB += l + "\n";
    ExpectSameStatements(b, ImportAndExport(joinedB, "EveryAgain", r));
    // The organisation of the original file and that of its export agree record by record.
    ASSERT_FALSE(wholeB.empty());
    ImportAndExport(wholeB, "EveryFromB", r);
    EXPECT_EQ(Joined(OrganisationDifferences(imports_.file("Every"), imports_.file("EveryFromB"))), "");
    EXPECT_NE(std::find(b.begin(), b.end(), "\t WHEN \"(Amount> 100 )\""), b.end());
    // What the original file says is in the export of its organisation.
    for (const char* wanted :
         {"UPDATE LEVEL 3", "\tNAME 'Senior'", "\tDESCRIPTION 'Who approves';", "PROCESS_CATEGORY 'Claims'",
          "UPDATE DOMAIN 'Dom'", "DESCRIPTION 'The domain'", "  FULL AUDIT_TO_DB", "  NOTIFICATION_MODE HOLD",
          "  KEEP_PROCESSES 2 DAYS ", "  CHECKOUT_POSSIBLE", "  FENCED_MODE", "  NOT TRUSTED", "  MESSAGE_RETRY_LIMIT 4",
          "  UNIFIED_LOGON", "  PRIMARY_SYSTEM", "  NUMBER_OF_INSTANCES 4", "  IMMEDIATE_CLEANUP", "  OVERWRITE",
          "\tDESCRIPTION 'Adds up'", "\t PARAMETER '-x'", "\tDESCRIPTION 'Leads'", "\tFIRST_NAME 'Ann'",
          "\tPHONE \"555\"", "\tPASSWORD %616263", "\tIS_ABSENT", "\tRESET_ABSENT", "\tSUBSTITUTE 'Ann'",
          "\tCOORDINATOR 'Ann'", "\tMANAGER 'Ann'", "\tPARENT_ORGANIZATION 'Head'", "UPDATE SERVER 'Exec'",
          "QUEUE_MANAGER 'QM1'", "\tQUEUE_MANAGER_NAME 'QM.ONE'", "NODE 'Machine'", "\tDESCRIPTION 'Takes orders'",
          "\tDESCRIPTION 'Take it'", "\tDONE_BY LEVEL 2 .. 7 "})
        EXPECT_NE(std::find(b.begin(), b.end(), wanted), b.end()) << wanted;
}

}  // namespace

namespace {

// An organisation made in the main program's repository, as its dialogs store their records: the
// structure Order, the role A, the program Calc with two platforms, the units Head and Sales, the
// category Claims, the persons Ann and Bob (level, unit, coded password, role) and Cyd (made in the
// employee sheet, with the sheet's default password), the role Clerk (made in the roles sheet), the unit
// Field (made in the unit sheet), a level, the topology made in the main program's dialogs (see
// kvl_built_topology.h), and the process Order with two activities and a connector.
class KvlBuiltOrganisationTest : public KvlRoundTripTest {
protected:
    static std::vector<uint8_t> Field(int32_t id, const char* name, uint8_t type, int32_t length = 0) {
        auto r = Blank(348);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = type;
        bytes::store_i32(r.data(), 113, length);
        bytes::store_text(r.data(), 126, 36, name);
        return r;
    }
    static std::vector<uint8_t> Member(int32_t id, int32_t structure, int32_t field, int32_t position, const char* name) {
        auto r = Blank(222);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_i32(r.data(), 4, structure);
        bytes::store_i32(r.data(), 8, field);
        bytes::store_i32(r.data(), 12, position);
        bytes::store_text(r.data(), 17, 36, name);
        return r;
    }
    static std::vector<uint8_t> Resource(int32_t id, const char* name, uint8_t kind) {
        auto r = Blank(218);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        return r;
    }
    // Runs the sheet of the dialog code; `drive` works its page holding the control, then the sheet
    // is cancelled (what Next stored stays).
    void RunSheet(const char* name, int32_t code, int control, const std::function<void(HWND)>& drive) {
        presenter_->onDialog(name, [&](HWND sheet) {
            HWND page = 0;
            for (HWND w = GetWindow(sheet, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                if (GetDlgItem(w, control)) page = w;
            if (page != 0) drive(page);
            if (page != 0 && IsWindow(page)) ClickItem(sheet, 2);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        int32_t value = 0, result = 0;
        _Call_fields(frame_, host_, code, 0, 0, 0, &value, 0, nullptr, nullptr, &result);
        EXPECT_TRUE(presenter_->boxes().empty()) << name;
    }
    void organisation() {
        addRecord(58, Field(701, "Order", 4));
        addRecord(58, Field(702, "Approver", 9));
        addRecord(58, Field(703, "Days", 1));
        addRecord(59, Member(1, 701, 702, 1, "Approver"));
        addRecord(59, Member(2, 701, 703, 2, "Days"));
        addRecord(3, Resource(11, "A", 2));
        addRecord(3, Resource(41, "Calc", 3));
        for (auto [id, kind, path] : {std::tuple{51, 1, "C:\\calc.exe"}, std::tuple{52, 3, "/opt/calc"}}) {
            auto p = Blank(369);
            bytes::store_i32(p.data(), 0, id);
            bytes::store_text(p.data(), 4, 256, path);
            p[260] = static_cast<uint8_t>(kind);
            bytes::store_i32(p.data(), 356, 41);
            addRecord(44, p);
        }
        // Units: Head, Sales under it led by Ann; the process category Claims.
        for (auto [id, name, parent, leader, kind] :
             {std::tuple{30, "Head", 0, 0, 0}, std::tuple{31, "Sales", 30, 21, 0}, std::tuple{32, "Claims", 0, 0, 2}}) {
            auto unit = Blank(85);
            bytes::store_i32(unit.data(), 0, id);
            bytes::store_padded(unit.data(), 4, 36, name);
            bytes::store_i32(unit.data(), 40, parent);
            unit[56] = static_cast<uint8_t>(kind);
            bytes::store_i32(unit.data(), 62, leader);
            addRecord(2, unit);
        }
        auto category = Blank(200);  // at least the table's record size
        bytes::store_i32(category.data(), 0, 1);
        bytes::store_text(category.data(), 4, 36, "Claims");
        category[40] = 2;
        bytes::store_i32(category.data(), 72, 32);
        addRecord(78, category);
        for (auto [id, name] : {std::pair{21, "Ann"}, std::pair{22, "Bob"}}) {
            auto person = Blank(483);
            bytes::store_i32(person.data(), 0, id);
            bytes::store_text(person.data(), 52, 36, name);
            if (id == 22) {
                bytes::store_i32(person.data(), 48, 3);
                bytes::store_text(person.data(), 88, 36, "abc");
                person[466] = 1;
                bytes::store_i32(person.data(), 40, 31);
            }
            addRecord(26, person);
        }
        auto assignment = Blank(32);
        bytes::store_i32(assignment.data(), 0, 1);
        bytes::store_i32(assignment.data(), 4, 22);
        bytes::store_i32(assignment.data(), 8, 11);
        addRecord(27, assignment);
        auto level = Blank(69);
        level[0] = 7;
        bytes::store_i32(level.data(), 1, 900);
        bytes::store_text(level.data(), 5, 36, "Senior");
        bytes::store_i32(level.data(), 41, 3);
        addRecord(6, level);
        // The domain, group and system with their servers, the queue managers and the node, made in
        // the main program's dialogs.
        EXPECT_EQ(BuildTopologyThroughDialogs(*presenter_, frame_, host_), std::vector<std::string>{});
        // The person Cyd, the role Clerk and the unit Field as a user makes them: the employee sheet
        // (user id and last name typed, Next; the sheet gives the default password), the roles sheet
        // (name, the first currency and calendar, Next) and the unit sheet (name, Next).
        SetCommWndFields(host_);
        RunSheet("EMPLSAMPLE", 6, 451, [](HWND page) {
            TypeInto(page, 451, "Cyd");
            TypeInto(page, 453, "Lee");
            ClickItem(page, 402);
        });
        RunSheet("HUMRESSAMPLE", 12, 225, [](HWND page) {
            TypeInto(page, 450, "Clerk");
            ChooseComboEntry(page, 631, 0);
            ChooseComboEntry(page, 1010, 0);
            ClickItem(page, 402);
        });
        RunSheet("ORGUSAMPLE", 21, 1320, [](HWND page) {
            TypeInto(page, 450, "Field");
            ClickItem(page, 402);
        });
        SetCommWndFields(0);
        const int32_t order = newProcess("Order");
        ASSERT_GT(order, 0);
        ASSERT_EQ(SaveProcess(order, true), 0);
        addGraphElement(1, "Take order", 1, "Take", 0, [](uint8_t* r) {
            bytes::store_i32(r, 379, 701);
            bytes::store_i32(r, 404, 701);
            bytes::store_i32(r, 412, 41);
            bytes::store_i32(r, 423, 2);
            bytes::store_i32(r, 427, 7);
            bytes::store_f32(r, 437, 90.0f);
            r[441] = 3;
        });
        addGraphElement(2, "Reject", 1, "Reject", 0, [](uint8_t* r) {
            bytes::store_i32(r, 379, 701);
            bytes::store_i32(r, 404, 701);
        });
        addConnectorLink(1, 1, 2);
        // A save keeps the elements that have their shapes.
        ASSERT_EQ(drawElementShape(1, 1), 0);
        ASSERT_EQ(drawElementShape(2, 1), 0);
        ASSERT_EQ(SaveProcess(order, true), 0);
    }
};

TEST_F(KvlBuiltOrganisationTest, ExportedImportedAndExportedAgain_TheOrganisationsAgreeByName) {
    organisation();
    const int32_t order = CurrentProcessId();
    const std::set<std::string> built = OrganisationFacts(orgFolder());
    EXPECT_EQ(std::count_if(built.begin(), built.end(), [](const std::string& f) { return f.rfind("person Cyd level 0 unit  password ", 0) == 0; }), 1);
    EXPECT_TRUE(built.count("resource Clerk kind 2"));
    EXPECT_TRUE(built.count("unit Field kind 0 in  led by "));
    for (const char* fact : {"person Bob level 3 unit Sales password 616263000000000000000000000000000000000000000000000000000000000000000000 coded 1",
                             "role of Bob: A", "level Senior number 3", "platform Calc C:\\calc.exe kind 1",
                             "platform Calc /opt/calc kind 3", "resource A kind 2", "unit Sales kind 0 in Head led by Ann",
                             "unit Head kind 0 in  led by ", "unit Claims kind 2 in  led by ", "category entry Claims kind 2", "process Order kind 3",
                             "member Order.Days of Days at 2 length 0",
                             "connector Order/Take -> Reject", "activity Order/Reject kind 1 program  levels 0..9 no duration"})
        EXPECT_TRUE(built.count(fact)) << fact;
    for (const char* fact : {"topology Dom: notes '<Notes><Note-1>The domain</Note-1></Notes>'", "topology Grp: in Dom", "topology Grp: audit queue AUDIT.Q of QM.ONE", "topology Sys: in Grp",
                             "topology Sys: node Machine", "topology Sys: queue manager QM1", "topology Sys: identifier 7",
                             "queue QM1 kind 1: name QMONE", "queue QM1 kind 1: notes '<Notes><Note-1>First</Note-1></Notes>'",
                             "queue Machine kind 0: system 5", "server CLEANSVR kind 0 of Sys", "server EXECSVR kind 1 of Sys",
                             "server UPES kind 4 of Sys: physical queue 'Q.IN'", "server UPES kind 4 of Sys: version 8"})
        EXPECT_TRUE(built.count(fact)) << fact;
    // What the language cannot carry in any release: the element's own name beside the activity's
    // (the file names the activity only), a field type among those written as one word (9 STRING,
    // 1 LONG), and (in the releases that write nodes) a node's queue name.
    const std::string always = "element Order/Take named Take order\n"
                               "field Approver type 9 length 0\n"
                               "field Days type 1 length 0\n";
    // The messaging releases write no duration of an activity; the earlier release writes no process
    // categories, no level names, no password, and no topology, servers, queue managers or nodes.
    const std::string duration = "activity Order/Take kind 1 program Calc levels 2..7 duration 90 unit 3\n";
    // What the messaging releases cannot carry of the topology:
    const std::string topology =
        // a queue manager's node (no statement names one) and the default mark of one the user added
        // (the import marks every queue manager);
        "queue QM1 kind 1: default 0\nqueue QM1 kind 1: node Machine\nqueue TWCQM kind 1: node Machine\n"
        // the settings of a system's own servers (a SERVER statement names the server, its group,
        // system and kind only);
        "server CLEANSVR kind 0 of Sys: check interval 5 unit 3\nserver CLEANSVR kind 0 of Sys: cleanup delay 1 unit 2\n"
        "server CLEANSVR kind 0 of Sys: cleanup time 7 unit 1\nserver CLEANSVR kind 0 of Sys: start mode 1\n"
        "server CLEANSVR kind 0 of Sys: start periodicity 1\nserver CLEANSVR kind 0 of Sys: stop periodicity 1\n"
        "server CLEANSVR kind 0 of Sys: stop time '0600'\nserver EXECSVR kind 1 of Sys: check interval 5 unit 3\n"
        "server EXECSVR kind 1 of Sys: context ''\nserver EXECSVR kind 1 of Sys: external control 0\n"
        "server EXECSVR kind 1 of Sys: instances 0\nserver EXECSVR kind 1 of Sys: navigation threshold 1999999999\n"
        // an empty start time (written as 0:0, read back as hour and minute); the scheduling start
        // mode 2 (written as DEFERRED, read as 1) and the times it keeps (written for mode 1 only);
        "server settings kind 0 of Dom: start time ''\nserver settings kind 0 of Sys: start time ''\n"
        "server settings kind 2 of Dom: start mode 2\nserver settings kind 2 of Dom: start periodicity 1\n"
        "server settings kind 2 of Dom: start time ''\nserver settings kind 2 of Dom: stop periodicity 1\n"
        "server settings kind 2 of Dom: stop time '0600'\nserver settings kind 2 of Sys: start mode 2\n"
        "server settings kind 2 of Sys: start periodicity 1\nserver settings kind 2 of Sys: start time ''\n"
        "server settings kind 2 of Sys: stop periodicity 1\nserver settings kind 2 of Sys: stop time '0600'\n"
        // the program execution server's check interval and maximum of started tasks (no line), its
        // platform 0 and the two values without a clause (not given under a system);
        "server settings kind 3 of Dom: check interval 5 unit 3\nserver settings kind 3 of Dom: tasks started 1\n"
        "server settings kind 3 of Sys: check interval 5 unit 3\nserver settings kind 3 of Sys: platform 0\n"
        "server settings kind 3 of Sys: tasks started 1\nserver settings kind 3 of Sys: value 136 0\n"
        "server settings kind 3 of Sys: value 141 0\n"
        // the tasking mode beside no maximum of tasks, the version of a domain and a group (read as
        // 3.3.2), a group's own mark at 15 and the message size of groups and systems (a domain's
        // clause only), a system's own empty event filters (read as taken from its group).
        "topology Dom: tasks started 0\ntopology Dom: version 0\ntopology Grp: message size 1000000\n"
        "topology Grp: primary 1\ntopology Grp: unlimited 0\ntopology Grp: version 0\ntopology Sys: audit filter 0\n"
        "topology Sys: message size 1000000\ntopology Sys: messaging filter 0\ntopology Sys: tasks started 0\n"
        "topology Sys: unlimited 0\ntopology TWCSYS: message size 117440512\ntopology TWCSYS: unlimited 0\n";
    // Below 30300: no audit queue of a group, no version of a user-defined server, no messaging audit.
    const std::string before30300 = "server UPES kind 4 of Sys: version 8\ntopology Grp: audit queue AUDIT.Q of QM.ONE\n"
                                    "topology Sys: messaging audit 0\n";
    // 30500 writes no message layer refresh interval.
    const std::string refresh = "topology Dom: refresh interval 1 unit 2\ntopology Sys: refresh interval 1 unit 2\n";
    const struct {
        Release release;
        std::string lost;
    } cases[] = {
        {{18, 0, 20300}, "category entry Claims kind 2\n" + always + "level Senior number 3\n"
                                  "person Bob level 3 unit Sales password 616263000000000000000000000000000000000000000000000000000000000000000000 coded 1\n"
                                  "person Cyd level 0 unit  password 74656d627269636b00000000000000000000000000000000000000000000000000000000 coded 0\n"
                                  "unit Claims kind 2 in  led by \n"},
        {{12, 9, 30102}, duration + always + topology + before30300},
        {{13, 1, 30200}, duration + always + topology + before30300},
        {{13, 2, 30300}, duration + always + topology},
        {{13, 3, 30302}, duration + always + topology},
        {{13, 5, 30400}, duration + always + topology},
        {{13, 6, 30500}, duration + always + topology + refresh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release.code);
        // The built organisation, open with its process, as the main program left it.
        ASSERT_EQ(CloseOrganization(), 0);
        ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
        ASSERT_EQ(OpenProcess(order, nullptr, true, false), 0);
        options = {1, 1, c.release.choice, 1};
        CKvlExportView* view = openExport(c.release.target);
        ASSERT_NE(view, nullptr);
        SendMessageA(view->window, 1224, 18, 0);
        ASSERT_EQ(view->releaseCode, c.release.code);
        const std::string a = Whole(workFile("KVL"));
        ASSERT_FALSE(a.empty());
        if (const char* keep = std::getenv("PROCYRA_ROUND_TRIP"))
            fs::copy_file(workFile("KVL"), std::string(keep) + "/Built" + std::to_string(c.release.code) + "A.kvl",
                          fs::copy_options::overwrite_existing);
        SendMessageA(view->window, 1224, 19, 0);
        pump();
        fs::remove(workFile("KVL"));
        const std::string name = "Built" + std::to_string(c.release.code);
        ExpectSameStatements(Statements(Lines(a)), ImportAndExport(a, name, c.release));
        const std::set<std::string> imported = OrganisationFacts(imports_.file(name));
        // What the built organisation says that its import does not; the import adds its predefined
        // structures and levels, which are no loss.
        const auto topologyFact = [](const std::string& f) {
            return f.rfind("topology ", 0) == 0 || f.rfind("server ", 0) == 0 || f.rfind("queue ", 0) == 0;
        };
        // The earlier release writes no topology: its import holds none.
        const bool earlier = c.release.code < 30000;
        if (earlier) {
            EXPECT_EQ(std::count_if(imported.begin(), imported.end(), topologyFact), 0);
        }
        std::string lost;
        for (const std::string& f : built)
            if (!imported.count(f) && !(earlier && topologyFact(f))) lost += f + "\n";
        EXPECT_EQ(lost, SortedLines(c.lost));
        for (const char* kept : {"element Order/Take named Take", "field Approver type 0 length 0", "field Days type 7 length 0"})
            EXPECT_TRUE(imported.count(kept)) << kept;
    }
}

}  // namespace
