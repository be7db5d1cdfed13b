// The productions of the staff and queue-manager sections (an "UPDATE" prefix puts production 24
// before the section in its definition item):
//   28  : person 222, role 223, process category 224, organisation 225, level 226
//   222 : PERSON name(228) clauses(232) END name
//         233 DESCRIPTION, 235 PERSON_ID, 236 FIRST_NAME, 237 MIDDLE_NAME, 238 LAST_NAME, 239 PHONE,
//         240 SECOND_PHONE (strings); 242 SUBSTITUTE name; LEVEL n (its 937 leaf); 272 IS_ABSENT,
//         274 IS_NOT_ABSENT, 278 RESET_ABSENT, 279 DO NOT RESET_ABSENT; 275 GROUP, 276 SYSTEM,
//         277 PASSWORD (string or "%" hexadecimal word); AUTHORIZED_FOR STAFF 251, PROCESS 252,
//         PROCESS_MODELING 253, TOPOLOGY 254, AUTHORIZATION 255, OPERATION 256, PROCESS_CATEGORY ALL
//         258, PROCESS_CATEGORY names 257 (each name, 261 AS_ADMINISTRATOR after it), WORKLIST_OF /
//         WORKITEMS_OF ALL 267, WORKLIST_OF / WORKITEMS_OF names 264
//   223 : ROLE name(281) clauses(285) END name: 286 DESCRIPTION, 290 COORDINATOR name,
//         291 RELATED_PERSON names
//   224 : PROCESS_CATEGORY name(309) clauses(313) END name: 314 DESCRIPTION, 315 DOCUMENTATION
//   225 : ORGANIZATION name(296) clauses(300) END name: 301 DESCRIPTION, 302 MANAGER name,
//         303 PARENT_ORGANIZATION name, 304 RELATED_PERSON names
//   226 : LEVEL number(317) clauses(321) END number: 322 DESCRIPTION, 323 NAME
//   30  : queue manager 572: QUEUE_MANAGER name(573) clauses(576 (578)) END name: 579 DESCRIPTION,
//         580 DOCUMENTATION, 581 QUEUE_MANAGER_NAME, 582 (584 (585 names)) RELATED_SYSTEM, 577 SYSTEM word
// A list of names ends at the first token that is not a name or that is one of the section's words;
// commas between the names are allowed.
#include "libs/wfimport/kvl_grammar.h"

#include <algorithm>
#include <initializer_list>

namespace {

struct StaffKeyword {
    const char* keyword;
    int32_t production;
};

}  // namespace

bool KvlGrammar::AtStaffDefinition(const KvlToken& token) {
    static const char* const kWords[] = {"PERSON", "ROLE", "ORGANIZATION", "PROCESS_CATEGORY", "LEVEL"};
    return token.kind == KvlTokenKind::Identifier &&
           std::any_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return token.text == w; });
}

int32_t KvlGrammar::StaffDefinition() {
    if (At("PERSON")) return Reduce(28, {Person()});
    if (At("ROLE")) return Reduce(28, {StaffObject("ROLE", 223, 281, 285)});
    if (At("PROCESS_CATEGORY")) return Reduce(28, {StaffObject("PROCESS_CATEGORY", 224, 309, 313)});
    if (At("ORGANIZATION")) return Reduce(28, {StaffObject("ORGANIZATION", 225, 296, 300)});
    Expect("LEVEL");
    const int32_t number = Reduce(317, {Number()});
    std::vector<int32_t> clauses;
    while (!At("END")) {
        if (At("DESCRIPTION") || At("NAME")) {
            const int32_t production = At("DESCRIPTION") ? 322 : 323;
            Shift();
            clauses.push_back(Reduce(production, {StringText()}));
        } else {
            SyntaxError();
        }
    }
    Expect("END");
    Number();
    return Reduce(28, {Reduce(226, {number, Reduce(321, clauses)})});
}

std::vector<int32_t> KvlGrammar::NameList(std::initializer_list<const char*> stopWords) {
    std::vector<int32_t> names;
    for (;;) {
        if (!names.empty() && AtPunctuation(',')) Shift();
        const bool stop = current_.kind == KvlTokenKind::Identifier &&
                          (current_.text == "END" ||
                           std::any_of(stopWords.begin(), stopWords.end(), [&](const char* w) { return current_.text == w; }));
        if (stop || (current_.kind != KvlTokenKind::Identifier && current_.kind != KvlTokenKind::String)) break;
        names.push_back(Name());
    }
    if (names.empty()) SyntaxError();
    return names;
}

// Roles, organisations and process categories: a name, then clauses up to END.
int32_t KvlGrammar::StaffObject(const char* keyword, int32_t production, int32_t nameProduction, int32_t listProduction) {
    Expect(keyword);
    const int32_t name = Reduce(nameProduction, {Name()});
    const bool role = production == 223, organisation = production == 225;
    const std::initializer_list<const char*> words = {"DESCRIPTION", "DOCUMENTATION", "COORDINATOR", "RELATED_PERSON",
                                                      "MANAGER", "PARENT_ORGANIZATION"};
    std::vector<int32_t> clauses;
    while (!At("END")) {
        if (At("DESCRIPTION")) {
            Shift();
            clauses.push_back(Reduce(role ? 286 : organisation ? 301 : 314, {StringText()}));
        } else if (production == 224 && At("DOCUMENTATION")) {
            Shift();
            clauses.push_back(Reduce(315, {StringText()}));
        } else if (role && At("COORDINATOR")) {
            Shift();
            clauses.push_back(Reduce(290, {Name()}));
        } else if (organisation && (At("MANAGER") || At("PARENT_ORGANIZATION"))) {
            const int32_t clause = At("MANAGER") ? 302 : 303;
            Shift();
            clauses.push_back(Reduce(clause, {Name()}));
        } else if ((role || organisation) && At("RELATED_PERSON")) {
            Shift();
            clauses.push_back(Reduce(role ? 291 : 304, NameList(words)));
        } else {
            SyntaxError();
        }
    }
    ExpectEnd();
    return Reduce(production, {name, Reduce(listProduction, clauses)});
}

int32_t KvlGrammar::Person() {
    static const StaffKeyword kTexts[] = {{"DESCRIPTION", 233}, {"PERSON_ID", 235}, {"FIRST_NAME", 236},
                                               {"MIDDLE_NAME", 237}, {"LAST_NAME", 238}, {"PHONE", 239},
                                               {"SECOND_PHONE", 240}, {"GROUP", 275}, {"SYSTEM", 276}};
    static const StaffKeyword kWords[] = {{"IS_ABSENT", 272}, {"IS_NOT_ABSENT", 274}, {"RESET_ABSENT", 278}};
    static const StaffKeyword kAuthorities[] = {{"STAFF", 251}, {"PROCESS", 252}, {"PROCESS_MODELING", 253},
                                                     {"TOPOLOGY", 254}, {"AUTHORIZATION", 255}, {"OPERATION", 256}};
    const std::initializer_list<const char*> stopWords = {"AS_ADMINISTRATOR", "AUTHORIZED_FOR", "DESCRIPTION", "PERSON_ID",
                                                          "FIRST_NAME", "MIDDLE_NAME", "LAST_NAME", "PHONE", "SECOND_PHONE",
                                                          "SUBSTITUTE", "LEVEL", "IS_ABSENT", "IS_NOT_ABSENT",
                                                          "RESET_ABSENT", "DO", "GROUP", "SYSTEM", "PASSWORD"};
    Expect("PERSON");
    const int32_t name = Reduce(228, {Name()});
    std::vector<int32_t> clauses;
    const auto find = [&](const auto& table) -> int32_t {
        for (const StaffKeyword& k : table)
            if (At(k.keyword)) return k.production;
        return 0;
    };
    while (!At("END")) {
        if (const int32_t text = find(kTexts)) {
            Shift();
            clauses.push_back(Reduce(text, {text == 275 || text == 276 ? Name() : StringText()}));
        } else if (const int32_t word = find(kWords)) {
            Shift();
            clauses.push_back(Reduce(word, {}));
        } else if (At("DO")) {
            Shift();
            Expect("NOT");
            Expect("RESET_ABSENT");
            clauses.push_back(Reduce(279, {}));
        } else if (At("SUBSTITUTE")) {
            Shift();
            clauses.push_back(Reduce(242, {Name()}));
        } else if (At("LEVEL")) {
            Shift();
            clauses.push_back(Number());
        } else if (At("PASSWORD")) {
            // Any one word: a password of digits is no syntax error, whose message would show it.
            Shift();
            clauses.push_back(Reduce(277, {current_.kind == KvlTokenKind::Integer ? Number() : Name()}));
        } else if (At("AUTHORIZED_FOR")) {
            Shift();
            if (const int32_t authority = find(kAuthorities)) {
                Shift();
                clauses.push_back(Reduce(authority, {}));
            } else if (At("PROCESS_CATEGORY")) {
                Shift();
                if (At("ALL")) {
                    Shift();
                    clauses.push_back(Reduce(258, {}));
                    if (At("AS_ADMINISTRATOR")) {
                        Shift();
                        clauses.push_back(Reduce(261, {}));
                    }
                } else {
                    std::vector<int32_t> entries;
                    do {
                        if (!entries.empty()) Shift();  // the comma
                        entries.push_back(Name());
                        if (At("AS_ADMINISTRATOR")) {
                            Shift();
                            entries.push_back(Reduce(261, {}));
                        }
                    } while (AtPunctuation(','));
                    clauses.push_back(Reduce(257, entries));
                }
            } else if (At("WORKLIST_OF") || At("WORKITEMS_OF")) {
                Shift();
                if (At("ALL")) {
                    Shift();
                    clauses.push_back(Reduce(267, {}));
                } else {
                    clauses.push_back(Reduce(264, NameList(stopWords)));
                }
            } else {
                SyntaxError();
            }
        } else {
            SyntaxError();
        }
    }
    ExpectEnd();
    return Reduce(222, {name, Reduce(232, clauses)});
}

int32_t KvlGrammar::QueueManager() {
    Expect("QUEUE_MANAGER");
    const int32_t name = Reduce(573, {Name()});
    std::vector<int32_t> clauses;
    while (!At("END")) {
        if (At("DESCRIPTION") || At("DOCUMENTATION") || At("QUEUE_MANAGER_NAME")) {
            const int32_t production = At("DESCRIPTION") ? 579 : At("DOCUMENTATION") ? 580 : 581;
            Shift();
            clauses.push_back(Reduce(production, {StringText()}));
        } else if (At("RELATED_SYSTEM")) {
            Shift();
            std::vector<int32_t> names;
            for (const int32_t n : NameList({"DESCRIPTION", "DOCUMENTATION", "QUEUE_MANAGER_NAME", "RELATED_SYSTEM", "SYSTEM"}))
                names.push_back(Reduce(585, {n}));
            clauses.push_back(Reduce(582, {Reduce(584, names)}));
        } else if (At("SYSTEM")) {
            // The kind of messaging system: one kind is known, and it is not kept.
            Shift();
            clauses.push_back(Reduce(577, {Name()}));
        } else {
            SyntaxError();
        }
    }
    ExpectEnd();
    return Reduce(30, {Reduce(572, {name, Reduce(576, {Reduce(578, clauses)})})});
}
