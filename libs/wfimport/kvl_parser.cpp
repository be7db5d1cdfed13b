// The grammar, one function per production group:
//   goal (1)          : definitions
//   definitions (18)  : definition definitions?          (right-recursive, built without recursion)
//   definition (20)   : section item, one of 21 to 31
//   21                : CODEPAGE number
//   22                : TW_RELEASE name number?
//   25                : structure (kvl_structure_grammar.cpp)
//   24                : the update mode of the definition that follows in the same item
//                       (a staff, topology or node definition)
//   26                : program (kvl_program_grammar.cpp)
//   28, 30            : staff and queue managers (kvl_staff_grammar.cpp)
//   27, 29            : servers and topology (kvl_topology_grammar.cpp)
//   31                : node (587)
//   587               : NODE name(588) clauses(591)? END name
//   591               : clause list (593)
//   593               : clause clause-list(593)?       (right-recursive, built without recursion)
//   594 DESCRIPTION string, 595 DOCUMENTATION string, 596 OPERATING_SYSTEM os (597 to 604),
//   605 (607 (608 name)) RELATED_SYSTEM name, 609 (611 (612 name)) QUEUE_MANAGER name
//   tokens: 934 identifier name, 935 string name, 936 real number, 937 integer
#include "libs/wfimport/kvl_parser.h"

#include "libs/wfimport/kvl_grammar.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

struct OperatingSystemKeyword {
    const char* keyword;
    int32_t production;
};
// NodeClause compares these words in order and exactly, including case; the number becomes the
// production of an empty node.
constexpr OperatingSystemKeyword kOperatingSystems[] = {
    {"ORVIOS", 597}, {"QUENIX", 598}, {"HPUX", 599},    {"SOLARIS", 600},
    {"WIN95", 601},  {"WINNT", 602},  {"WINDOWS", 603}, {"MAINVAULT", 604},
};

}  // namespace

KvlGrammar::KvlGrammar(std::string_view text, KvlParseTree& tree, KvlParseResult& result)
    : lexer_(text), tree_(tree), result_(result) {
    // Loads the first token, since the productions decide by current_ without reading first. This
    // may already throw KvlParseStop, for instance when the text opens with an unknown character.
    Shift();
}

int32_t KvlGrammar::Goal() {
    const int32_t definitions = Definitions();
    if (current_.kind != KvlTokenKind::End) SyntaxError();
    return Reduce(1, {definitions});
}

void KvlGrammar::Shift() {
    current_ = lexer_.Next();
    // Bad tokens stop the parse here, so no production has to handle them. current_ already holds
    // the bad token, and the error names its place.
    if (current_.kind == KvlTokenKind::Bad) SyntaxError();
}

// The kind is compared too, so a quoted 'END' is a String and never acts as the keyword.
bool KvlGrammar::At(const char* keyword) const {
    return current_.kind == KvlTokenKind::Identifier && current_.text == keyword;
}

bool KvlGrammar::AtPunctuation(char c) const {
    return current_.kind == KvlTokenKind::Punctuation && current_.text.size() == 1 && current_.text[0] == c;
}

void KvlGrammar::Expect(const char* keyword) {
    if (!At(keyword)) SyntaxError();
    Shift();
}

void KvlGrammar::ExpectPunctuation(char c) {
    if (!AtPunctuation(c)) SyntaxError();
    Shift();
}

// Does not return. The result is filled before the throw because it belongs to ParseKvl and
// outlives the grammar, while the exception itself carries nothing.
void KvlGrammar::SyntaxError() {
    result_.status = KvlParseStatus::SyntaxError;
    result_.line = current_.line;
    result_.offset = current_.offset;
    // The End token has an empty text, so a word stands in for it in the message.
    result_.token = current_.kind == KvlTokenKind::End ? std::string("EOF") : current_.text;
    result_.message = KvlSyntaxErrorText(result_.line, result_.offset, result_.token);
    throw KvlParseStop{};
}

int32_t KvlGrammar::Reduce(int32_t production, const std::vector<int32_t>& children) {
    // Checked before each inner node is made. Leaves share the registry and count towards the
    // bound as well.
    if (tree_.Count() >= kKvlMaxNodes) {
        result_.status = KvlParseStatus::TooLarge;
        result_.line = current_.line;
        result_.message = "The KVL file is too large to import";
        throw KvlParseStop{};
    }
    return tree_.ReduceProduction(production, children);
}

int32_t KvlGrammar::Token(int32_t production) {
    // The leaf must be made before the Shift, which replaces current_ and its text.
    const int32_t index = tree_.ReduceToken(production, current_.text);
    Shift();
    return index;
}

// A right-recursive list built from the right, so that its length costs no stack.
int32_t KvlGrammar::FoldList(int32_t production, const std::vector<int32_t>& items) {
    // Items a, b, c become P(c), then P(b, P(c)), then P(a, P(b, P(c))), and the last is returned.
    // An empty list returns 0, which adds no child when passed to Reduce.
    int32_t tail = 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        tail = tail ? Reduce(production, {*it, tail}) : Reduce(production, {*it});
    return tail;
}

// Reads until the end of the text, one definition per round, and folds the collected items only
// afterwards, so a long file does not deepen the call stack.
int32_t KvlGrammar::Definitions() {
    std::vector<int32_t> items;
    while (current_.kind != KvlTokenKind::End) {
        // "UPDATE" before a staff, topology or node definition: the update mode (24) holds for that
        // definition.
        const KvlToken next = At("UPDATE") ? Peek(1) : KvlToken{};
        // Without UPDATE, next is a default token of kind End, so this is false.
        const bool node = next.kind == KvlTokenKind::Identifier && next.text == "NODE";
        if (AtStaffDefinition(next) || AtTopologyDefinition(next) || node) {
            Shift();
            const int32_t update = Reduce(24, {});
            // Chosen after the Shift, so current_ is now the token that was peeked at.
            // NodeDefinition returns a bare 587 node, so the 31 around it is added here, as
            // SectionItem does for a node without UPDATE.
            const int32_t definition = node                          ? Reduce(31, {NodeDefinition()})
                                       : AtStaffDefinition(current_) ? StaffDefinition()
                                                                     : TopologyDefinition();
            items.push_back(Reduce(20, {update, definition}));
            continue;
        }
        items.push_back(Reduce(20, {SectionItem()}));
    }
    // A text of nothing but blanks and comments gets this far and is reported as a syntax error at
    // EOF.
    if (items.empty()) SyntaxError();
    return FoldList(18, items);
}

// Picks the production by the current word. The result is not yet wrapped in 20; Definitions does
// that for both of its paths.
int32_t KvlGrammar::SectionItem() {
    if (At("CODEPAGE")) {
        Shift();
        if (current_.kind != KvlTokenKind::Integer) SyntaxError();
        return Reduce(21, {Token(kKvlTokenNumber)});
    }
    if (At("TW_RELEASE")) {
        Shift();
        std::vector<int32_t> children{Name()};
        // The number is optional: without it, the 22 node has the name as its only child.
        if (current_.kind == KvlTokenKind::Integer) children.push_back(Token(kKvlTokenNumber));
        return Reduce(22, children);
    }
    if (At("NODE")) return Reduce(31, {NodeDefinition()});
    if (At("PROCESS")) return Reduce(19, {ProcessDefinition()});
    if (At("STRUCTURE")) return StructureDefinition();
    if (At("PROGRAM")) return ProgramDefinition();
    if (AtStaffDefinition(current_)) return StaffDefinition();
    if (At("QUEUE_MANAGER")) return QueueManager();
    if (AtTopologyDefinition(current_)) return TopologyDefinition();
    // A word that starts no known section gets its own status and message and stops the whole
    // parse, with no attempt to skip the section. A number, quoted name or punctuation mark here
    // is an ordinary syntax error.
    if (current_.kind == KvlTokenKind::Identifier) {
        result_.status = KvlParseStatus::UnknownSection;
        result_.line = current_.line;
        result_.offset = current_.offset;
        result_.token = current_.text;
        result_.message = "The KVL section (" + current_.text + ") in line (" + std::to_string(current_.line) +
                          ") cannot be imported";
        throw KvlParseStop{};
    }
    SyntaxError();
}

// Keywords are identifiers to the lexer, so an unquoted keyword is accepted as a name wherever a
// name is expected. The production of the leaf keeps whether the name was quoted.
int32_t KvlGrammar::Name() {
    if (current_.kind == KvlTokenKind::Identifier) return Token(kKvlTokenIdentifierName);
    if (current_.kind == KvlTokenKind::String) return Token(kKvlTokenStringName);
    SyntaxError();
}

int32_t KvlGrammar::StringText() {
    if (current_.kind != KvlTokenKind::String) SyntaxError();
    return Token(kKvlTokenStringName);
}

// A sign is part of the Integer token, so "-5" passes; "5.0" is a Float and is refused.
int32_t KvlGrammar::Number() {
    if (current_.kind != KvlTokenKind::Integer) SyntaxError();
    return Token(kKvlTokenNumber);
}

// NODE N1 DESCRIPTION 'x' END N1 becomes 587(588(934), 591(593(594(935)))). Without clauses the
// 591 child is left out entirely. The clause loop also ends on a truncated file, because
// NodeClause raises a syntax error at the end of the text.
int32_t KvlGrammar::NodeDefinition() {
    Expect("NODE");
    const int32_t name = Reduce(588, {Name()});
    std::vector<int32_t> clauses;
    while (!At("END")) clauses.push_back(NodeClause());
    Expect("END");
    // The call moves past the name; the index it returns is dropped, so no parent links to that
    // leaf.
    Name();  // the closing name repeats the node's; it makes no node of its own
    if (clauses.empty()) return Reduce(587, {name});
    return Reduce(587, {name, Reduce(591, {FoldList(593, clauses)})});
}

// Each clause is known by its first word and returns one node. Any other token is a syntax error,
// so a clause is never silently left out of the tree.
int32_t KvlGrammar::NodeClause() {
    if (At("DESCRIPTION")) {
        Shift();
        return Reduce(594, {StringText()});
    }
    if (At("DOCUMENTATION")) {
        Shift();
        return Reduce(595, {StringText()});
    }
    if (At("OPERATING_SYSTEM")) {
        Shift();
        for (const auto& os : kOperatingSystems) {
            if (At(os.keyword)) {
                Shift();
                // The inner node has no children: its production number alone tells the system, so
                // OPERATING_SYSTEM WINNT becomes 596(602).
                return Reduce(596, {Reduce(os.production, {})});
            }
        }
        SyntaxError();
    }
    if (At("RELATED_SYSTEM")) {
        Shift();
        // Built from the inside out, as Reduce needs the index of a finished child: the name leaf,
        // then 608, 607 and 605.
        return Reduce(605, {Reduce(607, {Reduce(608, {Name()})})});
    }
    if (At("QUEUE_MANAGER")) {
        Shift();
        return Reduce(609, {Reduce(611, {Reduce(612, {Name()})})});
    }
    SyntaxError();
}

namespace {

// Text that no KVL file holds: zero bytes (UTF-16, binary containers) and over-long lines.
bool Refuse(std::string_view text, KvlParseResult& result) {
    // Handled first, so that the search for zero bytes below always has at least one byte to look
    // at.
    if (text.empty()) {
        result.status = KvlParseStatus::NotKvlText;
        result.message = "The KVL file is empty";
        return true;
    }
    if (std::memchr(text.data(), '\0', text.size())) {
        result.status = KvlParseStatus::NotKvlText;
        result.message = "The file is not a KVL text";
        return true;
    }
    int32_t line = 1;
    size_t lineStart = 0;
    // Runs one step past the last character so that a last line without a line feed is measured
    // too. The end is tested before text[i], which keeps that step from reading beyond the text.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            // A line of exactly the bound still passes. A carriage return before the line feed
            // counts towards the length.
            if (i - lineStart > kKvlMaxLineLength) {
                result.status = KvlParseStatus::TooLarge;
                result.line = line;
                result.message = "Line (" + std::to_string(line) + ") of the KVL file is too long";
                return true;
            }
            ++line;
            lineStart = i + 1;
        }
    }
    return false;
}

}  // namespace

std::string KvlSyntaxErrorText(int32_t line, int32_t offset, const std::string& token) {
    return "Error in KVL in line (" + std::to_string(line) + ")" + " offset " + "(" + std::to_string(offset) + ")" +
           "found " + "(" + token + ")";
}

// The root points into the tree, so the caller must keep the tree for as long as it uses the
// result. Refused text never reaches the grammar and leaves the tree as it was.
KvlParseResult ParseKvl(std::string_view text, KvlParseTree& tree) {
    KvlParseResult result;
    if (Refuse(text, result)) return result;
    try {
        // Constructed inside the try because reading the first token can already stop the parse.
        KvlGrammar grammar(text, tree, result);
        result.root = tree.NodeAt(grammar.Goal());
    } catch (const KvlParseStop&) {
        // Nodes made before the stop remain in the tree, but without a root the caller has no
        // entry to a half-built one.
        result.root = nullptr;
    }
    return result;
}
