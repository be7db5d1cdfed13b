/*
 * Drives the KVL import from raw bytes to files on disk and holds each stage to its promises:
 * ParseKvl fills a parse tree, CheckLinks proves the tree's pointers, ImportModel reads the
 * definitions from the goal, and BuildOrganisation writes the result under the caller's path. A
 * refused input leaves after the checks on its message, so the model and the builder see accepted
 * files only. The seed functions supply named texts for this run: KvlSeeds from literals below,
 * KvlExportedOrganisations from a folder on disk.
 */
#include "fuzz/kvl_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "libs/wfimport/process_file_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// Every child points back at its parent and its neighbours; leaves only at the token productions.
void CheckLinks(const CParseNode* node, size_t& visited, size_t limit) {
    // Starts as null, so the check inside the loop also demands that the first child has no
    // previous neighbour.
    const CParseNode* previous = nullptr;
    for (const CParseNode* child = node->firstChild; child; child = child->next) {
        // The count runs on over all parents of one tree, not just this chain. Where each node
        // hangs under one parent at most, there cannot be more children than nodes: with a limit
        // of 5, the sixth child met fails here.
        FuzzRequire(++visited <= limit, "the tree holds no node twice");
        // A node has a single parent pointer, so one that hangs in the chains of two parents fails
        // under at least one of them. The previous pointer is compared with the child just walked,
        // which proves the backward chain while following the forward one.
        FuzzRequire(child->parent == node && child->previous == previous, "a child's links hold together");
        // The comparison of two truth values works both ways, with both ends of the range
        // included: a node with production 935 must be a leaf, and one with 933 or 938 must not
        // be.
        FuzzRequire(child->IsLeaf() == (child->production >= 934 && child->production <= 937),
                    "only tokens are leaves");
        previous = child;
    }
    // For a node without children the loop never runs and previous is still null, so lastChild
    // must be null as well.
    FuzzRequire(node->lastChild == previous, "the last child is the last of the chain");
}

}  // namespace

// The order of the steps matters: the links are proved before the model follows them, and the
// organisation is built before its process files are looked for. The tree is declared ahead of the
// model and so is destroyed after it, which keeps the nodes under result.root alive for as long as
// the model exists.
int RunKvlInput(const std::string& orgPath, const uint8_t* data, size_t size) {
    // The view carries its length, so a zero byte within the input is parsed like any other byte
    // instead of ending the text. It copies nothing: the caller's buffer must stay in place for
    // the whole call.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KvlParseTree tree;
    const KvlParseResult result = ParseKvl(text, tree);
    // Every status other than Accepted is a refusal here, so a status added later has to meet the
    // same rule: no root and a message that is not empty.
    if (result.status != KvlParseStatus::Accepted) {
        FuzzRequire(result.root == nullptr && !result.message.empty(), "a refusal has one message and no goal");
        // Only a syntax error has its exact wording checked. The expected text is made again from
        // the line, offset and token in the same result, so the message and those fields cannot
        // drift apart.
        if (result.status == KvlParseStatus::SyntaxError)
            FuzzRequire(result.message == KvlSyntaxErrorText(result.line, result.offset, result.token),
                        "a syntax error names its line, offset and token");
        return 1;
    }
    // The null test comes first because the production is read through the pointer. The check on
    // the last node below relies on this root too.
    FuzzRequire(result.root && result.root->production == 1 && result.message.empty(), "an accepted file has its goal");
    // A parent is reduced after its children, so the goal, which covers the whole file, must hold
    // the highest index: with a Count() of 5 it is node 4.
    FuzzRequire(tree.NodeAt(tree.Count() - 1) == result.root, "the goal is reduced last");
    size_t visited = 0;
    // Goes through the tree's own store by index rather than down from the goal, so nodes that the
    // goal does not reach are checked too. Index 0 is left out; a Count() of 5 means nodes 1 to 4.
    // The one visited counter is shared by all these calls.
    for (int32_t i = 1; i < tree.Count(); ++i) CheckLinks(tree.NodeAt(i), visited, static_cast<size_t>(tree.Count()));
    ImportModel model;
    model.WalkDefinitions(result.root);
    // Acceptance by the parser is a promise that the builder can finish: any result but Written
    // fails the run, even where the syntax was fine. A change that lets the grammar take more must
    // therefore be matched in the model and the builder.
    FuzzRequire(BuildOrganisation(model, orgPath, {}) == BuildResult::Written, "an accepted file is built");
    // The folder is the organisation's path without its extension: "out/org.x" gives "out/org".
    const std::filesystem::path folder = std::filesystem::path(orgPath).parent_path() / std::filesystem::path(orgPath).stem();
    // The file name comes from the process number, so the number must be the one the builder used.
    // Only existence is tested, and a file that defines no process passes with nothing to look up.
    for (const ImportProcess* process : model.processes())
        FuzzRequire(std::filesystem::exists(folder / ProcessFileName(process->number)), "every process has its file");
    return 0;
}

// The "conditions" and "time_clauses" texts open straight with a PROCESS, without CODEPAGE and
// TW_RELEASE lines. Some texts name things they do not define, as "node update" does with its
// UPDATE of 'Atlas', and "nodes" has names both with and without quotes.
std::vector<std::pair<std::string, std::string>> KvlSeeds() {
    // Neighbouring literals are joined into one string with nothing between them, so each KVL line
    // needs its own \r\n; without it two lines would run together.
    return {
        {"header", "/*****\r\nSource : seed\r\n*****/\r\nCODEPAGE 1252\r\nTW_RELEASE V3R3 2\r\n"},
        {"nodes",
         "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\n//\r\n// NODEs\r\n//\r\n"
         "NODE 'Phoenix'\r\n\tDESCRIPTION 'Main machine'\r\n\tDOCUMENTATION 'Rack 2'\r\n"
         "\tOPERATING_SYSTEM WINNT\r\n\tRELATED_SYSTEM 'SYS1'\r\n\tQUEUE_MANAGER 'QM1'\r\nEND 'Phoenix'\r\n"
         "NODE Atlas\r\n\tOPERATING_SYSTEM MAINVAULT\r\nEND Atlas\r\n"
         "//\r\n// PROGRAM EXECUTION AGENTs\r\n//\r\n//PROGRAM_EXECUTION_AGENT \r\n//\tRELATED_PERSON 'Ann'\r\n//END \r\n"
         "//PROGRAM_EXECUTION_AGENT 'PEA'\r\n//\tRELATED_PERSON 'Ann'\r\n//END 'PEA'\r\n"},
        {"node update",
         "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\nUPDATE SYSTEM 'SYS1'\r\nEND 'SYS1'\r\n"
         "NODE 'Phoenix'\r\n\tOPERATING_SYSTEM WINNT\r\nEND 'Phoenix'\r\n"
         "UPDATE NODE 'Phoenix'\r\n\tDESCRIPTION 'Moved'\r\n\tRELATED_SYSTEM 'SYS1'\r\nEND 'Phoenix'\r\n"
         "UPDATE NODE 'Atlas'\r\n\tOPERATING_SYSTEM QUENIX\r\nEND 'Atlas'\r\n"},
        {"processes",
         "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\n"
         "PROCESS 'Order' ('Default Data Structure','Default Data Structure')\r\n"
         "WINDOW VIEW_REFERENCE_POINT XPOS -8500 YPOS 9490\r\n\tVALID_FROM '2026-12-15 08:00'\r\n"
         "\tDESCRIPTION 'Orders'\r\n\t CATEGORY 'Claims'\r\n\tPROCESS_ADMINISTRATOR 'Bob'\r\n"
         "\tFULL AUDIT_TO_DRENN\r\n\tSTAFF CONTROL  AUTONOMY \r\n\tDO NOT PREFER_LOCAL_USERS\r\n"
         "PROGRAM_ACTIVITY  'Take'('Default Data Structure','Default Data Structure')\r\n"
         "\tLAYOUT   XPOS -9835   YPOS 9524\r\n\tSTART MANUAL WHEN ALL CONNECTORS TRUE\r\n"
         "\tEXIT AUTOMATIC WHEN \"_RC = 0\"\r\n\tPRIORITY 3\r\n\tDONE_BY  MEMBER OF ROLE 'A'\r\n"
         "\tDONE_BY LEVEL 2 .. 7\r\n\tSUPPORT_TOOL 'T1'\r\n\t'T2'\r\n\tPROGRAM 'Calc'\r\n"
         "\tSYNCHRONIZATION NESTED\r\n\t INPUT_CONTAINER\r\n\t 'x' INITIAL_VALUE '7'\r\n\t 'y.z[2]' INITIAL_VALUE ''\r\n"
         "\t OUTPUT_CONTAINER\r\n\t 'x' INITIAL_VALUE 'done'\r\n\tEND 'Take'\r\n"
         "PROGRAM_ACTIVITY 'TWCINTERNALNOOP'('Default Data Structure','Default Data Structure')\r\n"
         "\tPROGRAM 'TWCINTERNALNOOP'\r\n\tEND 'TWCINTERNALNOOP'\r\n"
         "BLOCK 'Loop'('Default Data Structure','Default Data Structure')\r\n"
         "\tSTART WHEN ALL CONNECTORS TRUE\r\n\tEXIT WHEN \"_RC = 0\"\r\n"
         "PROGRAM_ACTIVITY 'Inner'('Default Data Structure','Default Data Structure')\r\n\tEND 'Inner'\r\n"
         "\tEND 'Loop'\r\n"
         "PROCESS_ACTIVITY  'Ship'('Default Data Structure','Default Data Structure')\r\n"
         "\tPROCESS 'Ship'\r\n\tEND 'Ship'\r\n"
         "CONTROL FROM 'Take' TO 'Ship'\r\n\tLAYOUT  XPOS -10101   YPOS 9674\r\n\t        XPOS -10101   YPOS 9374\r\n"
         "DATA FROM 'Take' TO 'Ship'\r\n\tMAP 'x' TO 'y'\r\nDATA DEFAULT 'Take'\r\n"
         "END 'Order'\r\n"},
        {"conditions",
         "PROCESS 'P' ('S','S')\r\n"
         "PROGRAM_ACTIVITY 'A'('S','S')\r\n\tEXIT AUTOMATIC WHEN \"(Amount > 100) AND UPPER(Name) = 'X'\"\r\n\tEND 'A'\r\n"
         "PROGRAM_ACTIVITY 'B'('S','S')\r\n\tEND 'B'\r\n"
         "CONTROL FROM 'A' TO 'B'\r\n\t WHEN \"_RC = 0 OR _State('B') = _Finished\"\r\n"
         "CONTROL FROM 'A' TO 'A'\r\n\t  OTHERWISE\r\n"
         "CONTROL FROM 'B' TO 'A'\r\n\t WHEN \"a MOD b = SUBSTR(Name, 1, 2)\"\r\n"
         "END 'P'\r\n"},
        {"structures",
         "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\n"
         "STRUCTURE 'T'\r\n\tDESCRIPTION 'A pair'\r\n\t 'X', 'Y' :\tLONG    (3);\r\n"
         "\t 'Blob' :\tBINARY  ;\r\nEND 'T'\r\n"
         "STRUCTURE 'U'\r\n\t 'First' :\tT;\r\n\t 'Second' :\tT;\r\n"
         "\t 'X' :\tSTRING  \r\n\tDESCRIPTION 'A text'\r\n\tDOCUMENTATION 'More';\r\nEND 'U'\r\n"
         "STRUCTURE 'Default Data Structure'\r\nEND 'Default Data Structure'\r\n"},
        {"programs",
         "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\n"
         "PROGRAM 'Calc'('Default Data Structure','Default Data Structure')\r\n\tDESCRIPTION 'Adds'\r\n"
         "\tSTRUCTURES_FROM_ACTIVITY\r\n\tUNATTENDED\r\n\tNO INPUT_CONTAINER_ACCESS\r\n\tOUTPUT_CONTAINER_ACCESS\r\n"
         "\tEXECUTION_USER AGENT\r\n\tEXECUTION_MODE NORMAL\r\n\tTRUSTED\r\n"
         "\tWIN95 EXE  PATH_AND_FILENAME 'C:\\calc.exe'\r\n\t PARAMETER '\"a\"'\r\n\t WORKING_DIRECTORY 'C:\\w'\r\n"
         "\t DO NOT INHERIT ENVIRONMENT\r\n\t STYLE VISIBLE\r\n\t START FOREGROUND\r\n"
         "\tWINNT DLL  PATH_AND_FILENAME 'x.dll'\r\n\t ENTRY_POINT 'e'\r\n\t KEEP_LOADED\r\n\t FENCED_MODE\r\n"
         "\tORVIOS EXE  PATH_AND_FILENAME 'P'\r\n\tQUENIX EXE  PATH_AND_FILENAME '/opt/calc'\r\n\t STYLE MINIMIZED\r\n"
         "END 'Calc'\r\n"
         "PROGRAM 'Old'('S','S')\r\n\tTCPIP ADDRESS '1.2.3.4'\r\n\tWINDOWS PATH_AND_FILENAME 'a.bat'\r\n"
         "\tWINDOWS NO AUTOCLOSE\r\n\tHPUX PATH_AND_FILENAME '/x'\r\n\tHPUX USER_ID 'Bob'\r\nEND 'Old'\r\n"
         "PROGRAM 'Ext'('S','S')\r\n\tMAINVAULT EXTERNAL \r\n\t\tSERVICE 'SVC'\r\n\t\tINVOCATION_TYPE 'SYNC'\r\n"
         "\t\tNO LOCAL_USER\r\n\t\tSECURITY_CHECKING\r\n\t\tNO MAPPING\r\n\t\tMAPPING_TYPE 'm'\r\n"
         "\t\tDURATION FOREVER\r\nEND 'Ext'\r\n"},
        {"staff",
         "CODEPAGE 1252\r\nTW_RELEASE V3R5 0\r\nUPDATE LEVEL 3\r\nEND 3\r\nLEVEL 4\r\n\tNAME 'Senior'\r\nEND 4\r\n"
         "PERSON 'Ann'\r\n\tDESCRIPTION 'Lead'\r\n\tFIRST_NAME 'Ann'\r\n\tPASSWORD ''\r\n\tIS_NOT_ABSENT\r\n"
         "\tDO NOT RESET_ABSENT\r\n\tAUTHORIZED_FOR  STAFF\r\n\tAUTHORIZED_FOR  PROCESS_CATEGORY ALL AS_ADMINISTRATOR\r\n"
         "\tGROUP 'Grp'\r\n\tSYSTEM 'Sys'\r\nEND 'Ann'\r\n"
         "PERSON 'Bob'\r\n\tLEVEL 3\r\n\tPASSWORD %616263\r\n\tPHONE \"555\"\r\n\tAUTHORIZED_FOR  WORKLIST_OF ALL\r\nEND 'Bob'\r\n"
         "UPDATE PERSON 'Bob'\r\n\tSUBSTITUTE 'Ann'\r\n\tAUTHORIZED_FOR  PROCESS_CATEGORY 'Claims' AS_ADMINISTRATOR\r\n"
         "\t\tAUTHORIZED_FOR  WORKLIST_OF 'Ann'\r\nEND 'Bob'\r\n"
         "ROLE 'A'\r\n\tCOORDINATOR 'Ann'\r\n\tRELATED_PERSON 'Bob'\r\n\t\t 'Ann'\r\nEND 'A'\r\n"
         "ORGANIZATION 'Sales'\r\n\tMANAGER 'Ann'\r\n\tRELATED_PERSON 'Bob'\r\nEND 'Sales'\r\n"
         "UPDATE ORGANIZATION 'Sales'\r\n\tPARENT_ORGANIZATION 'Head'\r\nEND 'Sales'\r\n"
         "PROCESS_CATEGORY 'Orders'\r\nEND 'Orders'\r\n"
         "QUEUE_MANAGER 'QM1'\r\n\tDESCRIPTION 'First'\r\n\tSYSTEM DRENNOR\r\n\tQUEUE_MANAGER_NAME 'QM.ONE'\r\n"
         "\tRELATED_SYSTEM 'Sys'\r\nEND 'QM1'\r\n"},
        {"topology",
         "CODEPAGE 1252\r\nTW_RELEASE V3R5 0\r\nUPDATE DOMAIN 'Dom'\r\nMAXIMUM_MESSAGE_SIZE 5 KB\r\n"
         "SERVER TYPE CLEANUP_SERVER\r\n  START_MODE DEFERRED\r\n  CLEANUP_TIME 1 DAYS \r\n"
         "  START_TIME EVERY WEEK ON MONDAY AT 2:30\r\n  STOP_TIME EVERY DAY AT 4:0\r\n"
         "PROGRAM_EXECUTION_AGENT\r\n  DLL_LOAD_MODE LIMITED\r\n  MAXIMUM_DLLS_LOADED 3\r\n"
         "PROCESS\r\n  CONDENSED AUDIT_TO_DB\r\n  FILTER AUDIT_TO_DRENN\r\n  KEEP_PROCESSES FOREVER\r\n"
         "   STAFF  NOTIFICATION  AUTONOMY \r\nOPERATION\r\n  OPERATION_MODE OPTIMISTIC\r\n"
         "  MAXIMUM_QUERY_MESSAGE_SIZE 64B \r\n  MESSAGE_RETRY_LIMIT 2\r\nSESSION\r\n  UNIFIED_LOGON\r\nEND 'Dom'\r\n"
         "UPDATE GROUP 'Grp'\r\nRELATED_DOMAIN 'Dom'\r\nAUDIT_QUEUE_MANAGER_NAME 'AQM'\r\nAUDIT_QUEUE_NAME 'AQ'\r\n"
         "ACTIVITY\r\n  AUDIT_FILTER_DRENN \"21001\"\r\n  SUBSTITUTION\r\nEND 'Grp'\r\n"
         "UPDATE SYSTEM 'Sys'\r\n  RELATED_GROUP 'Grp'\r\n  PRIMARY_SYSTEM\r\n  VERSION 3\r\n  RELEASE 5\r\n  LEVEL 0\r\n"
         "SERVER TYPE PROGRAM_EXECUTION_SERVER\r\n  EXTERNAL_CONTROL PELD \r\n  EXTERNAL_CONTROL_CONTEXT 'c'\r\n"
         "  IMPLEMENTATION_SUPPORT EXE \r\n  PLATFORM QUENIX\r\nPROGRAM\r\n  TRUSTED\r\nIMPORT\r\n  DO NOT OVERWRITE\r\n"
         "END 'Sys'\r\n"
         "SERVER 'U'\r\n  RELATED_GROUP 'G2'\r\n  RELATED_SYSTEM 'S2'\r\n  TYPE USER_DEFINED_PROGRAM_EXECUTION_SERVER\r\n"
         "    DRENNSYSTEM DRENNOR\r\n    PHYSICAL_QUEUE_NAME \"PQ\"\r\n  VERSION 3\r\n  RELEASE 4\r\n  LEVEL 0\r\n"
         "    MESSAGE_FORMAT XML \r\nEND 'U'\r\n"},
        {"agent",
         "CODEPAGE 1252\r\nTW_RELEASE V3R5 0\r\nGROUP 'Grp'\r\nEND 'Grp'\r\nPERSON 'Ann'\r\nEND 'Ann'\r\n"
         "PROGRAM_EXECUTION_AGENT 'Agt'\r\n  RELATED_PERSON 'Ann'\r\n  DESCRIPTION 'Runs'\r\n  RELATED_GROUP 'Grp'\r\n"
         "  RELATED_SYSTEM 'Sys'\r\n  DLL_LOAD_MODE LIMITED\r\n  MAXIMUM_DLLS_LOADED 8\r\n  MAXIMUM_TASKS_STARTED 5\r\n"
         "END 'Agt'\r\nUPDATE PROGRAM_EXECUTION_AGENT A2\r\n  RELATED_PERSON 'Nobody'\r\nEND A2\r\n"},
        {"time_clauses",
         "PROCESS 'T' ('S','S')\r\n\tKEEP_PROCESSES 2 YEARS 3 HOURS \r\n\tKEEP_WORKITEMS FOREVER\r\n"
         "\tNOTIFICATION AFTER 1 MONTHS 10000000 SECONDS\r\n"
         "PROGRAM_ACTIVITY 'A'('S','S')\r\n\tNOTIFICATION TO MANAGER AFTER 1 DAYS 12 HOURS\r\n"
         "\tSECOND_NOTIFICATION AFTER 90 MINUTES\r\n\tEXPIRATION AFTER 2 WEEKS 1 MONTHS\r\n"
         "\tDURATION 3 HOURS THEN\r\n\tNOTIFY MANAGER  DURATION_FOR_DECISION 2 DAYS\r\n\tEND 'A'\r\n"
         "END 'T'\r\n"},
    };
}

std::vector<std::pair<std::string, std::string>> KvlExportedOrganisations() {
    std::vector<std::pair<std::string, std::string>> files;
    // Looks at this one folder without going into subfolders, and throws if the folder cannot be
    // opened.
    for (const auto& entry : std::filesystem::directory_iterator(PROCYRA_KVL_SEED_DIR)) {
        // The comparison includes the dot and is case-sensitive, so "a.KVL" is passed over.
        if (entry.path().extension() != ".kvl") continue;
        // Binary mode keeps CR LF pairs as they are on Windows, so the parser gets the file's
        // exact bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        // The empty braces make the end-of-stream iterator, so the whole file is read, zero bytes
        // included. The stem becomes the sample's name: "a.b.kvl" gives "a.b".
        files.push_back({entry.path().stem().string(), std::string(std::istreambuf_iterator<char>(in), {})});
    }
    // The directory iterator promises no order. Pairs compare by name first, so sorting gives the
    // same sequence on each run over the same files.
    std::sort(files.begin(), files.end());
    return files;
}
