// The productions of processes, blocks, activities, connectors, time clauses and the settings
// that processes and activities share with the topology. Lines that only place the drawing
// (WINDOW, LAYOUT and their continuation lines, SOURCE, SINK, VALID_FROM) are read past: the
// import lays every process out anew.
#include "libs/wfimport/kvl_grammar.h"

#include <cstring>
#include <string>

namespace {

struct KeywordProduction {
    const char* keyword;
    int32_t production;
};

// Each row maps a unit keyword to the production that wraps the count before it, so 3 DAYS becomes
// 951 over the number 3. The count is kept as written and not converted to a common unit.
constexpr KeywordProduction kTimeUnits[] = {
    {"WEEKS", 948}, {"MONTHS", 949}, {"YEARS", 950}, {"DAYS", 951}, {"HOURS", 952}, {"MINUTES", 953}, {"SECONDS", 954},
};

// On/off settings: the keyword alone sets (first), after NO or DO NOT clears (second).
struct OnOffSetting {
    const char* keyword;
    int32_t on;
    int32_t off;
};
// SUBSTITUTION reduces 542, while NO SUBSTITUTION and DO NOT SUBSTITUTION both reduce 543. A new
// row needs nothing else in SettingsClause, which walks the whole table.
constexpr OnOffSetting kOnOffSettings[] = {
    {"CHECKOUT_POSSIBLE", 532, 533},       {"INCLUDE_PROCESS_ASSIGNMENT", 534, 535}, {"PREFER_LOCAL_USERS", 536, 537},
    {"PREFER_NON_ABSENT_USERS", 538, 539}, {"SUBSTITUTION", 542, 543},               {"NOTIFICATION_SUBSTITUTION", 544, 545},
    {"DUPLICATE_NOTIFICATION", 546, 547},
};

// The order matters: SettingsClause adds the index to 526, so STAFF is 526, NOTIFICATION 527,
// ADMINISTRATION 528 and CONTROL 529. Reordering the words would change the meaning of the tree.
constexpr const char* kAutonomyWords[] = {"STAFF", "NOTIFICATION", "ADMINISTRATION", "CONTROL"};

// Accepts the four words and the closing AUTONOMY, so that SettingsClause can test two
// neighbouring tokens with it. The kind test keeps out a string token that happens to hold one of
// the words.
bool IsAutonomyWord(const KvlToken& t) {
    if (t.kind != KvlTokenKind::Identifier) return false;
    for (const char* w : kAutonomyWords)
        if (t.text == w) return true;
    return t.text == "AUTONOMY";
}

}  // namespace

// Looks ahead without consuming anything, by running a copy of the lexer from where it stands,
// just behind the current token. Peek(0) is the current token, Peek(1) the one after it. Each call
// scans again from there, so it suits short distances.
KvlToken KvlGrammar::Peek(int32_t ahead) const {
    KvlLexer copy = lexer_;
    KvlToken token = current_;
    for (int32_t i = 0; i < ahead; ++i) token = copy.Next();
    return token;
}

void KvlGrammar::SkipLine() {
    // The line number is taken before the first Shift, because Shift replaces current_. The test
    // for End stops the loop when the text finishes on this same line.
    const int32_t line = current_.line;
    while (current_.kind != KvlTokenKind::End && current_.line == line) Shift();
}

// Reads past one line and returns true, or returns false with nothing consumed. The body loops try
// it last, so a clause that starts with the same word gets its chance first. Continuation lines
// such as XPOS and BEND_AT are skipped by calls of their own.
bool KvlGrammar::SkippedLine() {
    static const char* const kDrawingKeywords[] = {"WINDOW", "LAYOUT", "XPOS", "BEND_AT", "SOURCE", "SINK", "VALID_FROM"};
    for (const char* keyword : kDrawingKeywords) {
        if (At(keyword)) {
            SkipLine();
            return true;
        }
    }
    // A number after GLOBAL_CONTAINER marks the drawing line. GLOBAL_CONTAINER RELATED_STRUCTURE
    // is a real clause, which ProcessClause reads, so the keyword alone must not be enough to skip
    // here.
    if (At("GLOBAL_CONTAINER") && Peek(1).kind == KvlTokenKind::Integer) {
        SkipLine();
        return true;
    }
    return false;
}

void KvlGrammar::ExpectEnd() {
    Expect("END");
    Name();  // the closing name repeats the opening one; it makes no node of its own
}

// Yields one name token for a path, however it is written. A string token is taken whole;
// otherwise the identifier, its .member parts and its [n] indexes are joined without spaces, so
// Order . Items [ 2 ] . Price becomes Order.Items[2].Price.
int32_t KvlGrammar::MemberPath() {
    if (current_.kind == KvlTokenKind::String) return Token(kKvlTokenStringName);
    if (current_.kind != KvlTokenKind::Identifier) SyntaxError();
    std::string path = current_.text;
    Shift();
    for (;;) {
        // A dot continues the path just when an identifier follows it. In LEVEL TAKEN_FROM Low ..
        // TAKEN_FROM High the first dot is followed by another dot, so the path ends at Low and
        // both dots are left for StaffAssignment to expect.
        if (AtPunctuation('.') && Peek(1).kind == KvlTokenKind::Identifier) {
            Shift();
            path += "." + current_.text;
            Shift();
        } else if (AtPunctuation('[')) {
            Shift();
            if (current_.kind != KvlTokenKind::Integer) SyntaxError();
            path += "[" + current_.text + "]";
            Shift();
            ExpectPunctuation(']');
        } else {
            break;
        }
    }
    return tree_.ReduceToken(kKvlTokenStringName, path);
}

// INPUT_CONTAINER, OUTPUT_CONTAINER or CONTAINER_INITIALS and its 'member path' INITIAL_VALUE 'value'
// lines: the list `production` (788 and 793 an activity's, 664 and 668 a process's, 679 the global
// container's), each item with its path and its value (792, the global container's 690).
int32_t KvlGrammar::InitialValues(int32_t production) {
    // Drops the heading keyword, which the caller has already tested to choose the production.
    Shift();
    // The item production follows from the list's, and the path's is the item's plus one: list 788
    // has items 790 with paths 791, list 679 has items 688 with paths 689. The last value is the
    // fallback, so a new list production needs its own case here.
    const int32_t item = production == 788   ? 790
                         : production == 793 ? 795
                         : production == 664 ? 666
                         : production == 668 ? 670
                                             : 688;
    const int32_t value = production == 679 ? 690 : 792;
    std::vector<int32_t> items;
    // Looking one token ahead leaves a string that has no INITIAL_VALUE behind it to the caller. A
    // heading with no such lines still reduces to an empty list.
    while (current_.kind == KvlTokenKind::String && Peek(1).text == "INITIAL_VALUE") {
        const int32_t path = StringText();
        Shift();
        // The value hangs below the path node, beside the path text. For an activity's input
        // container one line becomes 790(791(path, 792(value))).
        items.push_back(Reduce(item, {Reduce(item + 1, {path, Reduce(value, {StringText()})})}));
    }
    return Reduce(production, items);
}

// Reads a duration and wraps it in the caller's production, which is how the same syntax serves
// keep times, notifications and expirations. With production 518, 2 DAYS 12 HOURS becomes
// 518(943(947(951(2), 952(12)))); FOREVER and NEVER become 944 and 945 directly below it.
int32_t KvlGrammar::TimeClause(int32_t production) {
    if (At("FOREVER")) {
        Shift();
        return Reduce(production, {Reduce(944, {})});
    }
    if (At("NEVER")) {
        Shift();
        return Reduce(production, {Reduce(945, {})});
    }
    std::vector<int32_t> counts;
    while (current_.kind == KvlTokenKind::Integer) {
        const int32_t number = Number();
        int32_t unit = 0;
        // The table is compared with the current token, which is shifted after the loop. Shifting
        // inside it would test the remaining rows against the next token.
        for (const auto& u : kTimeUnits)
            if (At(u.keyword)) unit = u.production;
        // A number without a unit is refused at the token that follows it, and the check below
        // refuses a clause with no count at all. A TimeClause that returns has therefore read
        // something.
        if (unit == 0) SyntaxError();
        Shift();
        counts.push_back(Reduce(unit, {number}));
    }
    if (counts.empty()) SyntaxError();
    return Reduce(production, {Reduce(943, {Reduce(947, counts)})});
}

// The input and output structure names of an activity or a block; both names are required. A
// process header looks the same in the text but has productions of its own, 635, 637 and 639, so
// ProcessDefinition reads it itself.
int32_t KvlGrammar::Signature() {
    ExpectPunctuation('(');
    const int32_t input = Reduce(712, {Name()});
    ExpectPunctuation(',');
    const int32_t output = Reduce(714, {Name()});
    ExpectPunctuation(')');
    return Reduce(710, {input, output});
}

// Clauses and body items may be mixed in the text. They are gathered into two lists, each in its
// order of appearance, and reduced after END as 632(633(name, 635), 642(644(clauses),
// 646(items))). Both lists are present even when empty.
int32_t KvlGrammar::ProcessDefinition() {
    Expect("PROCESS");
    const int32_t name = Name();
    ExpectPunctuation('(');
    const int32_t input = Reduce(637, {Name()});
    ExpectPunctuation(',');
    const int32_t output = Reduce(639, {Name()});
    ExpectPunctuation(')');
    const int32_t header = Reduce(633, {name, Reduce(635, {input, output})});
    std::vector<int32_t> clauses;
    std::vector<int32_t> items;
    while (!At("END")) {
        if (current_.kind == KvlTokenKind::End) SyntaxError();
        // The helpers are tried in turn on the same token, so one that returns false must have
        // consumed nothing. BodyItem can go first because it declines DATA FROM INPUT_CONTAINER
        // and a CONTROL without FROM, which belong to ProcessClause.
        if (BodyItem(items) || ProcessClause(clauses) || SkippedLine()) continue;
        SyntaxError();
    }
    ExpectEnd();
    return Reduce(632, {header, Reduce(642, {Reduce(644, clauses), Reduce(646, items)})});
}

// Reads at most one setting and puts its node into one of the two lists, leaving the wrapping to
// the caller: ProcessClause uses 647 and 648, ActivityClause uses 726 for onOff and drops the
// others. False means that nothing was consumed.
bool KvlGrammar::SettingsClause(std::vector<int32_t>& settings, std::vector<int32_t>& onOff) {
    // Audit: FULL / NO / CONDENSED / FILTER with AUDIT, AUDIT_TO_DB or AUDIT_TO_DRENN.
    static const char* const kAuditWords[] = {"FULL", "NO", "CONDENSED", "FILTER"};
    // The row is the audit target, the column the word before it. CONDENSED AUDIT_TO_DB is row 1,
    // column 2, which gives 508.
    static const int32_t kAuditProductions[3][4] = {{502, 503, 504, 505}, {506, 507, 508, 509}, {510, 511, 512, 513}};
    for (int32_t w = 0; w < 4; ++w) {
        if (!At(kAuditWords[w])) continue;
        const KvlToken next = Peek(1);
        int32_t kind = -1;
        if (next.text == "AUDIT") kind = 0;
        else if (next.text == "AUDIT_TO_DB") kind = 1;
        else if (next.text == "AUDIT_TO_DRENN") kind = 2;
        // Leaves the loop and not the method, since FULL and NO also open settings further down,
        // such as FULL AUTONOMY and NO SUBSTITUTION. Nothing has been shifted yet, so those tests
        // still see the first word.
        if (kind < 0) break;
        Shift();
        Shift();
        settings.push_back(Reduce(kAuditProductions[kind][w], {}));
        return true;
    }
    if (At("NOTIFICATION_MODE")) {
        Shift();
        if (At("RUN")) settings.push_back(Reduce(514, {}));
        else if (At("HOLD")) settings.push_back(Reduce(515, {}));
        else SyntaxError();
        Shift();
        return true;
    }
    if (At("REFRESH_POLICY")) {
        Shift();
        if (At("PULL")) settings.push_back(Reduce(516, {}));
        else if (At("PUSH")) settings.push_back(Reduce(517, {}));
        else SyntaxError();
        Shift();
        return true;
    }
    if (At("KEEP_PROCESSES") || At("KEEP_WORKITEMS")) {
        // The first keep duration is the processes', the second the work items'.
        const int32_t production = At("KEEP_PROCESSES") ? 518 : 519;
        Shift();
        settings.push_back(TimeClause(production));
        return true;
    }
    if ((At("FULL") || At("NO")) && Peek(1).text == "AUTONOMY") {
        const int32_t production = At("FULL") ? 521 : 522;
        Shift();
        Shift();
        settings.push_back(Reduce(520, {Reduce(production, {})}));
        return true;
    }
    // Two autonomy words in a row are required, because CONTROL FROM opens a connector and
    // NOTIFICATION TO or NOTIFICATION AFTER a notification. STAFF CONTROL AUTONOMY becomes
    // 520(523(526, 529)).
    if (IsAutonomyWord(current_) && !At("AUTONOMY") && IsAutonomyWord(Peek(1))) {
        std::vector<int32_t> words;
        while (!At("AUTONOMY")) {
            int32_t production = 0;
            for (int32_t i = 0; i < 4; ++i)
                if (At(kAutonomyWords[i])) production = 526 + i;
            // Every token before AUTONOMY must be one of the four words. This also ends the loop
            // when the text stops before AUTONOMY comes.
            if (production == 0) SyntaxError();
            Shift();
            words.push_back(Reduce(production, {}));
        }
        Shift();
        settings.push_back(Reduce(520, {Reduce(523, words)}));
        return true;
    }
    if (At("AUDIT_FILTER_DB") || At("AUDIT_FILTER_DRENN")) {
        const int32_t production = At("AUDIT_FILTER_DB") ? 550 : 551;
        Shift();
        // The filters go to onOff although they carry a text, because that is the list
        // ActivityClause keeps.
        onOff.push_back(Reduce(production, {StringText()}));
        return true;
    }
    const bool no = At("NO");
    const bool doNot = At("DO") && Peek(1).text == "NOT";
    // The setting's keyword is found by lookahead, and NO or DO NOT is shifted once a row has
    // matched. DO NOT PROMPT_AT_PROCESS_START is not in the table and has to reach ProcessClause
    // intact.
    const KvlToken keyword = no ? Peek(1) : (doNot ? Peek(2) : current_);
    for (const auto& s : kOnOffSettings) {
        if (keyword.kind != KvlTokenKind::Identifier || keyword.text != s.keyword) continue;
        if (no) Shift();
        if (doNot) {
            Shift();
            Shift();
        }
        Shift();
        onOff.push_back(Reduce(no || doNot ? s.off : s.on, {}));
        return true;
    }
    return false;
}

// Reads one clause of a process. True means that input was consumed, not that a clause was added:
// the bare AUDIT flag adds none. False leaves the token to SkippedLine.
bool KvlGrammar::ProcessClause(std::vector<int32_t>& clauses) {
    std::vector<int32_t> settings;
    std::vector<int32_t> onOff;
    if (SettingsClause(settings, onOff)) {
        // Since SettingsClause reads one setting per call, each gets a wrapper of its own: three
        // settings in the text give three clauses 647 or 648, not one clause with three children.
        if (!settings.empty()) clauses.push_back(Reduce(647, settings));
        if (!onOff.empty()) clauses.push_back(Reduce(648, onOff));
        return true;
    }
    static const KeywordProduction kTextClauses[] = {
        {"DESCRIPTION", 650}, {"DOCUMENTATION", 658},
    };
    for (const auto& c : kTextClauses) {
        if (At(c.keyword)) {
            Shift();
            clauses.push_back(Reduce(c.production, {StringText()}));
            return true;
        }
    }
    static const KeywordProduction kNameClauses[] = {
        {"CATEGORY", 651}, {"PROCESS_ADMINISTRATOR", 656}, {"ORGANIZATION", 660}, {"ROLE", 662},
    };
    for (const auto& c : kNameClauses) {
        if (At(c.keyword)) {
            Shift();
            clauses.push_back(Reduce(c.production, {Name()}));
            return true;
        }
    }
    static const KeywordProduction kFlags[] = {
        {"PROMPT_AT_PROCESS_START", 652}, {"TERMINATE_ON_ERROR", 655}, {"STAFF_INHERITED", 691},
    };
    for (const auto& c : kFlags) {
        if (At(c.keyword)) {
            Shift();
            clauses.push_back(Reduce(c.production, {}));
            return true;
        }
    }
    if (At("DO") && Peek(1).text == "NOT" && Peek(2).text == "PROMPT_AT_PROCESS_START") {
        Shift();
        Shift();
        Shift();
        clauses.push_back(Reduce(653, {}));
        return true;
    }
    if (At("AUDIT")) {  // the earlier dialect's audit flag: the import never sets it
        Shift();
        return true;
    }
    // The counterpart of the test in BodyItem, which declines DATA when the third token is
    // INPUT_CONTAINER. The two tests have to change together.
    if (At("DATA") && Peek(1).text == "FROM" && Peek(2).text == "INPUT_CONTAINER") {
        Shift();
        Shift();
        Shift();
        clauses.push_back(Reduce(692, {}));
        return true;
    }
    if (At("NOTIFICATION") && Peek(1).text == "AFTER") {
        Shift();
        Shift();
        if (At("TAKEN_FROM")) {
            Shift();
            // A path stands directly below 694, while a time is wrapped in 696 first; the child's
            // production tells the two forms apart.
            clauses.push_back(Reduce(694, {MemberPath()}));
        } else {
            clauses.push_back(Reduce(694, {TimeClause(696)}));
        }
        return true;
    }
    if (At("DURATION")) {  // the earlier dialect: DURATION <time> THEN NOTIFY
        Shift();
        const int32_t duration = TimeClause(696);
        if (At("THEN")) {
            // "THEN NOTIFY" on one line; a NOTIFY on the next line names the recipient.
            const int32_t line = current_.line;
            Shift();
            if (At("NOTIFY") && current_.line == line) Shift();
        }
        clauses.push_back(Reduce(694, {duration}));
        return true;
    }
    // The related structure, the table name, the initial values and the index each arrive as a
    // separate 672, told apart by their child: 673, 675, 679 or 678. A process can therefore have
    // several 672 clauses.
    if (At("GLOBAL_CONTAINER") && Peek(1).text == "RELATED_STRUCTURE") {
        Shift();
        Shift();
        std::vector<int32_t> parts{Name()};
        if (At("NO_QUERIES")) {
            Shift();
            parts.push_back(Reduce(676, {}));
        }
        clauses.push_back(Reduce(672, {Reduce(673, parts)}));
        return true;
    }
    if (At("TABLE_NAME")) {
        Shift();
        clauses.push_back(Reduce(672, {Reduce(675, {Reduce(677, {StringText()})})}));
        return true;
    }
    if (At("INPUT_CONTAINER") || At("OUTPUT_CONTAINER")) {
        clauses.push_back(InitialValues(At("INPUT_CONTAINER") ? 664 : 668));
        return true;
    }
    if (At("CONTAINER_INITIALS")) {
        clauses.push_back(Reduce(672, {InitialValues(679)}));
        return true;
    }
    if (At("INDEX")) {
        // INDEX [INDEX_NAME 'name'] then RELATED_STRUCTURE_MEMBER 'path' and further 'path' lines.
        Shift();
        // An index named i over the members a and b becomes 672(678(681(682(i), 685(686(a),
        // 686(b))))). Without INDEX_NAME the 682 is missing, but 685 is present even with no
        // members. Further members must be string tokens, so the keyword of the next clause is not
        // taken for a path.
        std::vector<int32_t> parts;
        if (At("INDEX_NAME")) {
            Shift();
            parts.push_back(Reduce(682, {StringText()}));
        }
        std::vector<int32_t> members;
        if (At("RELATED_STRUCTURE_MEMBER")) {
            Shift();
            members.push_back(Reduce(686, {MemberPath()}));
            while (current_.kind == KvlTokenKind::String) members.push_back(Reduce(686, {MemberPath()}));
        }
        parts.push_back(Reduce(685, members));
        clauses.push_back(Reduce(672, {Reduce(678, {Reduce(681, parts)})}));
        return true;
    }
    return false;
}

// Shared by ProcessDefinition and Block, which is how blocks come to nest. Activities and blocks
// are wrapped in 702 and 703, while connectors go into the list as they come.
bool KvlGrammar::BodyItem(std::vector<int32_t>& items) {
    if (At("PROGRAM_ACTIVITY") || At("PROCESS_ACTIVITY")) {
        items.push_back(Reduce(702, {Activity()}));
        return true;
    }
    if (At("BLOCK")) {
        items.push_back(Reduce(703, {Block()}));
        return true;
    }
    if (At("CONTROL") && Peek(1).text == "FROM") {
        items.push_back(ControlConnector());
        return true;
    }
    // The third token decides, since DATA FROM INPUT_CONTAINER is a process clause. DATA DEFAULT,
    // DATA LOOP and DATA FROM with another source are connectors.
    if (At("DATA") && Peek(2).text != "INPUT_CONTAINER") {
        items.push_back(DataConnector());
        return true;
    }
    return false;
}

int32_t KvlGrammar::Activity() {
    const int32_t kind = At("PROGRAM_ACTIVITY") ? 706 : 707;
    Shift();
    const int32_t name = Name();
    const int32_t signature = Signature();
    // The signature comes before the name in the header node, although the text has the name
    // first. Block builds its header in the same order.
    const int32_t header = Reduce(kind, {signature, name});
    std::vector<int32_t> clauses;
    while (!At("END")) {
        if (current_.kind == KvlTokenKind::End) SyntaxError();
        // BodyItem is not tried here: unlike a block, an activity holds no activities, blocks or
        // connectors of its own.
        if (ActivityClause(clauses) || SkippedLine()) continue;
        SyntaxError();
    }
    ExpectEnd();
    return Reduce(704, {header, Reduce(718, clauses)});
}

int32_t KvlGrammar::Block() {
    // Blocks nest by recursion here and in the readers: a bound keeps the stack safe.
    if (++blockDepth_ > kKvlMaxNesting) {
        // The stop object carries nothing, so status, position and message have to be in result_
        // before the throw. With the bound at 200, a block at depth 200 is read and one at depth
        // 201 is refused.
        result_.status = KvlParseStatus::TooLarge;
        result_.line = current_.line;
        result_.offset = current_.offset;
        result_.message = "The blocks in line (" + std::to_string(current_.line) + ") of the KVL file are nested too deeply";
        throw KvlParseStop{};
    }
    Expect("BLOCK");
    const int32_t name = Name();
    const int32_t signature = Signature();
    const int32_t header = Reduce(708, {signature, name});
    std::vector<int32_t> clauses;
    std::vector<int32_t> items;
    while (!At("END")) {
        if (current_.kind == KvlTokenKind::End) SyntaxError();
        if (BodyItem(items) || ActivityClause(clauses) || SkippedLine()) continue;
        SyntaxError();
    }
    ExpectEnd();
    // Counts depth, not blocks: without this step 201 blocks side by side would be refused as if
    // they were nested.
    --blockDepth_;
    // The body 719 splits into 718, the clauses a block shares with activities, and 646, the same
    // item list a process has. The childless 715 keeps its place between header and body.
    return Reduce(705, {header, Reduce(715, {}), Reduce(719, {Reduce(718, clauses), Reduce(646, items)})});
}

// Reads one clause of an activity or a block, since both use it. As in ProcessClause, true means
// consumed and false means untouched. A setting that belongs to the topology is read and returns
// true, but its node is hung below no clause.
bool KvlGrammar::ActivityClause(std::vector<int32_t>& clauses) {
    std::vector<int32_t> settings;
    std::vector<int32_t> onOff;
    if (SettingsClause(settings, onOff)) {
        // Activities carry the on/off settings and filters only; the rest is the topology's.
        if (!onOff.empty()) clauses.push_back(Reduce(726, onOff));
        return true;
    }
    if (At("INPUT_CONTAINER") || At("OUTPUT_CONTAINER")) {
        clauses.push_back(InitialValues(At("INPUT_CONTAINER") ? 788 : 793));
        return true;
    }
    if (At("DESCRIPTION") || At("DOCUMENTATION")) {
        const int32_t production = At("DESCRIPTION") ? 724 : 761;
        Shift();
        clauses.push_back(Reduce(production, {StringText()}));
        return true;
    }
    if (At("PROGRAM")) {
        Shift();
        clauses.push_back(Reduce(725, {Name()}));
        return true;
    }
    if (At("PROCESS")) {
        Shift();
        if (At("TAKEN_FROM")) {
            Shift();
            clauses.push_back(Reduce(730, {MemberPath()}));
        } else {
            clauses.push_back(Reduce(729, {Name()}));
        }
        return true;
    }
    if (At("START")) {
        Shift();
        // 749 stands for a START that names no mode, and nothing is shifted for it. START
        // AUTOMATIC WHEN AT_LEAST_ONE CONNECTOR TRUE becomes 747(750(752)), and START alone
        // 747(749).
        int32_t mode = 749;
        if (At("MANUAL")) mode = 748;
        else if (At("AUTOMATIC")) mode = 750;
        if (mode != 749) Shift();
        std::vector<int32_t> condition;
        if (At("WHEN")) {
            Shift();
            if (At("ALL")) {
                Expect("ALL");
                Expect("CONNECTORS");
                condition.push_back(Reduce(753, {}));
            } else {
                Expect("AT_LEAST_ONE");
                Expect("CONNECTOR");
                condition.push_back(Reduce(752, {}));
            }
            Expect("TRUE");
        }
        clauses.push_back(Reduce(747, {Reduce(mode, condition)}));
        return true;
    }
    if (At("EXIT")) {
        Shift();
        // Works like START, with 756 for an EXIT that names no mode. The condition is a text and
        // is kept below 759, so EXIT MANUAL WHEN 'x' becomes 754(755(759(x))).
        int32_t mode = 756;
        if (At("MANUAL")) mode = 755;
        else if (At("AUTOMATIC")) mode = 757;
        if (mode != 756) Shift();
        std::vector<int32_t> condition;
        if (At("WHEN")) {
            Shift();
            condition.push_back(Reduce(759, {StringText()}));
        }
        clauses.push_back(Reduce(754, {Reduce(mode, condition)}));
        return true;
    }
    if (At("PRIORITY")) {
        Shift();
        int32_t choice = 0;
        if (current_.kind == KvlTokenKind::Integer) {
            choice = Reduce(800, {Number()});
        } else if (At("DEFINED_IN")) {
            Shift();
            Expect("INPUT_CONTAINER");
            choice = Reduce(802, {});
        } else if (At("TAKEN_FROM")) {
            Shift();
            choice = Reduce(803, {MemberPath()});
        } else {
            // A PRIORITY with none of the three forms behind it is accepted as 799 and leaves the
            // next token alone. PRIORITY 5 becomes 797(798(800(5))).
            choice = Reduce(799, {});
        }
        clauses.push_back(Reduce(797, {Reduce(798, {choice})}));
        return true;
    }
    if (At("DURATION")) {
        Shift();
        int32_t duration = 0;
        if (At("TAKEN_FROM")) {
            Shift();
            duration = Reduce(785, {MemberPath()});
        } else {
            duration = TimeClause(784);
        }
        if (At("THEN")) {
            // "THEN NOTIFY" on one line; a NOTIFY on the next line names the recipient.
            const int32_t line = current_.line;
            Shift();
            if (At("NOTIFY") && current_.line == line) Shift();
        }
        // In the earlier dialect the duration and the recipient arrive as two 782 clauses, this
        // one and the one from the NOTIFY line below it. Notification puts both into one 782, so a
        // reader has to cope with either shape.
        clauses.push_back(Reduce(782, {duration}));
        return true;
    }
    if (At("NOTIFY")) {  // the earlier dialect's recipient, with the time for the decision
        Shift();
        // Zero means that no fixed recipient has matched. The keyword is then still the current
        // token and is read as a name instead.
        int32_t recipient = 0;
        if (At("PROCESS_ADMINISTRATOR")) recipient = Reduce(776, {});
        else if (At("MANAGER")) recipient = Reduce(777, {});
        else if (At("COORDINATOR")) recipient = Reduce(778, {});
        if (recipient != 0) Shift();
        else recipient = Reduce(780, {Name()});
        clauses.push_back(Reduce(782, {recipient}));
        // The decision time is read in the same call because no other branch accepts the keyword
        // on its own line. It becomes 787, the production that SECOND_NOTIFICATION also uses.
        if (At("DURATION_FOR_DECISION")) {
            Shift();
            clauses.push_back(Reduce(787, {TimeClause(784)}));
        }
        return true;
    }
    if (At("NOTIFICATION")) {
        const int32_t notification = Notification();
        if (notification != 0) {
            clauses.push_back(notification);
            return true;
        }
        return false;
    }
    if (At("SECOND_NOTIFICATION") || At("EXPIRATION")) {
        // Both clauses have the same syntax and differ in their productions: 787 over 784 or 785
        // for the second notification, 804 over 805 or 806 for the expiration. The flag is taken
        // before the Shift removes the keyword.
        const bool second = At("SECOND_NOTIFICATION");
        Shift();
        Expect("AFTER");
        int32_t choice = 0;
        if (At("TAKEN_FROM")) {
            Shift();
            choice = Reduce(second ? 785 : 806, {MemberPath()});
        } else {
            choice = TimeClause(second ? 784 : 805);
        }
        clauses.push_back(Reduce(second ? 787 : 804, {choice}));
        return true;
    }
    if (At("DONE_BY")) {
        Shift();
        std::vector<int32_t> assignments{StaffAssignment()};
        // Further persons of one DONE_BY PERSON stand on lines of their own.
        const CParseNode* first = tree_.NodeAt(assignments.front());
        // 811 is a person given by name. Other assignments, including a person TAKEN_FROM a path
        // (812), take no further lines, so a string after them is left to the body loop.
        if (first && first->production == 811)
            while (current_.kind == KvlTokenKind::String)
                assignments.push_back(Reduce(811, {Reduce(814, {Reduce(815, {Name()})})}));
        clauses.push_back(Reduce(807, {Reduce(808, assignments)}));
        return true;
    }
    if (At("SUPPORT_TOOL")) {
        Shift();
        // At least one tool is required. Further ones must be string tokens, otherwise the keyword
        // of the next clause would be read as a tool name.
        std::vector<int32_t> names{Reduce(746, {Name()})};
        while (current_.kind == KvlTokenKind::String) names.push_back(Reduce(746, {Name()}));
        clauses.push_back(Reduce(743, {Reduce(745, names)}));
        return true;
    }
    if (At("SYNCHRONIZATION")) {
        Shift();
        if (At("CHAINED")) clauses.push_back(Reduce(739, {}));
        else if (At("NESTED")) clauses.push_back(Reduce(740, {}));
        else SyntaxError();
        Shift();
        return true;
    }
    if (At("PROGRAM_EXECUTION_UNIT") || At("SERVER")) {
        const bool unit = At("PROGRAM_EXECUTION_UNIT");
        Shift();
        if (At("TAKEN_FROM")) {
            Shift();
            clauses.push_back(Reduce(unit ? 728 : 742, {MemberPath()}));
        } else {
            // The plain form is read with MemberPath too, so an unquoted name with dots, such as
            // a.b, stays in one piece. The production alone tells it from the TAKEN_FROM form.
            clauses.push_back(Reduce(unit ? 727 : 741, {MemberPath()}));
        }
        return true;
    }
    if (At("REMOTE_STARTER")) {
        Shift();
        clauses.push_back(Reduce(734, {Reduce(736, {Name()})}));
        return true;
    }
    return false;
}

// Returns the 782 clause, or 0 with nothing consumed when the word after NOTIFICATION is neither
// DEFINED_IN nor TO. ActivityClause turns the 0 into false.
int32_t KvlGrammar::Notification() {
    // NOTIFICATION TO <recipient> AFTER <time> | TAKEN_FROM <path>; NOTIFICATION DEFINED_IN INPUT_CONTAINER.
    const KvlToken next = Peek(1);
    if (next.text == "DEFINED_IN") {
        Shift();
        Shift();
        Expect("INPUT_CONTAINER");
        return Reduce(782, {Reduce(781, {})});
    }
    if (next.text != "TO") return 0;
    Shift();
    Shift();
    int32_t recipient = 0;
    if (At("PROCESS_ADMINISTRATOR")) recipient = Reduce(776, {});
    else if (At("MANAGER")) recipient = Reduce(777, {});
    else if (At("COORDINATOR")) recipient = Reduce(778, {});
    if (recipient != 0) {
        Shift();
    } else if (At("TAKEN_FROM")) {
        Shift();
        recipient = Reduce(779, {MemberPath()});
    } else {
        recipient = Reduce(780, {Name()});
    }
    Expect("AFTER");
    int32_t duration = 0;
    if (At("TAKEN_FROM")) {
        Shift();
        duration = Reduce(785, {MemberPath()});
    } else {
        duration = TimeClause(784);
    }
    // The recipient comes first, then the duration, which is 784 for a time and 785 for a path.
    return Reduce(782, {recipient, duration});
}

// Reads one assignment of DONE_BY and returns its node. The branches look up to three tokens ahead
// before they shift, because COORDINATOR, MANAGER and MEMBER mean nothing until the words behind
// them are known.
int32_t KvlGrammar::StaffAssignment() {
    // Consumes TAKEN_FROM if it is there and reports whether it was. The answer decides both the
    // production and whether MemberPath or Name reads the operand, so it has to be asked once,
    // just before the operand.
    auto takenFrom = [this]() {
        if (!At("TAKEN_FROM")) return false;
        Shift();
        return true;
    };
    if (At("ALL")) {
        Shift();
        return Reduce(810, {});
    }
    if (At("PERSON")) {
        Shift();
        if (takenFrom()) return Reduce(812, {Reduce(814, {Reduce(815, {MemberPath()})})});
        return Reduce(811, {Reduce(814, {Reduce(815, {Name()})})});
    }
    if ((At("MEMBER") || At("COORDINATOR")) && Peek(1).text == "OF" && Peek(2).text == "ROLE") {
        const bool coordinator = At("COORDINATOR");
        Shift();
        Shift();
        Shift();
        if (coordinator) {
            if (takenFrom()) return Reduce(818, {Reduce(820, {MemberPath()})});
            return Reduce(818, {Reduce(819, {Name()})});
        }
        // One TAKEN_FROM covers the whole list, so either all entries are paths or all are names.
        // MEMBER OF ROLE a, b becomes 818(821(826(827(a), 827(b)))); with TAKEN_FROM the 821 is
        // 823.
        const bool fromMembers = takenFrom();
        std::vector<int32_t> names{Reduce(827, {fromMembers ? MemberPath() : Name()})};
        while (AtPunctuation(',')) {
            Shift();
            names.push_back(Reduce(827, {fromMembers ? MemberPath() : Name()}));
        }
        return Reduce(818, {Reduce(fromMembers ? 823 : 821, {Reduce(826, names)})});
    }
    // Asks just for MANAGER OF; the third token then picks one of the branches below. If it fits
    // none, MANAGER is still the current token and the method ends in the syntax error.
    const bool manager = At("MANAGER") && Peek(1).text == "OF";
    if (manager && Peek(2).text == "PROCESS_STARTER") {
        Shift();
        Shift();
        Shift();
        return Reduce(860, {Reduce(862, {})});
    }
    if (manager && Peek(2).text == "STARTER_OF_ACTIVITY") {
        Shift();
        Shift();
        Shift();
        return Reduce(851, {Reduce(853, {}), Reduce(856, {MemberPath()})});
    }
    if (At("ORGANIZATION") || (manager && Peek(2).text == "ORGANIZATION")) {
        if (manager) {
            Shift();
            Shift();
        }
        // Drops ORGANIZATION itself in both forms; the two shifts above remove MANAGER OF.
        Shift();
        const bool fromMember = takenFrom();
        std::vector<int32_t> parts{fromMember ? MemberPath() : Name()};
        if (At("MEMBERS_ONLY")) parts.push_back(Reduce(838, {}));
        else if (At("INCLUDE_CHILD_ORGANIZATIONS")) parts.push_back(Reduce(836, {}));
        else if (At("INCLUDE_REPORTING_MANAGERS")) parts.push_back(Reduce(837, {}));
        // The scope word is still the current token when a second part was added, and has to be
        // shifted here. Without a scope word the list holds the organization alone. MANAGER OF
        // ORGANIZATION x MEMBERS_ONLY becomes 832(834(x, 838)).
        if (parts.size() > 1) Shift();
        const int32_t production = manager ? (fromMember ? 833 : 832) : (fromMember ? 831 : 830);
        return Reduce(production, {Reduce(834, parts)});
    }
    if (At("LEVEL")) {
        Shift();
        // Each bound chooses between number and path for itself, and lower and upper have
        // different productions: LEVEL 3 .. 7 becomes 841(842(845(3), 847(7))), while a path gives
        // 846 or 848.
        std::vector<int32_t> bounds;
        if (takenFrom()) bounds.push_back(Reduce(846, {MemberPath()}));
        else bounds.push_back(Reduce(845, {Number()}));
        ExpectPunctuation('.');
        ExpectPunctuation('.');
        if (takenFrom()) bounds.push_back(Reduce(848, {MemberPath()}));
        else bounds.push_back(Reduce(847, {Number()}));
        return Reduce(841, {Reduce(842, bounds)});
    }
    if (At("STARTER_OF_ACTIVITY") || At("NOT") || At("EXCLUDE")) {
        // The variant stands first below 851 and the activity's path second, the same shape as the
        // manager form above with its 853.
        const int32_t variant = At("STARTER_OF_ACTIVITY") ? 852 : (At("NOT") ? 854 : 855);
        if (variant != 852) Shift();
        Expect("STARTER_OF_ACTIVITY");
        return Reduce(851, {Reduce(variant, {}), Reduce(856, {MemberPath()})});
    }
    if (At("PROCESS_ADMINISTRATOR")) {
        Shift();
        return Reduce(859, {});
    }
    if (At("PROCESS_STARTER")) {
        Shift();
        return Reduce(860, {Reduce(861, {})});
    }
    if (At("STAFF")) {
        Shift();
        Expect("DEFINED_IN");
        Expect("INPUT_CONTAINER");
        return Reduce(863, {});
    }
    // There is no node to return here, so the method relies on SyntaxError not coming back.
    SyntaxError();
}

// A connector from A to B with a condition becomes 864(865, 870(871(872(A), 875(B)),
// 886(888(condition)))). Without WHEN or OTHERWISE, 870 holds the ends alone.
int32_t KvlGrammar::ControlConnector() {
    Expect("CONTROL");
    Expect("FROM");
    const int32_t source = Reduce(872, {Name()});
    Expect("TO");
    const int32_t target = Reduce(875, {Name()});
    std::vector<int32_t> body{Reduce(871, {source, target})};
    if (At("WHEN")) {
        Shift();
        body.push_back(Reduce(886, {Reduce(888, {StringText()})}));
    }
    if (At("OTHERWISE")) {
        Shift();
        body.push_back(Reduce(887, {}));
    }
    return Reduce(864, {Reduce(865, {}), Reduce(870, body)});
}

int32_t KvlGrammar::DataConnector() {
    Expect("DATA");
    int32_t ends = 0;
    // These two forms name a single activity and have neither FROM nor TO, so their 901 holds 904
    // or 905 where the ordinary form has 906 with both ends.
    if (At("DEFAULT") || At("LOOP")) {
        const int32_t production = At("DEFAULT") ? 904 : 905;
        Shift();
        ends = Reduce(901, {Reduce(production, {Name()})});
    } else {
        Expect("FROM");
        int32_t source = 0;
        if (At("SOURCE")) {
            Shift();
            // SOURCE and SINK are read here as ends of a connector. SkippedLine sees the same
            // words just where a body loop meets them at the start of an entry.
            source = current_.kind == KvlTokenKind::Integer ? Reduce(910, {Number()}) : Reduce(911, {});
        } else if (At("GLOBAL_CONTAINER")) {
            Shift();
            // A global container as source is reduced like a SOURCE without a number, 911, and its
            // own number is dropped. As a target it has productions of its own, 918 with the
            // number and 919 without.
            if (current_.kind == KvlTokenKind::Integer) Shift();
            source = Reduce(911, {});
        } else {
            source = Reduce(909, {Name()});
        }
        Expect("TO");
        int32_t target = 0;
        if (At("SINK")) {
            Shift();
            target = current_.kind == KvlTokenKind::Integer ? Reduce(916, {Number()}) : Reduce(917, {});
        } else if (At("GLOBAL_CONTAINER")) {
            Shift();
            target = current_.kind == KvlTokenKind::Integer ? Reduce(918, {Number()}) : Reduce(919, {});
        } else {
            target = Reduce(915, {Name()});
        }
        ends = Reduce(901, {Reduce(906, {Reduce(907, {source}), Reduce(912, {target})})});
    }
    std::vector<int32_t> clauses{ends};
    std::vector<int32_t> maps;
    while (At("MAP")) {
        Shift();
        // Each side of a MAP is a member path, 924 for the source and 928 for the target. FROM is
        // not written before the first path, but TO is required between them.
        const int32_t from = Reduce(921, {Reduce(924, {MemberPath()})});
        Expect("TO");
        const int32_t to = Reduce(925, {Reduce(928, {MemberPath()})});
        maps.push_back(Reduce(920, {from, to}));
    }
    // Unlike the clause and item lists of processes and blocks, the list of maps is left out when
    // empty, so 899 has one child or two.
    if (!maps.empty()) clauses.push_back(Reduce(900, maps));
    return Reduce(894, {Reduce(895, {}), Reduce(899, clauses)});
}
