// The productions of the structures section:
//   25  : structure (33)
//   33  : STRUCTURE name(34) body(37) END name
//   37  : settings (39)? members (43)?
//   39  : setting list, 40 DESCRIPTION string, 41 DOCUMENTATION string   (right-recursive)
//   43  : member list of declarations (44)                                (right-recursive)
//   44  : names(45) ':' type(48 STRING, 49 LONG, 50 FLOAT, 51 name) array(52 | 53 '(' n ')')
//         settings(55 | 56: 57 DESCRIPTION string, 58 DOCUMENTATION string) ';'
//   45  : first name, then 46 (no further name) or the further names, each 47
#include "libs/wfimport/kvl_grammar.h"

int32_t KvlGrammar::StructureDefinition() {
    Expect("STRUCTURE");
    const int32_t name = Reduce(34, {Name()});
    std::vector<int32_t> settings;
    while (At("DESCRIPTION") || At("DOCUMENTATION")) {
        const int32_t production = At("DESCRIPTION") ? 40 : 41;
        Shift();
        settings.push_back(Reduce(production, {StringText()}));
    }
    std::vector<int32_t> members;
    while (!At("END")) members.push_back(MemberDeclaration());
    ExpectEnd();
    std::vector<int32_t> body;
    if (!settings.empty()) body.push_back(FoldList(39, settings));
    if (!members.empty()) body.push_back(FoldList(43, members));
    return Reduce(25, {Reduce(33, {name, Reduce(37, body)})});
}

int32_t KvlGrammar::MemberDeclaration() {
    std::vector<int32_t> names{Name()};
    while (AtPunctuation(',')) {
        Shift();
        names.push_back(Reduce(47, {Name()}));
    }
    if (names.size() == 1) names.push_back(Reduce(46, {}));
    const int32_t nameList = Reduce(45, names);
    ExpectPunctuation(':');
    int32_t type = 0;
    if (At("STRING")) type = 48;
    else if (At("LONG")) type = 49;
    else if (At("FLOAT")) type = 50;
    if (type != 0) {
        Shift();
        type = Reduce(type, {});
    } else {
        type = Reduce(51, {Name()});
    }
    int32_t array = 0;
    if (AtPunctuation('(')) {
        Shift();
        array = Reduce(53, {Number()});
        ExpectPunctuation(')');
    } else {
        array = Reduce(52, {});
    }
    std::vector<int32_t> settings;
    while (At("DESCRIPTION") || At("DOCUMENTATION")) {
        const int32_t production = At("DESCRIPTION") ? 57 : 58;
        Shift();
        settings.push_back(Reduce(production, {StringText()}));
    }
    const int32_t memberSettings = settings.empty() ? Reduce(55, {}) : FoldList(56, settings);
    ExpectPunctuation(';');
    return Reduce(44, {nameList, type, array, memberSettings});
}
