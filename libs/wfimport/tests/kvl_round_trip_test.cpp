// The round trip: the export's fixture in each release (file A) imported into a new organisation,
// opened in the main program and exported again in the same release (file B); A and B agree
// statement by statement, layout lines (XPOS, YPOS, bends, WINDOW) and the banner aside, and the one
// condition that names no member of any structure.
#include "libs/wfexport/tests/export_test_support.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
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
            // Structure links are numbered by a counter that runs on over every import of the
            // session, and nothing refers to their number.
            if (auto t = tables->find(60); t != tables->end())
                for (std::string& r : t->second.second) bytes::store_i32(r.data(), 0, 0);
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
