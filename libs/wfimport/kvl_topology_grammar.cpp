// The productions of the topology sections and of server definitions (an "UPDATE" prefix puts
// production 24 before the section in its definition item, as for staff):
//   29  : DOMAIN 324 (328: name 329, block 332), GROUP 325 (340: name 341, block 344), SYSTEM 326
//         (356: name 357, block 360); a block holds its clause list (334, 348, 364) and its settings
//         list (336, 346, 362)
//         domain clauses 337 DESCRIPTION, 338 DOCUMENTATION, 339 MAXIMUM_MESSAGE_SIZE size;
//         group clauses 349, 350, 351 RELATED_DOMAIN, 353 AUDIT_QUEUE_MANAGER_NAME, 354 AUDIT_QUEUE_NAME,
//         355 AUDIT_TOPIC_STRUCTURE; system clauses 365, 366, 367 RELATED_GROUP, 368 RELATED_NODE,
//         369 QUEUE_MANAGER, 370 SYSTEM_IDENTIFIER n, 371 PRIMARY_SYSTEM, 372 NOT PRIMARY_SYSTEM,
//         373 VERSION n, 374 RELEASE n, 375 LEVEL n
//         PROGRAM_EXECUTION_AGENT 327 (376: name 377, block 380 with its clause list 382 and no settings
//         list): 383 RELATED_PERSON, 384 DESCRIPTION, 385 DOCUMENTATION, 386 RELATED_GROUP,
//         387 RELATED_SYSTEM, 388 holding one agent-default clause (495 .. 499, as in the block 392)
//   settings blocks: 389 OPERATION (398), 390 SESSION (486), 391 SERVER TYPE x (415 execution 420,
//         416 clean-up 441, 417 program execution 450, 418 scheduling 430), 392 PROGRAM_EXECUTION_AGENT
//         (494), 393 PROCESS (501), 394 ACTIVITY (531), 395 PROGRAM (553), 396 IMPORT (1 clause)
//   sizes: 938 a bare number, 939 B, 940 KB, 941 MB, 942 UNLIMITED; time values as in processes;
//         time events 955: EVERY DAY (956) / EVERY WEEK (957) ON weekday (960 MONDAY .. 966 SUNDAY),
//         AT hour (970) ":" minute (971)
//   27  : [UPDATE] SERVER name(197) clauses(200 (202)) END name: 203 RELATED_GROUP, 204 RELATED_SYSTEM,
//         205 DESCRIPTION, 206 DOCUMENTATION, TYPE 207 CLEANUP_SERVER, 208 EXECUTION_SERVER,
//         209 SCHEDULING_SERVER, 210 PROGRAM_EXECUTION_SERVER (its settings 450 follow),
//         211 USER_DEFINED_PROGRAM_EXECUTION_SERVER (its settings 213 follow: 214 DRENNSYSTEM word,
//         215 / 216 MESSAGE_FORMAT XML / JMS_XML, 217 PHYSICAL_QUEUE_NAME, 218 QUEUE_MANAGER_NAME,
//         219 VERSION, 220 RELEASE, 221 LEVEL)
#include "libs/wfimport/kvl_grammar.h"

#include <algorithm>
#include <iterator>

namespace {

// Selects what TableClause reads once the words of a clause are consumed. Time differs from the
// rest: TimeClause receives the clause's production and builds the whole node, while the other
// kinds add a child that TableClause reduces itself.
enum class Arg { None, Text, Number, Time, Event, Size, Support, Platform };

// A clause: up to three words, the clause's production, what follows the words, and the production
// of a child node that the words select (0 for none).
struct ClauseForm {
    // Unused places are null, and TableClause counts the words up to the first null, so a row must
    // fill its words from the left.
    const char* words[3];
    int32_t production;
    Arg arg;
    int32_t child;
};

// The OPERATION_MODE rows share production 400 and are told apart only by the child node:
// OPERATION_MODE ROBUST becomes 400 holding 403.
constexpr ClauseForm kOperation[] = {
    {{"SYSTEM_QUALIFIER"}, 399, Arg::Text, 0},
    {{"OPERATION_MODE", "OPTIMISTIC"}, 400, Arg::None, 401},
    {{"OPERATION_MODE", "PERSISTENT"}, 400, Arg::None, 402},
    {{"OPERATION_MODE", "ROBUST"}, 400, Arg::None, 403},
    {{"MAXIMUM_QUERY_MESSAGE_SIZE"}, 404, Arg::Size, 0},
    {{"CLIENT_MESSAGE_EXPIRATION_TIME"}, 405, Arg::Time, 0},
    {{"MESSAGE_LAYER_REFRESH_INTERVAL"}, 406, Arg::Time, 0},
    {{"MESSAGE_RETAIN_PERIOD"}, 407, Arg::Time, 0},
    {{"ERROR_RETAIN_PERIOD"}, 408, Arg::Time, 0},
    {{"EXTERNAL_RESTART", "PELD"}, 409, Arg::None, 0},
    {{"EXTERNAL_RESTART", "NO"}, 411, Arg::None, 0},
    {{"EXTERNAL_RESTART_CONTEXT"}, 410, Arg::Text, 0},
    {{"CHECK_INTERVAL_OTHER_SYSTEMS"}, 412, Arg::Time, 0},
    {{"RESPONSE_WAIT_TIME"}, 413, Arg::Time, 0},
    {{"MESSAGE_RETRY_LIMIT"}, 414, Arg::Number, 0},
};
constexpr ClauseForm kSession[] = {
    {{"SESSION_EXPIRATION_TIME"}, 487, Arg::Time, 0},
    {{"SESSION_EXPIRATION_CHECK_INTERVAL"}, 488, Arg::Time, 0},
    {{"UNIFIED_LOGON"}, 489, Arg::None, 0},
    {{"NO", "UNIFIED_LOGON"}, 490, Arg::None, 0},
    {{"MAXIMUM_INVALID_LOGONS"}, 491, Arg::Number, 0},
};
// CHECK_INTERVAL also stands in the clean-up, scheduling and program execution tables, each time
// with another production (424, 448, 439, 453). The table searched therefore decides the meaning
// of the clause, and rows cannot be moved between tables unchanged.
constexpr ClauseForm kExecution[] = {
    {{"IMMEDIATE_CLEANUP"}, 421, Arg::None, 0},
    {{"NO", "IMMEDIATE_CLEANUP"}, 422, Arg::None, 0},
    {{"NAVIGATION_TRANSACTION_THRESHOLD"}, 423, Arg::Number, 0},
    {{"CHECK_INTERVAL"}, 424, Arg::Time, 0},
    {{"NUMBER_OF_INSTANCES"}, 425, Arg::Number, 0},
    {{"EXTERNAL_CONTROL", "NO"}, 426, Arg::None, 0},
    {{"EXTERNAL_CONTROL", "PELD"}, 427, Arg::None, 0},
    {{"EXTERNAL_CONTROL_CONTEXT"}, 428, Arg::Text, 0},
};
constexpr ClauseForm kCleanUp[] = {
    {{"CLEANUP_TIME"}, 442, Arg::Time, 0},
    {{"CLEANUP_DELAY_TIME"}, 443, Arg::Time, 0},
    {{"START_MODE", "IMMEDIATE"}, 444, Arg::None, 0},
    {{"START_MODE", "DEFERRED"}, 445, Arg::None, 0},
    {{"START_TIME"}, 446, Arg::Event, 0},
    {{"STOP_TIME"}, 447, Arg::Event, 0},
    {{"CHECK_INTERVAL"}, 448, Arg::Time, 0},
};
constexpr ClauseForm kScheduling[] = {
    {{"NOTIFICATION_CHECK_INTERVAL"}, 431, Arg::Time, 0},
    {{"DELETE_NOTIFICATION_ITEMS_THRESHOLD"}, 433, Arg::Number, 0},
    {{"CREATE_NOTIFICATION_ITEMS_THRESHOLD"}, 434, Arg::Number, 0},
    {{"START_MODE", "IMMEDIATE"}, 435, Arg::None, 0},
    {{"START_MODE", "DEFERRED"}, 436, Arg::None, 0},
    {{"START_TIME"}, 437, Arg::Event, 0},
    {{"STOP_TIME"}, 438, Arg::Event, 0},
    {{"CHECK_INTERVAL"}, 439, Arg::Time, 0},
};
// Searched from two places: the SERVER TYPE settings block and ServerDefinition for type 210. Both
// put the clauses under a 450 list, so a row added here is accepted in both.
constexpr ClauseForm kProgramExecution[] = {
    {{"CHECK_INTERVAL"}, 453, Arg::Time, 0},
    {{"EXTERNAL_CONTROL", "NO"}, 454, Arg::None, 0},
    {{"EXTERNAL_CONTROL", "PELD"}, 455, Arg::None, 0},
    {{"EXTERNAL_CONTROL_CONTEXT"}, 456, Arg::Text, 0},
    {{"MAXIMUM_TASKS_STARTED"}, 461, Arg::Number, 0},
    {{"NUMBER_OF_INSTANCES"}, 462, Arg::Number, 0},
    {{"IMPLEMENTATION_SUPPORT"}, 463, Arg::Support, 0},
    {{"PLATFORM"}, 469, Arg::Platform, 0},
    {{"SUPPORT_MODE", "NORMAL"}, 476, Arg::None, 0},
    {{"SUPPORT_MODE", "SAFE"}, 477, Arg::None, 0},
    {{"USER_SUPPORT", "AGENT"}, 481, Arg::None, 0},
    {{"USER_SUPPORT", "PROGRAM"}, 482, Arg::None, 0},
};
// Serves the settings block PROGRAM_EXECUTION_AGENT and also the agent definition, which wraps
// each of these clauses in its own 388 node.
constexpr ClauseForm kAgent[] = {
    {{"DLL_LOAD_MODE", "NO"}, 495, Arg::None, 0},
    {{"DLL_LOAD_MODE", "LIMITED"}, 496, Arg::None, 0},
    {{"DLL_LOAD_MODE", "UNLIMITED"}, 497, Arg::None, 0},
    {{"MAXIMUM_DLLS_LOADED"}, 498, Arg::Number, 0},
    {{"MAXIMUM_TASKS_STARTED"}, 499, Arg::Number, 0},
};
// Only full and no autonomy are rows here. Partial autonomy names a varying number of parts before
// the word AUTONOMY, which a fixed row cannot spell, so SettingsBlockItem reads it and reduces it
// to the same production 520.
constexpr ClauseForm kProcess[] = {
    {{"FULL", "AUDIT"}, 502, Arg::None, 0},          {{"FULL", "AUDIT_TO_DB"}, 506, Arg::None, 0},
    {{"NO", "AUDIT"}, 503, Arg::None, 0},            {{"NO", "AUDIT_TO_DB"}, 507, Arg::None, 0},
    {{"CONDENSED", "AUDIT"}, 504, Arg::None, 0},     {{"CONDENSED", "AUDIT_TO_DB"}, 508, Arg::None, 0},
    {{"FILTER", "AUDIT"}, 505, Arg::None, 0},        {{"FILTER", "AUDIT_TO_DB"}, 509, Arg::None, 0},
    {{"FULL", "AUDIT_TO_DRENN"}, 510, Arg::None, 0}, {{"NO", "AUDIT_TO_DRENN"}, 511, Arg::None, 0},
    {{"CONDENSED", "AUDIT_TO_DRENN"}, 512, Arg::None, 0}, {{"FILTER", "AUDIT_TO_DRENN"}, 513, Arg::None, 0},
    {{"NOTIFICATION_MODE", "RUN"}, 514, Arg::None, 0},    {{"NOTIFICATION_MODE", "HOLD"}, 515, Arg::None, 0},
    {{"REFRESH_POLICY", "PULL"}, 516, Arg::None, 0},      {{"REFRESH_POLICY", "PUSH"}, 517, Arg::None, 0},
    {{"KEEP_WORKITEMS"}, 518, Arg::Time, 0},               {{"KEEP_PROCESSES"}, 519, Arg::Time, 0},
    {{"FULL", "AUTONOMY"}, 520, Arg::None, 521},           {{"NO", "AUTONOMY"}, 520, Arg::None, 522},
};
// The DO NOT rows use all three word places. A longer phrase would need a wider words array and a
// higher limit in TableClause.
constexpr ClauseForm kActivity[] = {
    {{"CHECKOUT_POSSIBLE"}, 532, Arg::None, 0},
    {{"NO", "CHECKOUT_POSSIBLE"}, 533, Arg::None, 0},
    {{"INCLUDE_PROCESS_ASSIGNMENT"}, 534, Arg::None, 0},
    {{"DO", "NOT", "INCLUDE_PROCESS_ASSIGNMENT"}, 535, Arg::None, 0},
    {{"PREFER_LOCAL_USERS"}, 536, Arg::None, 0},
    {{"DO", "NOT", "PREFER_LOCAL_USERS"}, 537, Arg::None, 0},
    {{"PREFER_NON_ABSENT_USERS"}, 538, Arg::None, 0},
    {{"DO", "NOT", "PREFER_NON_ABSENT_USERS"}, 539, Arg::None, 0},
    {{"SUBSTITUTION"}, 542, Arg::None, 0},
    {{"NO", "SUBSTITUTION"}, 543, Arg::None, 0},
    {{"NOTIFICATION_SUBSTITUTION"}, 544, Arg::None, 0},
    {{"NO", "NOTIFICATION_SUBSTITUTION"}, 545, Arg::None, 0},
    {{"DUPLICATE_NOTIFICATION"}, 546, Arg::None, 0},
    {{"NO", "DUPLICATE_NOTIFICATION"}, 547, Arg::None, 0},
    {{"AUDIT_FILTER_DB"}, 550, Arg::Text, 0},
    {{"AUDIT_FILTER_DRENN"}, 551, Arg::Text, 0},
};
constexpr ClauseForm kProgram[] = {
    {{"FENCED_MODE"}, 554, Arg::None, 0},
    {{"NO", "FENCED_MODE"}, 555, Arg::None, 0},
    {{"KEEP_LOADED"}, 556, Arg::None, 0},
    {{"DO", "NOT", "KEEP_LOADED"}, 557, Arg::None, 0},
    {{"INPUT_CONTAINER_ACCESS"}, 558, Arg::None, 0},
    {{"NO", "INPUT_CONTAINER_ACCESS"}, 559, Arg::None, 0},
    {{"OUTPUT_CONTAINER_ACCESS"}, 560, Arg::None, 0},
    {{"NO", "OUTPUT_CONTAINER_ACCESS"}, 561, Arg::None, 0},
    {{"DLL_V2_COMPATIBILITY"}, 562, Arg::None, 0},
    {{"NO", "DLL_V2_COMPATIBILITY"}, 563, Arg::None, 0},
    {{"TRUSTED"}, 564, Arg::None, 0},
    {{"NOT", "TRUSTED"}, 565, Arg::None, 0},
    {{"EXECUTION_MODE", "NORMAL"}, 566, Arg::None, 0},
    {{"EXECUTION_MODE", "SAFE"}, 567, Arg::None, 0},
    {{"EXECUTION_USER", "AGENT"}, 568, Arg::None, 0},
    {{"EXECUTION_USER", "STARTER"}, 569, Arg::None, 0},
};
constexpr ClauseForm kImport[] = {
    {{"OVERWRITE"}, 570, Arg::None, 0},
    {{"DO", "NOT", "OVERWRITE"}, 571, Arg::None, 0},
};
// Shares no first word with the clauses of ServerDefinition, so the settings of a user-defined
// server end by themselves at the next RELATED_GROUP, DESCRIPTION or TYPE.
constexpr ClauseForm kUserDefinedServer[] = {
    {{"DRENNSYSTEM"}, 214, Arg::Text, 0},
    {{"MESSAGE_FORMAT", "XML"}, 215, Arg::None, 0},
    {{"MESSAGE_FORMAT", "JMS_XML"}, 216, Arg::None, 0},
    {{"PHYSICAL_QUEUE_NAME"}, 217, Arg::Text, 0},
    {{"QUEUE_MANAGER_NAME"}, 218, Arg::Text, 0},
    {{"VERSION"}, 219, Arg::Number, 0},
    {{"RELEASE"}, 220, Arg::Number, 0},
    {{"LEVEL"}, 221, Arg::Number, 0},
};
constexpr ClauseForm kDomainClauses[] = {
    {{"DESCRIPTION"}, 337, Arg::Text, 0},
    {{"DOCUMENTATION"}, 338, Arg::Text, 0},
    {{"MAXIMUM_MESSAGE_SIZE"}, 339, Arg::Size, 0},
};
constexpr ClauseForm kGroupClauses[] = {
    {{"DESCRIPTION"}, 349, Arg::Text, 0},
    {{"DOCUMENTATION"}, 350, Arg::Text, 0},
    {{"RELATED_DOMAIN"}, 351, Arg::Text, 0},
    {{"AUDIT_QUEUE_MANAGER_NAME"}, 353, Arg::Text, 0},
    {{"AUDIT_QUEUE_NAME"}, 354, Arg::Text, 0},
    {{"AUDIT_TOPIC_STRUCTURE"}, 355, Arg::Text, 0},
};
constexpr ClauseForm kSystemClauses[] = {
    {{"DESCRIPTION"}, 365, Arg::Text, 0},
    {{"DOCUMENTATION"}, 366, Arg::Text, 0},
    {{"RELATED_GROUP"}, 367, Arg::Text, 0},
    {{"RELATED_NODE"}, 368, Arg::Text, 0},
    {{"QUEUE_MANAGER"}, 369, Arg::Text, 0},
    {{"SYSTEM_IDENTIFIER"}, 370, Arg::Number, 0},
    {{"PRIMARY_SYSTEM"}, 371, Arg::None, 0},
    {{"NOT", "PRIMARY_SYSTEM"}, 372, Arg::None, 0},
    {{"VERSION"}, 373, Arg::Number, 0},
    {{"RELEASE"}, 374, Arg::Number, 0},
    {{"LEVEL"}, 375, Arg::Number, 0},
};

// These productions go straight into the agent's clause list. When none of these rows fits,
// TopologyDefinition tries kAgent next, so the two tables should not spell the same clause.
constexpr ClauseForm kAgentClauses[] = {
    {{"RELATED_PERSON"}, 383, Arg::Text, 0},
    {{"DESCRIPTION"}, 384, Arg::Text, 0},
    {{"DOCUMENTATION"}, 385, Arg::Text, 0},
    {{"RELATED_GROUP"}, 386, Arg::Text, 0},
    {{"RELATED_SYSTEM"}, 387, Arg::Text, 0},
};

// A half-open range over one of the clause arrays. It lets arrays of different lengths sit in the
// same block table; it owns nothing and relies on the arrays having static storage.
struct ClauseTable {
    const ClauseForm* begin;
    const ClauseForm* end;
};
// The length comes from the array type, so a row added to a table is searched without a count to
// update.
template <size_t N>
constexpr ClauseTable Table(const ClauseForm (&forms)[N]) {
    return {forms, forms + N};
}

struct SettingsBlock {
    const char* keyword;
    int32_t production;
    // 0 means the block has no list node and its clauses hang directly below the block's
    // production, as for IMPORT.
    int32_t list;
    ClauseTable clauses;
};
const SettingsBlock kBlocks[] = {
    {"OPERATION", 389, 398, Table(kOperation)},
    {"SESSION", 390, 486, Table(kSession)},
    {"PROGRAM_EXECUTION_AGENT", 392, 494, Table(kAgent)},
    {"PROCESS", 393, 501, Table(kProcess)},
    {"ACTIVITY", 394, 531, Table(kActivity)},
    {"PROGRAM", 395, 553, Table(kProgram)},
    {"IMPORT", 396, 0, Table(kImport)},
};
// Kept apart from SettingsBlock because such a block opens with three words, SERVER TYPE and the
// type, and its node is wrapped once more in 391.
struct ServerBlock {
    const char* type;
    int32_t production;
    int32_t list;
    ClauseTable clauses;
};
const ServerBlock kServerBlocks[] = {
    {"EXECUTION_SERVER", 415, 420, Table(kExecution)},
    {"CLEANUP_SERVER", 416, 441, Table(kCleanUp)},
    {"PROGRAM_EXECUTION_SERVER", 417, 450, Table(kProgramExecution)},
    {"SCHEDULING_SERVER", 418, 430, Table(kScheduling)},
};

// WordOf answers 0 for no match, so 0 cannot serve as a production in these tables.
struct WordProduction {
    const char* word;
    int32_t production;
};
constexpr WordProduction kSupportWords[] = {{"DLL", 466}, {"EXE", 467}, {"EXTERNAL", 468}};
constexpr WordProduction kServerPlatforms[] = {{"QUENIX", 470}, {"HPUX", 471}, {"ORVIOS", 472},
                                         {"MAINVAULT", 473}, {"WIN95", 474}, {"WINNT", 475}};
constexpr WordProduction kWeekDays[] = {{"MONDAY", 960},   {"TUESDAY", 961}, {"WEDNESDAY", 962}, {"THURSDAY", 963},
                                        {"FRIDAY", 964},   {"SATURDAY", 965}, {"SUNDAY", 966}};
constexpr WordProduction kSizeUnits[] = {{"B", 939}, {"KB", 940}, {"MB", 941}};
constexpr WordProduction kAutonomyParts[] = {{"STAFF", 526}, {"NOTIFICATION", 527}, {"ADMINISTRATION", 528},
                                             {"CONTROL", 529}};
// The same type words appear in kServerBlocks with other productions: EXECUTION_SERVER is 208 in a
// server definition but 415 as a settings block inside a domain, group or system.
constexpr WordProduction kServerTypes[] = {{"CLEANUP_SERVER", 207},
                                           {"EXECUTION_SERVER", 208},
                                           {"SCHEDULING_SERVER", 209},
                                           {"PROGRAM_EXECUTION_SERVER", 210},
                                           {"USER_DEFINED_PROGRAM_EXECUTION_SERVER", 211}};

// The kind is tested before the text, so a quoted "MONDAY" is not taken for the keyword. The token
// is only looked at; the caller shifts it after a nonzero answer.
template <size_t N>
int32_t WordOf(const KvlToken& token, const WordProduction (&words)[N]) {
    if (token.kind != KvlTokenKind::Identifier) return 0;
    for (const WordProduction& w : words)
        if (token.text == w.word) return w.production;
    return 0;
}

}  // namespace

bool KvlGrammar::AtTopologyDefinition(const KvlToken& token) {
    // Has to agree with the kinds of TopologyDefinition plus SERVER: a word listed only here would
    // be announced as a topology definition and then end in a syntax error.
    static const char* const kWords[] = {"DOMAIN", "GROUP", "SYSTEM", "SERVER", "PROGRAM_EXECUTION_AGENT"};
    return token.kind == KvlTokenKind::Identifier &&
           std::any_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return token.text == w; });
}

// The clause of the table that the next tokens spell, read with what follows it; 0 when none does.
int32_t KvlGrammar::TableClause(const void* tableBegin, const void* tableEnd) {
    // The pointers come as void because ClauseForm is local to this source file and the class
    // declaration cannot name it. Both must point into, or just past, the same ClauseForm array.
    const auto* begin = static_cast<const ClauseForm*>(tableBegin);
    const auto* end = static_cast<const ClauseForm*>(tableEnd);
    const ClauseForm* found = nullptr;
    int32_t length = 0;
    for (const ClauseForm* f = begin; f != end; ++f) {
        int32_t n = 0;
        while (n < 3 && f->words[n]) ++n;
        bool match = true;
        for (int32_t i = 0; i < n && match; ++i) {
            // The words are compared by lookahead and nothing is shifted until a row is chosen. An
            // answer of 0 thus leaves the input where it was, and the caller can try another table
            // on the same tokens.
            const KvlToken t = i == 0 ? current_ : Peek(i);
            match = t.kind == KvlTokenKind::Identifier && t.text == f->words[i];
        }
        // The longest matching row wins, and among equal lengths the first one. A row that is the
        // beginning of a longer row can therefore stand anywhere in the table without hiding it.
        // For DO NOT KEEP_LOADED only the three-word row 557 matches, since the row KEEP_LOADED
        // fails on its first word.
        if (match && n > length) found = f, length = n;
    }
    if (!found) return 0;
    for (int32_t i = 0; i < length; ++i) Shift();
    std::vector<int32_t> children;
    if (found->child != 0) children.push_back(Reduce(found->child, {}));
    switch (found->arg) {
    case Arg::None: break;
    case Arg::Text: children.push_back(Name()); break;
    case Arg::Number: children.push_back(Number()); break;
    // Returns at once because TimeClause already yields the clause node; reducing it below again
    // would nest the production in itself. The children gathered so far are dropped, so a Time row
    // must have child 0.
    case Arg::Time: return TimeClause(found->production);
    case Arg::Event: children.push_back(TimeEvent()); break;
    case Arg::Size:
        // UNLIMITED stands without a number. Otherwise 512 KB becomes 940 over the number and a
        // plain 512 becomes 938. A following word is shifted only when it is a size unit, so the
        // first word of the next clause stays in place.
        if (At("UNLIMITED")) {
            Shift();
            children.push_back(Reduce(942, {}));
        } else {
            const int32_t number = Number();
            int32_t unit = WordOf(current_, kSizeUnits);
            if (unit != 0) Shift();
            else unit = 938;
            children.push_back(Reduce(unit, {number}));
        }
        break;
    case Arg::Support: {
        // One or more words in any order, kept as written: IMPLEMENTATION_SUPPORT DLL EXE becomes
        // 463 over 464 with the children 466 and 467. The list ends at the first other token, and
        // an empty list is a syntax error.
        std::vector<int32_t> words;
        while (const int32_t w = WordOf(current_, kSupportWords)) {
            Shift();
            words.push_back(Reduce(w, {}));
        }
        if (words.empty()) SyntaxError();
        children.push_back(Reduce(464, words));
        break;
    }
    case Arg::Platform: {
        // Exactly one platform word is read here; a second one would be left for the caller and
        // match no clause.
        const int32_t p = WordOf(current_, kServerPlatforms);
        if (p == 0) SyntaxError();
        Shift();
        children.push_back(Reduce(p, {}));
        break;
    }
    }
    return Reduce(found->production, children);
}

// Builds 955 with the rhythm first and the time last. EVERY WEEK ON FRIDAY AT 18:30 gives the
// children 957, 964, 970 and 971, while EVERY DAY AT 18:30 gives 956, 970 and 971. The hour is
// thus not at a fixed position, and a reader of the tree has to go by production.
int32_t KvlGrammar::TimeEvent() {
    Expect("EVERY");
    std::vector<int32_t> parts;
    if (At("DAY")) {
        Shift();
        parts.push_back(Reduce(956, {}));
    } else {
        Expect("WEEK");
        parts.push_back(Reduce(957, {}));
        Expect("ON");
        const int32_t day = WordOf(current_, kWeekDays);
        if (day == 0) SyntaxError();
        Shift();
        parts.push_back(Reduce(day, {}));
    }
    Expect("AT");
    parts.push_back(Reduce(970, {Number()}));
    ExpectPunctuation(':');
    parts.push_back(Reduce(971, {Number()}));
    return Reduce(955, parts);
}

// One settings block after its keyword line, its clauses up to the next block or END; 0 when the
// next tokens open no block.
int32_t KvlGrammar::SettingsBlockItem() {
    // Both words are needed to open a server block. SERVER followed by anything else matches no
    // block below and is answered with 0.
    if (At("SERVER") && Peek(1).text == "TYPE") {
        const KvlToken type = Peek(2);
        for (const ServerBlock& b : kServerBlocks) {
            if (type.text != b.type) continue;
            Shift(), Shift(), Shift();
            std::vector<int32_t> clauses;
            while (const int32_t c = TableClause(b.clauses.begin, b.clauses.end)) clauses.push_back(c);
            return Reduce(391, {Reduce(b.production, {Reduce(b.list, clauses)})});
        }
        // After SERVER TYPE there is no other reading left, so an unknown type is reported here
        // instead of being answered with 0.
        SyntaxError();
    }
    for (const SettingsBlock& b : kBlocks) {
        if (!At(b.keyword)) continue;
        Shift();
        std::vector<int32_t> clauses;
        for (;;) {
            // The table is tried first, and only a PROCESS block (393) may go on with autonomy
            // parts. The first token that fits neither ends the block and stays unread for the
            // caller, which sees the next block, a clause or END.
            if (const int32_t c = TableClause(b.clauses.begin, b.clauses.end)) {
                clauses.push_back(c);
            } else if (b.production == 393 && WordOf(current_, kAutonomyParts) != 0) {
                // STAFF NOTIFICATION AUTONOMY becomes 520 over 523 over 525 with the children 526
                // and 527. The test above guarantees at least one part, and the closing word
                // AUTONOMY is required.
                std::vector<int32_t> parts;
                while (const int32_t p = WordOf(current_, kAutonomyParts)) {
                    Shift();
                    parts.push_back(Reduce(p, {}));
                }
                Expect("AUTONOMY");
                clauses.push_back(Reduce(520, {Reduce(523, {Reduce(525, parts)})}));
            } else {
                break;
            }
        }
        if (b.list == 0) return Reduce(b.production, clauses);
        return Reduce(b.production, {Reduce(b.list, clauses)});
    }
    // No token has been consumed on this path, so the caller can still report the error at the
    // offending word.
    return 0;
}

int32_t KvlGrammar::TopologyDefinition() {
    // Only at the start of a definition does SERVER mean a server definition; inside a domain,
    // group or system it opens a settings block.
    if (At("SERVER")) return ServerDefinition();
    struct Kind {
        const char* keyword;
        // A settingsList of 0 marks the agent kind. It switches on the comment-line form, admits
        // the agent defaults among the clauses and leaves out the second list of the block, so
        // another kind with 0 would inherit all three.
        int32_t node, body, name, block, clauseList, settingsList;
        ClauseTable clauses;
    };
    // The clause list comes before the settings list in each row, although the numbers of GROUP
    // (348, 346) and SYSTEM (364, 362) run the other way.
    static const Kind kKinds[] = {
        {"DOMAIN", 324, 328, 329, 332, 334, 336, Table(kDomainClauses)},
        {"GROUP", 325, 340, 341, 344, 348, 346, Table(kGroupClauses)},
        {"SYSTEM", 326, 356, 357, 360, 364, 362, Table(kSystemClauses)},
        {"PROGRAM_EXECUTION_AGENT", 327, 376, 377, 380, 382, 0, Table(kAgentClauses)},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (At(k.keyword)) kind = &k;
    // The code below uses kind without another test and so relies on SyntaxError not returning.
    if (!kind) SyntaxError();
    // An agent written as comment lines has its name, when it has one, on the keyword's line and
    // again on the END line; an older file gives neither.
    const bool comment = kind->settingsList == 0 && current_.inAgentComment;
    // The line is what separates a name from the next clause. Without it, an agent lacking a name
    // would take the DESCRIPTION keyword of the following line as its name.
    const auto nameOnLine = [this](int32_t line) {
        return current_.line == line && (current_.kind == KvlTokenKind::Identifier || current_.kind == KvlTokenKind::String);
    };
    // Must be taken before the shift, which moves current_ on to the next token, possibly on
    // another line.
    const int32_t keywordLine = current_.line;
    Shift();
    // A missing name still yields a name node, only without a child, so the body keeps its two
    // children, name and block.
    const int32_t name = comment && !nameOnLine(keywordLine) ? Reduce(kind->name, {}) : Reduce(kind->name, {Name()});
    std::vector<int32_t> clauses, settings;
    while (!At("END")) {
        // Clauses and settings blocks may alternate in the text. They are gathered in two lists,
        // each in its own order, and the order between the two is not kept.
        if (const int32_t c = TableClause(kind->clauses.begin, kind->clauses.end)) {
            clauses.push_back(c);
        } else if (kind->settingsList == 0) {
            // An agent gives its defaults among its clauses, without a settings block.
            const int32_t d = TableClause(std::begin(kAgent), std::end(kAgent));
            if (d == 0) SyntaxError();
            // Each default gets a 388 node of its own in the clause list: MAXIMUM_DLLS_LOADED 5
            // becomes 388 over 498 over the number.
            clauses.push_back(Reduce(388, {d}));
        } else if (const int32_t s = SettingsBlockItem()) {
            settings.push_back(s);
        } else {
            SyntaxError();
        }
    }
    if (comment) {
        // Taken while END is still the current token. The name on that line is then read only to
        // move past it; its node is not used, and a word on a later line is left for the next
        // definition.
        const int32_t endLine = current_.line;
        Expect("END");
        if (nameOnLine(endLine)) Name();
    } else {
        ExpectEnd();
    }
    // The clause list always comes first. A domain, group or system also gets its settings list
    // when it is empty, so the block then has two children; an agent block has one.
    std::vector<int32_t> body{Reduce(kind->clauseList, clauses)};
    if (kind->settingsList != 0) body.push_back(Reduce(kind->settingsList, settings));
    const int32_t block = Reduce(kind->block, body);
    // A domain ends up as 29 over 324 over 328, which holds the name 329 and the block 332.
    return Reduce(29, {Reduce(kind->node, {Reduce(kind->body, {name, block})})});
}

// Reads clauses and TYPE entries in any order up to END. The settings of a type have to follow its
// TYPE line directly, because the main loop knows only the four server clauses and TYPE: a
// CHECK_INTERVAL after a RELATED_GROUP is a syntax error.
int32_t KvlGrammar::ServerDefinition() {
    static const ClauseForm kServerClauses[] = {
        {{"RELATED_GROUP"}, 203, Arg::Text, 0},
        {{"RELATED_SYSTEM"}, 204, Arg::Text, 0},
        {{"DESCRIPTION"}, 205, Arg::Text, 0},
        {{"DOCUMENTATION"}, 206, Arg::Text, 0},
    };
    Expect("SERVER");
    const int32_t name = Reduce(197, {Name()});
    std::vector<int32_t> clauses;
    while (!At("END")) {
        if (const int32_t c = TableClause(std::begin(kServerClauses), std::end(kServerClauses))) {
            clauses.push_back(c);
            continue;
        }
        // Whatever is not one of the server clauses has to be TYPE, so an unknown word is reported
        // here.
        Expect("TYPE");
        const int32_t type = WordOf(current_, kServerTypes);
        if (type == 0) SyntaxError();
        Shift();
        std::vector<int32_t> settings;
        // The settings loops stop at the first token their table does not know, which the outer
        // loop then reads as a clause, TYPE or END. The list node 450 or 213 is made even when no
        // setting was given.
        if (type == 210) {
            while (const int32_t c = TableClause(std::begin(kProgramExecution), std::end(kProgramExecution))) settings.push_back(c);
            clauses.push_back(Reduce(type, {Reduce(450, settings)}));
        } else if (type == 211) {
            while (const int32_t c = TableClause(std::begin(kUserDefinedServer), std::end(kUserDefinedServer))) settings.push_back(c);
            clauses.push_back(Reduce(type, {Reduce(213, settings)}));
        } else {
            // The remaining types take no settings here, so a CHECK_INTERVAL after TYPE
            // EXECUTION_SERVER fails at the next round of the loop.
            clauses.push_back(Reduce(type, {}));
        }
    }
    ExpectEnd();
    // The name 197 and the node 200 are the children of 196. The clauses lie one level deeper, in
    // the list 202 inside 200.
    return Reduce(27, {Reduce(196, {name, Reduce(200, {Reduce(202, clauses)})})});
}
