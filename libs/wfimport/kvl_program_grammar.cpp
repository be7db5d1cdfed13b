// The productions of the programs section:
//   26  : program (59)
//   59  : PROGRAM header(60) body(69) END name
//   60  : name signature(62: 64 input, 66 output)
//   69  : clauses (71) platform blocks (90)
//   71  : 72 DESCRIPTION, 73 DOCUMENTATION, 74 STRUCTURES_FROM_ACTIVITY, 76 UNATTENDED,
//         78/79 EXECUTION_MODE SAFE/NORMAL, 80/81 EXECUTION_USER AGENT/STARTER,
//         82/83 [NO] INPUT_CONTAINER_ACCESS, 84/85 [NO] OUTPUT_CONTAINER_ACCESS, 86 TRUSTED
//   90  : 91 Orvios block (95, clauses 105), 92 Unix block (96 QUENIX, 97 HPUX, 98 SOLARIS,
//         clauses 107), 93 Windows block (99 WINNT, 100 WIN95 or WINDOWS, clauses 109); a block
//         may name 113 DLL or 114 EXE after its platform. The older dialect repeats the platform
//         on every line: each line is a block of its own.
// Platform clauses are numbered per family (Windows, Orvios, Unix), 0 where the family has none.
#include "libs/wfimport/kvl_grammar.h"

#include <iterator>

namespace {

struct PlatformClause {
    const char* keyword;
    const char* second;  // the word that follows, or none
    int32_t production[3];
};
// Families: 0 Windows (93), 1 Orvios (91), 2 Unix (92).
constexpr PlatformClause kTextClauses[] = {
    {"PARAMETER", nullptr, {115, 140, 155}},         {"PATH_AND_FILENAME", nullptr, {116, 141, 156}},
    {"ENTRY_POINT", nullptr, {117, 142, 157}},       {"WORKING_DIRECTORY", nullptr, {118, 143, 158}},
    {"ENVIRONMENT", nullptr, {119, 144, 159}},
};
constexpr PlatformClause kFlagClauses[] = {
    {"INHERIT", "ENVIRONMENT", {120, 145, 160}}, {"START", "FOREGROUND", {128, 0, 167}},
    {"AUTOCLOSE", nullptr, {130, 0, 0}},          {"FENCED_MODE", nullptr, {132, 147, 169}},
    {"KEEP_LOADED", nullptr, {134, 149, 171}},    {"DLL_V2_COMPATIBILITY", nullptr, {136, 151, 173}},
};
constexpr const char* kStyles[] = {"VISIBLE", "INVISIBLE", "MINIMIZED", "MAXIMIZED"};

struct PlatformKeyword {
    const char* keyword;
    int32_t family;  // 0 Windows, 1 Orvios, 2 Unix
    int32_t opener;
};
constexpr PlatformKeyword kPlatforms[] = {
    {"WIN95", 0, 100}, {"WINDOWS", 0, 100}, {"WINNT", 0, 99}, {"ORVIOS", 1, 95},
    {"QUENIX", 2, 96}, {"HPUX", 2, 97},     {"SOLARIS", 2, 98},
};
constexpr int32_t kBlock[3] = {93, 91, 92};
constexpr int32_t kBlockClauses[3] = {109, 105, 107};

}  // namespace

int32_t KvlGrammar::ProgramDefinition() {
    Expect("PROGRAM");
    const int32_t name = Name();
    ExpectPunctuation('(');
    const int32_t input = Reduce(64, {Name()});
    ExpectPunctuation(',');
    const int32_t output = Reduce(66, {Name()});
    ExpectPunctuation(')');
    const int32_t header = Reduce(60, {Reduce(62, {input, output}), name});
    std::vector<int32_t> clauses;
    std::vector<int32_t> blocks;
    while (!At("END")) {
        if (const int32_t block = PlatformBlock(); block != 0) {
            blocks.push_back(block);
            continue;
        }
        clauses.push_back(ProgramClause());
    }
    ExpectEnd();
    return Reduce(26, {Reduce(59, {header, Reduce(69, {Reduce(71, clauses), Reduce(90, blocks)})})});
}

int32_t KvlGrammar::ProgramClause() {
    auto word = [&](const char* keyword, int32_t production) -> int32_t {
        if (!At(keyword)) return 0;
        Shift();
        return Reduce(production, {});
    };
    if (At("DESCRIPTION") || At("DOCUMENTATION")) {
        const int32_t production = At("DESCRIPTION") ? 72 : 73;
        Shift();
        return Reduce(production, {StringText()});
    }
    if (const int32_t n = word("STRUCTURES_FROM_ACTIVITY", 74)) return n;
    if (const int32_t n = word("UNATTENDED", 76)) return n;
    if (const int32_t n = word("TRUSTED", 86)) return n;
    if (const int32_t n = word("INPUT_CONTAINER_ACCESS", 82)) return n;
    if (const int32_t n = word("OUTPUT_CONTAINER_ACCESS", 84)) return n;
    if (At("NO")) {
        Shift();
        if (const int32_t n = word("INPUT_CONTAINER_ACCESS", 83)) return n;
        if (const int32_t n = word("OUTPUT_CONTAINER_ACCESS", 85)) return n;
        SyntaxError();
    }
    if (At("EXECUTION_MODE")) {
        Shift();
        if (const int32_t n = word("SAFE", 78)) return n;
        if (const int32_t n = word("NORMAL", 79)) return n;
        SyntaxError();
    }
    if (At("EXECUTION_USER")) {
        Shift();
        if (const int32_t n = word("AGENT", 80)) return n;
        if (const int32_t n = word("STARTER", 81)) return n;
        SyntaxError();
    }
    // The addresses of the earlier releases are read; the import keeps none.
    if (At("TCPIP") || At("APPC")) {
        Shift();
        Expect("ADDRESS");
        StringText();
        return Reduce(0, {});
    }
    SyntaxError();
}

int32_t KvlGrammar::PlatformBlock() {
    if (At("MAINVAULT") && Peek(1).text == "EXTERNAL") return ExternalImplementation();
    const PlatformKeyword* platform = nullptr;
    for (const auto& p : kPlatforms)
        if (At(p.keyword)) platform = &p;
    if (!platform) return 0;
    Shift();
    std::vector<int32_t> children{Reduce(platform->opener, {})};
    if (At("DLL") || At("EXE")) {
        children.push_back(Reduce(At("DLL") ? 113 : 114, {}));
        Shift();
    }
    std::vector<int32_t> clauses;
    for (int32_t clause = PlatformClauseOf(platform->family); clause >= 0; clause = PlatformClauseOf(platform->family))
        if (clause) clauses.push_back(clause);
    children.push_back(Reduce(kBlockClauses[platform->family], clauses));
    return Reduce(kBlock[platform->family], children);
}

// MAINVAULT EXTERNAL and its clauses: 94 holding 101 and the clause list 111.
int32_t KvlGrammar::ExternalImplementation() {
    struct ExternalWord {
        const char* keyword;
        int32_t production;
    };
    static const ExternalWord kTexts[] = {
        {"SERVICE", 177},         {"SERVICE_TYPE", 178},    {"INVOCATION_TYPE", 179},
        {"EXECUTABLE", 182},      {"EXECUTABLE_TYPE", 183}, {"MAPPING_TYPE", 191},
        {"FORWARD_MAPPING", 192}, {"BACKWARD_MAPPING", 193}, {"FORWARD_MAPPING_PARAMETERS", 194},
        {"BACKWARD_MAPPING_PARAMETERS", 195},
    };
    static const ExternalWord kFlags[] = {{"LOCAL_USER", 180}, {"SECURITY_CHECKING", 184}, {"MAPPING", 189}};
    Shift();
    Shift();
    std::vector<int32_t> clauses;
    for (;;) {
        bool read = false;
        for (const auto& t : kTexts)
            if (!read && At(t.keyword)) {
                Shift();
                clauses.push_back(Reduce(t.production, {StringText()}));
                read = true;
            }
        const bool negated = At("NO");
        for (const auto& f : kFlags)
            if (!read && (negated ? Peek(1).text == f.keyword : At(f.keyword))) {
                if (negated) Shift();
                Shift();
                clauses.push_back(Reduce(negated ? f.production + 1 : f.production, {}));
                read = true;
            }
        if (!read && At("DURATION")) {
            Shift();
            clauses.push_back(TimeClause(188));
            read = true;
        }
        if (!read) break;
    }
    return Reduce(94, {Reduce(101, {}), Reduce(111, clauses)});
}

// One clause of a platform block: its node, 0 for a clause the family does not keep, -1 when the
// current line is no platform clause.
int32_t KvlGrammar::PlatformClauseOf(int32_t family) {
    for (const auto& c : kTextClauses) {
        if (!At(c.keyword)) continue;
        Shift();
        const int32_t text = StringText();
        return c.production[family] ? Reduce(c.production[family], {text}) : 0;
    }
    bool flagFollows = false;
    for (const auto& c : kFlagClauses) flagFollows = flagFollows || Peek(1).text == c.keyword;
    const bool negated = At("DO") || (At("NO") && flagFollows);
    if (At("DO")) {
        Shift();
        Expect("NOT");
    } else if (negated) {
        Shift();
    }
    for (const auto& c : kFlagClauses) {
        if (!At(c.keyword)) continue;
        Shift();
        if (c.second) Expect(c.second);
        const int32_t production = c.production[family];
        if (!production) return 0;
        // DO NOT INHERIT and NO AUTOCLOSE are the production after the plain one.
        return Reduce(negated ? production + 1 : production, {});
    }
    if (negated) SyntaxError();
    if (At("STYLE")) {
        Shift();
        for (int32_t s = 0; s < static_cast<int32_t>(std::size(kStyles)); ++s) {
            if (!At(kStyles[s])) continue;
            Shift();
            const int32_t holder = family == 2 ? 162 : family == 0 ? 122 : 0;
            return holder ? Reduce(holder, {Reduce(holder + 1 + s, {})}) : 0;
        }
        SyntaxError();
    }
    // The application type and user of the earlier releases are read; the import keeps neither.
    if (At("APPLICATION_TYPE") || At("USER_ID")) {
        Shift();
        Name();
        return 0;
    }
    return -1;
}
