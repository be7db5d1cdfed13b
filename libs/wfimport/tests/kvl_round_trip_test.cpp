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

struct Release {
    int32_t target;
    uint8_t choice;
    int32_t code;
};

class KvlRoundTripTest : public KvlExportFixture {
protected:
    // Imports the text as a new organisation, opens it and its process "Order" as the main program
    // does, exports the organisation in the release; the statements of the file written.
    std::vector<std::string> ImportAndExport(const std::string& text, const std::string& name, const Release& r) {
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
    const std::vector<std::string> b = ImportAndExport(a, "Every", r);
    ASSERT_FALSE(b.empty());
    std::string joinedB;
    for (const std::string& l : b) joinedB += l + "\n";
    ExpectSameStatements(b, ImportAndExport(joinedB, "EveryAgain", r));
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
