// The script language's reader (text to statements) and its runner, a walk over the statements.
// Faults inside are thrown as ScriptFault and caught at Read, Run and CallProcedure, which answer
// codes.
#include "platform/formkit/form_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace formscript {

// ---- Values ---------------------------------------------------------------------------------------

Value Value::Bool(bool b) {
    Value v;
    v.kind = Kind::boolean;
    v.boolean = b;
    return v;
}
Value Value::Number(double n) {
    Value v;
    v.kind = Kind::number;
    v.number = n;
    return v;
}
Value Value::Text(std::string s) {
    Value v;
    v.kind = Kind::text;
    v.text = std::move(s);
    return v;
}
Value Value::Of(std::shared_ptr<Object> o) {
    Value v;
    v.kind = Kind::object;
    v.object = std::move(o);
    return v;
}

namespace {

std::string NumberText(double n) {
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", n);
        return buffer;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", n);
    return buffer;
}

}  // namespace

std::string Value::AsText() const {
    switch (kind) {
    case Kind::empty: return "";
    case Kind::boolean: return boolean ? "True" : "False";
    case Kind::number: return NumberText(number);
    case Kind::text: return text;
    case Kind::object: return "";
    }
    return "";
}

std::string Error::Text() const { return line > 0 ? "Line " + std::to_string(line) + ": " + message : message; }

namespace {

struct ScriptFault {
    int line;
    std::string message;
};

[[noreturn]] void Fail(int line, std::string message) { throw ScriptFault{line, std::move(message)}; }

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The built-in constants by lower-case name; a text where `text` is set, else the number.
struct NamedConstant {
    const char* name;
    double number;
    const char* text;
};
constexpr NamedConstant kConstants[] = {
    {"vbok", 1, nullptr},          {"vbcancel", 2, nullptr},       {"vbyes", 6, nullptr},
    {"vbno", 7, nullptr},          {"vbokonly", 0, nullptr},       {"vbokcancel", 1, nullptr},
    {"vbyesno", 4, nullptr},       {"vbblack", 0, nullptr},        {"vbwhite", 0xFFFFFF, nullptr},
    {"vbred", 0xFF, nullptr},      {"vbgreen", 0xFF00, nullptr},   {"vbblue", 0xFF0000, nullptr},
    {"vbyellow", 0xFFFF, nullptr}, {"vbcyan", 0xFFFF00, nullptr},  {"vbmagenta", 0xFF00FF, nullptr},
    {"vbcrlf", 0, "\r\n"},         {"vbcr", 0, "\r"},               {"vblf", 0, "\n"},
    {"vbtab", 0, "\t"}};

int ConstantIndex(const std::string& key) {
    for (size_t i = 0; i < std::size(kConstants); ++i)
        if (key == kConstants[i].name) return static_cast<int>(i);
    return -1;
}

// ---- Tokens ---------------------------------------------------------------------------------------

enum class Tok { number, text, name, op, end_of_statement, end_of_script };

struct Token {
    Tok kind;
    std::string text;  // names as written; operators; texts without quotes
    double number = 0;
    int line = 0;
};

constexpr int kMostNesting = 64;
// Running and freeing an expression walk its tree: a long chain of operators is refused when read.
constexpr int kHighestExpression = 200;

std::vector<Token> Tokenise(const std::string& src) {
    std::vector<Token> out;
    int line = 1;
    size_t i = 0;
    const auto push = [&](Tok kind, std::string text, double number = 0) { out.push_back(Token{kind, std::move(text), number, line}); };
    const auto endStatement = [&] {
        if (!out.empty() && out.back().kind != Tok::end_of_statement) push(Tok::end_of_statement, "");
    };
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\n') {
            endStatement();
            ++line;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '\'') {
            while (i < src.size() && src[i] != '\n') ++i;
            continue;
        }
        if (c == ':') {
            endStatement();
            ++i;
            continue;
        }
        if (c == '_' && (i + 1 == src.size() || src[i + 1] == '\n' || src[i + 1] == '\r' || src[i + 1] == ' ' || src[i + 1] == '\t')) {
            // A line continuation: the statement goes on at the next line.
            size_t j = i + 1;
            while (j < src.size() && (src[j] == ' ' || src[j] == '\t' || src[j] == '\r')) ++j;
            if (j < src.size() && src[j] != '\n') Fail(line, "Expected the end of the line after '_'");
            if (j < src.size()) ++line;
            i = j + 1;
            continue;
        }
        if (c == '"') {
            std::string text;
            ++i;
            for (;;) {
                if (i >= src.size() || src[i] == '\n') Fail(line, "Unterminated text: a '\"' is missing");
                if (src[i] == '"') {
                    if (i + 1 < src.size() && src[i + 1] == '"') {
                        text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += src[i++];
            }
            push(Tok::text, text);
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < src.size() && std::isdigit(static_cast<unsigned char>(src[i + 1])))) {
            size_t j = i;
            while (j < src.size() && (std::isdigit(static_cast<unsigned char>(src[j])) || src[j] == '.')) ++j;
            if (j < src.size() && (src[j] == 'e' || src[j] == 'E')) {
                size_t k = j + 1;
                if (k < src.size() && (src[k] == '+' || src[k] == '-')) ++k;
                if (k < src.size() && std::isdigit(static_cast<unsigned char>(src[k]))) {
                    j = k;
                    while (j < src.size() && std::isdigit(static_cast<unsigned char>(src[j]))) ++j;
                }
            }
            const std::string digits = src.substr(i, j - i);
            if (std::count(digits.begin(), digits.end(), '.') > 1) Fail(line, "Bad number '" + digits + "'");
            push(Tok::number, digits, std::strtod(digits.c_str(), nullptr));
            i = j;
            continue;
        }
        if (c == '&' && i + 1 < src.size() && (src[i + 1] == 'h' || src[i + 1] == 'H')) {
            size_t j = i + 2;
            while (j < src.size() && std::isxdigit(static_cast<unsigned char>(src[j]))) ++j;
            if (j == i + 2 || j - i - 2 > 8) Fail(line, "Bad hexadecimal number");
            push(Tok::number, src.substr(i, j - i), static_cast<double>(std::strtoul(src.substr(i + 2, j - i - 2).c_str(), nullptr, 16)));
            i = j;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_')) ++j;
            std::string word = src.substr(i, j - i);
            i = j;
            if (Lower(word) == "rem") {
                while (i < src.size() && src[i] != '\n') ++i;
                continue;
            }
            push(Tok::name, word);
            continue;
        }
        static const char* const kTwo[] = {"<=", ">=", "<>"};
        bool two = false;
        for (const char* op : kTwo)
            if (src.compare(i, 2, op) == 0) {
                push(Tok::op, op);
                i += 2;
                two = true;
                break;
            }
        if (two) continue;
        if (std::string("+-*/\\^&=<>(),.").find(c) != std::string::npos) {
            push(Tok::op, std::string(1, c));
            ++i;
            continue;
        }
        Fail(line, std::string("Unexpected character '") + c + "'");
    }
    endStatement();
    push(Tok::end_of_script, "");
    return out;
}

}  // namespace

// ---- Statements -----------------------------------------------------------------------------------
// (In a named namespace: Program, declared in the header, holds them.)
namespace parsed {

// Operators, known when read, so that running compares no texts.
enum class Op { none, concat, is, add, subtract, multiply, divide, int_divide, mod, power, eq, ne, lt, gt, le, ge,
                and_, or_, xor_, not_, negate, plus };

struct Procedure;

struct Expr {
    enum class K { number, text, boolean, empty, nothing, name, member, call, unary, binary };
    K k = K::empty;
    int line = 0;
    double number = 0;
    std::string text;  // texts; names; members; operators (lower case for words)
    bool boolean = false;
    int height = 1;  // of the tree below, the node included
    std::vector<std::unique_ptr<Expr>> parts;  // member: object; call: callee then args; unary, binary
    // Names, resolved once when read: the lower-case key of variables and procedures, the built-in
    // constant of that name (or -1), and the procedure of that name once every one is read.
    Op op = Op::none;
    std::string key;
    int constant = -1;
    const Procedure* procedure = nullptr;
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

struct Stmt {
    enum class K { dim, assign, call, if_, for_, do_, exit_ };
    K k = K::call;
    int line = 0;
    std::vector<std::string> names;  // dim; for: the counter
    ExprPtr target, value;           // assign (value), call (target)
    bool isSet = false;
    std::vector<ExprPtr> conditions;  // if: one per branch; for: from, to, step
    std::vector<Block> blocks;        // if: one per condition, then the else block; loops: the body
    bool hasElse = false;
    // do: the condition before (testFirst) or after the body; until inverts it.
    bool testFirst = true, until = false, hasCondition = false;
    std::string exitWhat;  // exit: "sub", "function", "for", "do"
};

struct Procedure {
    std::string name;  // as written
    std::string key;   // lower case
    bool isFunction = false;
    std::vector<std::string> params;  // lower case
    Block body;
    int line = 0;
};

}  // namespace parsed

struct Program {
    parsed::Block top;
    std::map<std::string, parsed::Procedure> procedures;  // by lower-case name
    bool explicitNames = false;
};

namespace {

using namespace parsed;

class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    void ReadProgram(Program& program) {
        program_ = &program;
        for (;;) {
            SkipEnds();
            if (Peek().kind == Tok::end_of_script) {
                BindProcedures();
                return;
            }
            if (IsWord("sub") || IsWord("function")) {
                ReadProcedure();
                continue;
            }
            if (IsWord("private") || IsWord("public")) {
                Next();
                if (!IsWord("sub") && !IsWord("function")) Fail(Peek().line, "Expected 'Sub' or 'Function'");
                ReadProcedure();
                continue;
            }
            if (IsWord("option")) {
                Next();
                ExpectWord("explicit");
                program.explicitNames = true;
                EndStatement();
                continue;
            }
            program.top.push_back(ReadStatement());
        }
    }

private:
    // Each name read is bound to the procedure of its name, now that every one is known.
    void BindProcedures() {
        for (auto& s : program_->top) Bind(*s);
        for (auto& entry : program_->procedures)
            for (auto& s : entry.second.body) Bind(*s);
    }
    void Bind(Stmt& s) {
        if (s.target) Bind(*s.target);
        if (s.value) Bind(*s.value);
        for (auto& c : s.conditions) Bind(*c);
        for (auto& block : s.blocks)
            for (auto& inner : block) Bind(*inner);
    }
    void Bind(Expr& e) {
        if (e.k == Expr::K::name) {
            const auto p = program_->procedures.find(e.key);
            if (p != program_->procedures.end()) e.procedure = &p->second;
        }
        for (auto& part : e.parts) Bind(*part);
    }

    const Token& Peek(size_t ahead = 0) const { return t_[std::min(pos_ + ahead, t_.size() - 1)]; }
    const Token& Next() {
        const Token& token = t_[std::min(pos_, t_.size() - 1)];
        if (pos_ < t_.size() - 1) ++pos_;
        return token;
    }
    bool IsWord(const char* word, size_t ahead = 0) const {
        return Peek(ahead).kind == Tok::name && Lower(Peek(ahead).text) == word;
    }
    bool IsOp(const char* op) const { return Peek().kind == Tok::op && Peek().text == op; }
    void ExpectWord(const char* word) {
        if (!IsWord(word)) Fail(Peek().line, std::string("Expected '") + Capital(word) + "'" + Found());
        Next();
    }
    void ExpectOp(const char* op) {
        if (!IsOp(op)) Fail(Peek().line, std::string("Expected '") + op + "'" + Found());
        Next();
    }
    std::string Found() const {
        const Token& t = Peek();
        switch (t.kind) {
        case Tok::end_of_statement: return " at the end of the statement";
        case Tok::end_of_script: return " at the end of the script";
        case Tok::text: return " before \"" + t.text + "\"";
        default: return " before '" + t.text + "'";
        }
    }
    static std::string Capital(const char* word) {
        std::string s = word;
        if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        return s;
    }
    void SkipEnds() {
        while (Peek().kind == Tok::end_of_statement) Next();
    }
    void EndStatement() {
        if (Peek().kind == Tok::end_of_script) return;
        if (Peek().kind != Tok::end_of_statement) Fail(Peek().line, "Expected the end of the statement" + Found());
        Next();
    }
    std::string ReadName(const char* what) {
        if (Peek().kind != Tok::name || IsReserved(Peek().text)) Fail(Peek().line, std::string("Expected ") + what + Found());
        return Next().text;
    }
    static bool IsReserved(const std::string& word) {
        static const char* const kWords[] = {"and", "or", "not", "xor", "mod", "if", "then", "else", "elseif", "end", "for",
                                             "to", "step", "next", "do", "loop", "while", "wend", "until", "sub",
                                             "function", "dim", "set", "call", "exit", "true", "false", "empty",
                                             "nothing", "option", "byval", "byref", "private", "public", "rem", "is"};
        const std::string w = Lower(word);
        for (const char* k : kWords)
            if (w == k) return true;
        return false;
    }
    struct Depth {
        explicit Depth(Reader& r) : r_(r) {
            if (++r_.depth_ > kMostNesting) Fail(r_.Peek().line, "The script nests too deeply");
        }
        ~Depth() { --r_.depth_; }
        Reader& r_;
    };

    void ReadProcedure() {
        const int line = Peek().line;
        const bool isFunction = IsWord("function");
        Next();
        Procedure p;
        p.isFunction = isFunction;
        p.line = line;
        p.name = ReadName(isFunction ? "a function name" : "a sub name");
        if (IsOp("(")) {
            Next();
            if (!IsOp(")"))
                for (;;) {
                    if (IsWord("byval") || IsWord("byref")) Next();
                    const std::string param = Lower(ReadName("a parameter name"));
                    if (std::find(p.params.begin(), p.params.end(), param) != p.params.end())
                        Fail(Peek().line, "The parameter '" + param + "' is named twice");
                    p.params.push_back(param);
                    if (!IsOp(",")) break;
                    Next();
                }
            ExpectOp(")");
        }
        EndStatement();
        p.body = ReadBlock([&] { return IsWord("end"); }, line, isFunction ? "Function" : "Sub",
                           isFunction ? "End Function" : "End Sub");
        ExpectWord("end");
        ExpectWord(isFunction ? "function" : "sub");
        EndStatement();
        p.key = Lower(p.name);
        const std::string key = p.key;
        if (program_->procedures.count(key)) Fail(line, "'" + p.name + "' is defined twice");
        program_->procedures.emplace(key, std::move(p));
    }

    // Statements up to a word that `stop` recognises (not consumed); at the script's end, the
    // statement that opened the block is named with the word that should have closed it.
    Block ReadBlock(const std::function<bool()>& stop, int openLine, const char* opener, const char* closer) {
        Depth depth(*this);
        Block block;
        for (;;) {
            SkipEnds();
            if (Peek().kind == Tok::end_of_script) Fail(openLine, std::string("'") + opener + "' has no '" + closer + "'");
            if (stop()) return block;
            if (IsWord("sub") || IsWord("function")) Fail(Peek().line, "A Sub or Function cannot stand inside another statement");
            block.push_back(ReadStatement());
        }
    }

    std::unique_ptr<Stmt> ReadStatement() {
        Depth depth(*this);
        auto s = std::make_unique<Stmt>();
        s->line = Peek().line;
        if (IsWord("dim")) {
            Next();
            s->k = Stmt::K::dim;
            for (;;) {
                s->names.push_back(Lower(ReadName("a variable name")));
                if (IsOp("(")) Fail(Peek().line, "Arrays are not supported");
                if (!IsOp(",")) break;
                Next();
            }
            EndStatement();
            return s;
        }
        if (IsWord("if")) return ReadIf(std::move(s));
        if (IsWord("for")) {
            Next();
            s->k = Stmt::K::for_;
            s->names.push_back(Lower(ReadName("a counter name")));
            ExpectOp("=");
            s->conditions.push_back(ReadExpr());
            ExpectWord("to");
            s->conditions.push_back(ReadExpr());
            if (IsWord("step")) {
                Next();
                s->conditions.push_back(ReadExpr());
            }
            EndStatement();
            s->blocks.push_back(ReadBlock([&] { return IsWord("next"); }, s->line, "For", "Next"));
            ExpectWord("next");
            if (Peek().kind == Tok::name) {
                if (Lower(Next().text) != s->names[0]) Fail(s->line, "'Next' names another counter than 'For'");
            }
            EndStatement();
            return s;
        }
        if (IsWord("do")) {
            Next();
            s->k = Stmt::K::do_;
            if (IsWord("while") || IsWord("until")) {
                s->until = IsWord("until");
                Next();
                s->hasCondition = true;
                s->conditions.push_back(ReadExpr());
            }
            EndStatement();
            s->blocks.push_back(ReadBlock([&] { return IsWord("loop"); }, s->line, "Do", "Loop"));
            ExpectWord("loop");
            if (IsWord("while") || IsWord("until")) {
                if (s->hasCondition) Fail(Peek().line, "A Do loop takes its condition once, after 'Do' or after 'Loop'");
                s->until = IsWord("until");
                Next();
                s->hasCondition = true;
                s->testFirst = false;
                s->conditions.push_back(ReadExpr());
            }
            EndStatement();
            return s;
        }
        if (IsWord("while")) {
            Next();
            s->k = Stmt::K::do_;
            s->hasCondition = true;
            s->conditions.push_back(ReadExpr());
            EndStatement();
            s->blocks.push_back(ReadBlock([&] { return IsWord("wend"); }, s->line, "While", "Wend"));
            ExpectWord("wend");
            EndStatement();
            return s;
        }
        ReadSimple(*s);
        EndStatement();
        return s;
    }

    void ReadExit(Stmt& s) {
        Next();
        s.k = Stmt::K::exit_;
        if (!IsWord("sub") && !IsWord("function") && !IsWord("for") && !IsWord("do"))
            Fail(Peek().line, "Expected 'Sub', 'Function', 'For' or 'Do' after 'Exit'");
        s.exitWhat = Lower(Next().text);
    }

    // An assignment, a call or an Exit, up to the end of the statement (not consumed).
    void ReadSimple(Stmt& s) {
        if (IsWord("exit")) {
            ReadExit(s);
            return;
        }
        if (IsWord("set")) {
            Next();
            s.isSet = true;
        }
        const bool call = !s.isSet && IsWord("call");
        if (call) Next();
        if (Peek().kind != Tok::name || IsReserved(Peek().text)) Fail(Peek().line, "Expected a statement" + Found());
        const size_t start = pos_;
        ExprPtr target = ReadPostfix();
        if (!call && !s.isSet && target->k == Expr::K::call && !IsOp("=") && Peek().kind != Tok::end_of_statement &&
            Peek().kind != Tok::end_of_script && !IsWord("else")) {
            // "MsgBox (a) & b": the parenthesis opened the first argument, not an argument list.
            pos_ = start;
            target = ReadPostfix();
            while (target->k == Expr::K::call) target = std::move(target->parts[0]);
            pos_ = start;
            while (!(Peek().kind == Tok::op && Peek().text == "(")) Next();
            std::vector<ExprPtr> args;
            for (;;) {
                args.push_back(ReadExpr());
                if (!IsOp(",")) break;
                Next();
            }
            s.k = Stmt::K::call;
            s.target = MakeCall(std::move(target), std::move(args));
            return;
        }
        if (!call && IsOp("=")) {
            Next();
            if (target->k != Expr::K::name && target->k != Expr::K::member)
                Fail(s.line, "Only a variable or a property can be assigned");
            s.k = Stmt::K::assign;
            s.target = std::move(target);
            s.value = ReadExpr();
            return;
        }
        if (s.isSet) Fail(Peek().line, "Expected '='" + Found());
        s.k = Stmt::K::call;
        if (target->k == Expr::K::call || Peek().kind == Tok::end_of_statement || Peek().kind == Tok::end_of_script ||
            IsWord("else")) {
            if (target->k != Expr::K::call) target = MakeCall(std::move(target), {});
            s.target = std::move(target);
            return;
        }
        // A call without parentheses: its arguments follow, separated by commas.
        std::vector<ExprPtr> args;
        for (;;) {
            args.push_back(ReadExpr());
            if (!IsOp(",")) break;
            Next();
        }
        s.target = MakeCall(std::move(target), std::move(args));
    }

    static ExprPtr MakeCall(ExprPtr callee, std::vector<ExprPtr> args) {
        auto e = std::make_unique<Expr>();
        e->k = Expr::K::call;
        e->line = callee->line;
        e->parts.push_back(std::move(callee));
        for (ExprPtr& a : args) e->parts.push_back(std::move(a));
        return Grown(std::move(e));
    }

    std::unique_ptr<Stmt> ReadIf(std::unique_ptr<Stmt> s) {
        Next();
        s->k = Stmt::K::if_;
        s->conditions.push_back(ReadExpr());
        ExpectWord("then");
        if (Peek().kind != Tok::end_of_statement && Peek().kind != Tok::end_of_script) {
            // The one-line If: statements up to the line's end, an Else part optional.
            Block then;
            for (;;) {
                auto inner = std::make_unique<Stmt>();
                inner->line = Peek().line;
                ReadSimple(*inner);
                then.push_back(std::move(inner));
                if (IsWord("else") || Peek().kind != Tok::end_of_statement || Peek(1).line != s->line ||
                    Peek(1).kind == Tok::end_of_script)
                    break;
                Next();  // a ':' inside the line
            }
            s->blocks.push_back(std::move(then));
            if (IsWord("else")) {
                Next();
                Block other;
                auto inner = std::make_unique<Stmt>();
                inner->line = Peek().line;
                ReadSimple(*inner);
                other.push_back(std::move(inner));
                s->blocks.push_back(std::move(other));
                s->hasElse = true;
            }
            EndStatement();
            return s;
        }
        EndStatement();
        const auto stop = [&] { return IsWord("elseif") || IsWord("else") || IsWord("end"); };
        s->blocks.push_back(ReadBlock(stop, s->line, "If", "End If"));
        while (IsWord("elseif")) {
            Next();
            s->conditions.push_back(ReadExpr());
            ExpectWord("then");
            EndStatement();
            s->blocks.push_back(ReadBlock(stop, s->line, "If", "End If"));
        }
        if (IsWord("else")) {
            Next();
            EndStatement();
            s->blocks.push_back(ReadBlock([&] { return IsWord("end"); }, s->line, "If", "End If"));
            s->hasElse = true;
        }
        ExpectWord("end");
        ExpectWord("if");
        EndStatement();
        return s;
    }

    // ---- Expressions, lowest precedence first ----
    static ExprPtr Grown(ExprPtr e) {
        for (const ExprPtr& part : e->parts) e->height = std::max(e->height, part->height + 1);
        if (e->height > kHighestExpression) Fail(e->line, "The expression is too long");
        return e;
    }
    ExprPtr Binary(const std::string& op, ExprPtr a, ExprPtr b, int line) {
        auto e = std::make_unique<Expr>();
        e->k = Expr::K::binary;
        e->text = op;
        e->op = BinaryOp(op);
        e->line = line;
        e->parts.push_back(std::move(a));
        e->parts.push_back(std::move(b));
        return Grown(std::move(e));
    }
    static Op BinaryOp(const std::string& op) {
        static const std::pair<const char*, Op> kOps[] = {
            {"&", Op::concat}, {"is", Op::is},  {"+", Op::add},   {"-", Op::subtract}, {"*", Op::multiply},
            {"/", Op::divide}, {"\\", Op::int_divide}, {"mod", Op::mod}, {"^", Op::power},  {"=", Op::eq},
            {"<>", Op::ne},    {"<", Op::lt},   {">", Op::gt},    {"<=", Op::le},      {">=", Op::ge},
            {"and", Op::and_}, {"or", Op::or_}, {"xor", Op::xor_}};
        for (const auto& [text, value] : kOps)
            if (op == text) return value;
        return Op::none;
    }
    ExprPtr ReadExpr() {
        Depth depth(*this);
        return ReadXor();
    }
    ExprPtr ReadXor() {
        ExprPtr a = ReadOr();
        while (IsWord("xor")) {
            const int line = Next().line;
            a = Binary("xor", std::move(a), ReadOr(), line);
        }
        return a;
    }
    ExprPtr ReadOr() {
        ExprPtr a = ReadAnd();
        while (IsWord("or")) {
            const int line = Next().line;
            a = Binary("or", std::move(a), ReadAnd(), line);
        }
        return a;
    }
    ExprPtr ReadAnd() {
        ExprPtr a = ReadNot();
        while (IsWord("and")) {
            const int line = Next().line;
            a = Binary("and", std::move(a), ReadNot(), line);
        }
        return a;
    }
    ExprPtr ReadNot() {
        if (IsWord("not")) {
            Depth depth(*this);
            auto e = std::make_unique<Expr>();
            e->k = Expr::K::unary;
            e->text = "not";
            e->op = Op::not_;
            e->line = Next().line;
            e->parts.push_back(ReadNot());
            return Grown(std::move(e));
        }
        return ReadCompare();
    }
    ExprPtr ReadCompare() {
        ExprPtr a = ReadConcat();
        while (IsOp("=") || IsOp("<>") || IsOp("<") || IsOp(">") || IsOp("<=") || IsOp(">=") || IsWord("is")) {
            const Token op = Next();
            a = Binary(op.kind == Tok::name ? "is" : op.text, std::move(a), ReadConcat(), op.line);
        }
        return a;
    }
    ExprPtr ReadConcat() {
        ExprPtr a = ReadAdd();
        while (IsOp("&")) {
            const int line = Next().line;
            a = Binary("&", std::move(a), ReadAdd(), line);
        }
        return a;
    }
    ExprPtr ReadAdd() {
        ExprPtr a = ReadMod();
        while (IsOp("+") || IsOp("-")) {
            const Token op = Next();
            a = Binary(op.text, std::move(a), ReadMod(), op.line);
        }
        return a;
    }
    ExprPtr ReadMod() {
        ExprPtr a = ReadIntDiv();
        while (IsWord("mod")) {
            const int line = Next().line;
            a = Binary("mod", std::move(a), ReadIntDiv(), line);
        }
        return a;
    }
    ExprPtr ReadIntDiv() {
        ExprPtr a = ReadMul();
        while (IsOp("\\")) {
            const int line = Next().line;
            a = Binary("\\", std::move(a), ReadMul(), line);
        }
        return a;
    }
    ExprPtr ReadMul() {
        ExprPtr a = ReadNegate();
        while (IsOp("*") || IsOp("/")) {
            const Token op = Next();
            a = Binary(op.text, std::move(a), ReadNegate(), op.line);
        }
        return a;
    }
    ExprPtr ReadNegate() {
        if (IsOp("-") || IsOp("+")) {
            Depth depth(*this);
            const Token op = Next();
            auto e = std::make_unique<Expr>();
            e->k = Expr::K::unary;
            e->text = op.text;
            e->op = op.text == "-" ? Op::negate : Op::plus;
            e->line = op.line;
            e->parts.push_back(ReadNegate());
            return Grown(std::move(e));
        }
        return ReadPower();
    }
    ExprPtr ReadPower() {
        ExprPtr a = ReadPostfix();
        while (IsOp("^")) {
            const int line = Next().line;
            a = Binary("^", std::move(a), ReadPostfix(), line);
        }
        return a;
    }
    ExprPtr ReadPostfix() {
        ExprPtr e = ReadPrimary();
        for (;;) {
            if (IsOp(".")) {
                const int line = Next().line;
                if (Peek().kind != Tok::name) Fail(Peek().line, "Expected a property or method name after '.'" + Found());
                auto m = std::make_unique<Expr>();
                m->k = Expr::K::member;
                m->line = line;
                m->text = Next().text;
                m->parts.push_back(std::move(e));
                e = Grown(std::move(m));
                continue;
            }
            if (IsOp("(") && (e->k == Expr::K::name || e->k == Expr::K::member)) {
                Next();
                std::vector<ExprPtr> args;
                if (!IsOp(")"))
                    for (;;) {
                        args.push_back(ReadExpr());
                        if (!IsOp(",")) break;
                        Next();
                    }
                ExpectOp(")");
                e = MakeCall(std::move(e), std::move(args));
                continue;
            }
            return e;
        }
    }
    ExprPtr ReadPrimary() {
        auto e = std::make_unique<Expr>();
        const Token& t = Peek();
        e->line = t.line;
        switch (t.kind) {
        case Tok::number:
            e->k = Expr::K::number;
            e->number = Next().number;
            return e;
        case Tok::text:
            e->k = Expr::K::text;
            e->text = Next().text;
            return e;
        case Tok::op:
            if (t.text == "(") {
                Next();
                ExprPtr inner = ReadExpr();
                ExpectOp(")");
                return inner;
            }
            break;
        case Tok::name: {
            const std::string w = Lower(t.text);
            if (w == "true" || w == "false") {
                e->k = Expr::K::boolean;
                e->boolean = w == "true";
                Next();
                return e;
            }
            if (w == "empty") {
                e->k = Expr::K::empty;
                Next();
                return e;
            }
            if (w == "nothing") {
                e->k = Expr::K::nothing;
                Next();
                return e;
            }
            if (IsReserved(t.text)) break;
            e->k = Expr::K::name;
            e->text = Next().text;
            e->key = w;
            e->constant = ConstantIndex(w);
            return e;
        }
        default: break;
        }
        Fail(t.line, "Expected a value" + Found());
    }

    std::vector<Token> t_;
    size_t pos_ = 0;
    int depth_ = 0;
    Program* program_ = nullptr;
};

// ---- Running --------------------------------------------------------------------------------------

constexpr int kMostCalls = 100;
constexpr long kMostSteps = 2000000;

enum class Flow { normal, exit_sub, exit_for, exit_do };

struct Frame {
    std::map<std::string, Value> locals;
    const Procedure* procedure = nullptr;
    Value result;
};

bool IsNumericText(const std::string& s, double* n) {
    const char* begin = s.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (!*begin) return false;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (!end || *end) return false;
    if (n) *n = v;
    return true;
}

class Runner {
public:
    Runner(const Program& program, std::map<std::string, Value>& globals, Host& host)
        : program_(program), globals_(globals), host_(host) {}

    void RunTop() {
        Frame frame;
        frames_.push_back(&frame);
        const Flow flow = RunBlock(program_.top);
        frames_.pop_back();
        if (flow == Flow::exit_for || flow == Flow::exit_do) Fail(0, "'Exit' outside its loop");
    }

    Value CallProcedure(const Procedure& p, std::vector<Value> args, int line) {
        if (args.size() != p.params.size())
            Fail(line, "'" + p.name + "' takes " + std::to_string(p.params.size()) + " argument" +
                           (p.params.size() == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
        if (static_cast<int>(frames_.size()) > kMostCalls) Fail(line, "Out of stack space: '" + p.name + "' calls too deep");
        Frame frame;
        frame.procedure = &p;
        for (size_t i = 0; i < args.size(); ++i) frame.locals[p.params[i]] = std::move(args[i]);
        frames_.push_back(&frame);
        const Flow flow = RunBlock(p.body);
        frames_.pop_back();
        if (flow == Flow::exit_for || flow == Flow::exit_do) Fail(p.line, "'Exit' outside its loop");
        return frame.result;
    }

private:
    Frame& Top() { return *frames_.back(); }

    void Step(int line) {
        if (++steps_ > kMostSteps) Fail(line, "The script ran too long and was stopped");
    }

    Flow RunBlock(const Block& block) {
        for (const auto& s : block) {
            const Flow flow = RunStatement(*s);
            if (flow != Flow::normal) return flow;
        }
        return Flow::normal;
    }

    Flow RunStatement(const Stmt& s) {
        Step(s.line);
        switch (s.k) {
        case Stmt::K::dim:
            for (const std::string& name : s.names) {
                std::map<std::string, Value>& scope = Top().procedure ? Top().locals : globals_;
                scope.emplace(name, Value());
            }
            return Flow::normal;
        case Stmt::K::assign: Assign(*s.target, Eval(*s.value), s.isSet, s.line); return Flow::normal;
        case Stmt::K::call: Eval(*s.target, true); return Flow::normal;
        case Stmt::K::if_:
            for (size_t i = 0; i < s.conditions.size(); ++i)
                if (Truth(Eval(*s.conditions[i]), s.conditions[i]->line)) return RunBlock(s.blocks[i]);
            if (s.hasElse) return RunBlock(s.blocks.back());
            return Flow::normal;
        case Stmt::K::for_: {
            const double from = ToNumber(Eval(*s.conditions[0]), s.line);
            const double to = ToNumber(Eval(*s.conditions[1]), s.line);
            const double step = s.conditions.size() > 2 ? ToNumber(Eval(*s.conditions[2]), s.line) : 1;
            if (step == 0) Fail(s.line, "A For loop's Step must not be 0");
            SetVariable(s.names[0], Value::Number(from));
            for (;;) {
                const double now = ToNumber(GetVariable(s.names[0], s.line), s.line);
                if (step > 0 ? now > to : now < to) break;
                const Flow flow = RunBlock(s.blocks[0]);
                if (flow == Flow::exit_for) break;
                if (flow != Flow::normal) return flow;
                SetVariable(s.names[0], Value::Number(ToNumber(GetVariable(s.names[0], s.line), s.line) + step));
                Step(s.line);
            }
            return Flow::normal;
        }
        case Stmt::K::do_:
            for (;;) {
                if (s.hasCondition && s.testFirst && Truth(Eval(*s.conditions[0]), s.line) == s.until) break;
                const Flow flow = RunBlock(s.blocks[0]);
                if (flow == Flow::exit_do) break;
                if (flow != Flow::normal) return flow;
                if (s.hasCondition && !s.testFirst && Truth(Eval(*s.conditions[0]), s.line) == s.until) break;
                Step(s.line);
            }
            return Flow::normal;
        case Stmt::K::exit_:
            if (s.exitWhat == "for") return Flow::exit_for;
            if (s.exitWhat == "do") return Flow::exit_do;
            if (!Top().procedure) Fail(s.line, "'Exit " + Capitalised(s.exitWhat) + "' outside a Sub or Function");
            if ((s.exitWhat == "function") != Top().procedure->isFunction)
                Fail(s.line, "'Exit " + Capitalised(s.exitWhat) + "' inside a " + (Top().procedure->isFunction ? "Function" : "Sub"));
            return Flow::exit_sub;
        }
        return Flow::normal;
    }

    static std::string Capitalised(std::string s) {
        if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        return s;
    }

    // ---- Variables ----
    Value* FindVariable(const std::string& name) {
        Frame& frame = Top();
        if (frame.procedure) {
            if (frame.procedure->isFunction && frame.procedure->key == name) return &frame.result;
            auto local = frame.locals.find(name);
            if (local != frame.locals.end()) return &local->second;
        }
        auto global = globals_.find(name);
        return global == globals_.end() ? nullptr : &global->second;
    }
    Value GetVariable(const std::string& name, int line) {
        if (Value* v = FindVariable(name)) return *v;
        Fail(line, "Variable is undefined: '" + name + "'");
    }
    void SetVariable(const std::string& name, Value value) {
        if (Value* v = FindVariable(name)) {
            *v = std::move(value);
            return;
        }
        std::map<std::string, Value>& scope = Top().procedure ? Top().locals : globals_;
        scope[name] = std::move(value);
    }

    void Assign(const Expr& target, Value value, bool isSet, int line) {
        if (isSet && value.kind != Value::Kind::object) Fail(line, "'Set' needs an object");
        if (!isSet && value.kind == Value::Kind::object && target.k == Expr::K::name)
            Fail(line, "An object is assigned with 'Set'");
        if (target.k == Expr::K::name) {
            const std::string& name = target.key;
            if (program_.explicitNames && !FindVariable(name)) Fail(line, "Variable is undefined: '" + target.text + "'");
            if (!FindVariable(name) && target.procedure) Fail(line, "'" + target.text + "' is a procedure, not a variable");
            SetVariable(name, std::move(value));
            return;
        }
        const Value object = Eval(*target.parts[0]);
        if (object.kind != Value::Kind::object || !object.object) Fail(line, "Object required before '." + target.text + "'");
        std::string error;
        if (!object.object->Set(target.text, value, error))
            Fail(line, error.empty() ? "Object doesn't support the property '" + target.text + "'" : error);
    }

    // ---- Expressions ----
    Value Eval(const Expr& e, bool statement = false) {
        switch (e.k) {
        case Expr::K::number: return Value::Number(e.number);
        case Expr::K::text: return Value::Text(e.text);
        case Expr::K::boolean: return Value::Bool(e.boolean);
        case Expr::K::empty: return Value();
        case Expr::K::nothing: {
            Value v;
            v.kind = Value::Kind::object;
            return v;
        }
        case Expr::K::name: return EvalName(e);
        case Expr::K::member: {
            const Value object = Eval(*e.parts[0]);
            if (object.kind != Value::Kind::object || !object.object) Fail(e.line, "Object required before '." + e.text + "'");
            Value out;
            std::string error;
            if (object.object->Get(e.text, out, error)) return out;
            if (error.empty() && object.object->Call(e.text, {}, out, error)) return out;
            Fail(e.line, error.empty() ? "Object doesn't support the property or method '" + e.text + "'" : error);
        }
        case Expr::K::call: return EvalCall(e, statement);
        case Expr::K::unary: {
            const Value a = Eval(*e.parts[0]);
            if (e.op == Op::not_) {
                if (a.kind == Value::Kind::boolean) return Value::Bool(!a.boolean);
                return Value::Number(static_cast<double>(~ToInteger(a, e.line)));
            }
            const double n = ToNumber(a, e.line);
            return Value::Number(e.op == Op::negate ? -n : n);
        }
        case Expr::K::binary: return EvalBinary(e);
        }
        return Value();
    }

    Value EvalName(const Expr& e) {
        if (Value* v = FindVariable(e.key)) return *v;
        if (e.procedure) return CallProcedure(*e.procedure, {}, e.line);
        if (std::shared_ptr<Object> object = host_.Find(e.text)) return Value::Of(object);
        if (e.constant >= 0) {
            const NamedConstant& c = kConstants[e.constant];
            return c.text ? Value::Text(c.text) : Value::Number(c.number);
        }
        if (program_.explicitNames) Fail(e.line, "Variable is undefined: '" + e.text + "'");
        return Value();
    }

    Value EvalCall(const Expr& e, bool statement) {
        std::vector<Value> args;
        for (size_t i = 1; i < e.parts.size(); ++i) args.push_back(Eval(*e.parts[i]));
        const Expr& callee = *e.parts[0];
        if (callee.k == Expr::K::member) {
            const Value object = Eval(*callee.parts[0]);
            if (object.kind != Value::Kind::object || !object.object) Fail(e.line, "Object required before '." + callee.text + "'");
            Value out;
            std::string error;
            if (object.object->Call(callee.text, args, out, error)) return out;
            if (error.empty() && args.empty() && !statement && object.object->Get(callee.text, out, error)) return out;
            Fail(e.line, error.empty() ? "Object doesn't support the method '" + callee.text + "'" : error);
        }
        const std::string& name = callee.key;
        if (callee.procedure) return CallProcedure(*callee.procedure, std::move(args), e.line);
        Value out;
        if (Builtin(name, args, out, e.line)) return out;
        if (args.empty() && !statement) {
            if (Value* v = FindVariable(name)) return *v;
        }
        Fail(e.line, "Unknown Sub or Function '" + callee.text + "'");
    }

    bool Builtin(const std::string& name, const std::vector<Value>& a, Value& out, int line) {
        const auto want = [&](size_t least, size_t most) {
            if (a.size() < least || a.size() > most)
                Fail(line, "Wrong number of arguments to '" + name + "'");
        };
        const auto text = [&](size_t i) { return a[i].AsText(); };
        const auto number = [&](size_t i) { return ToNumber(a[i], line); };
        const auto count = [&](size_t i) {
            const double n = number(i);
            if (n < 0 || n > 1e9) Fail(line, "Invalid argument to '" + name + "'");
            return static_cast<size_t>(n);
        };
        if (name == "msgbox") {
            want(1, 3);
            out = Value::Number(host_.Show(text(0), a.size() > 1 ? static_cast<int>(number(1)) : 0, a.size() > 2 ? text(2) : ""));
        } else if (name == "len") {
            want(1, 1);
            out = Value::Number(static_cast<double>(text(0).size()));
        } else if (name == "left" || name == "right") {
            want(2, 2);
            const std::string s = text(0);
            const size_t n = std::min(count(1), s.size());
            out = Value::Text(name == "left" ? s.substr(0, n) : s.substr(s.size() - n));
        } else if (name == "mid") {
            want(2, 3);
            const std::string s = text(0);
            const size_t start = count(1);
            if (start < 1) Fail(line, "Invalid argument to 'mid'");
            out = Value::Text(start > s.size() ? "" : s.substr(start - 1, a.size() > 2 ? count(2) : std::string::npos));
        } else if (name == "ucase" || name == "lcase") {
            want(1, 1);
            std::string s = text(0);
            for (char& c : s) c = static_cast<char>(name == "ucase" ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
            out = Value::Text(s);
        } else if (name == "trim" || name == "ltrim" || name == "rtrim") {
            want(1, 1);
            std::string s = text(0);
            if (name != "rtrim") s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
            if (name != "ltrim") s.erase(s.find_last_not_of(' ') + 1);
            out = Value::Text(s);
        } else if (name == "instr") {
            want(2, 3);
            const size_t start = a.size() == 3 ? count(0) : 1;
            if (start < 1) Fail(line, "Invalid argument to 'instr'");
            const std::string s = text(a.size() == 3 ? 1 : 0), find = text(a.size() == 3 ? 2 : 1);
            const size_t at = start - 1 > s.size() ? std::string::npos : s.find(find, start - 1);
            out = Value::Number(at == std::string::npos ? 0 : static_cast<double>(at + 1));
        } else if (name == "replace") {
            want(3, 3);
            std::string s = text(0);
            const std::string find = text(1), with = text(2);
            if (!find.empty())
                for (size_t at = s.find(find); at != std::string::npos; at = s.find(find, at + with.size())) s.replace(at, find.size(), with);
            out = Value::Text(s);
        } else if (name == "space") {
            want(1, 1);
            out = Value::Text(std::string(std::min<size_t>(count(0), 65536), ' '));
        } else if (name == "cstr") {
            want(1, 1);
            out = Value::Text(text(0));
        } else if (name == "cint" || name == "clng") {
            want(1, 1);
            out = Value::Number(static_cast<double>(ToInteger(a[0], line)));
        } else if (name == "cdbl") {
            want(1, 1);
            out = Value::Number(number(0));
        } else if (name == "cbool") {
            want(1, 1);
            out = Value::Bool(Truth(a[0], line));
        } else if (name == "int" || name == "fix") {
            want(1, 1);
            out = Value::Number(name == "int" ? std::floor(number(0)) : std::trunc(number(0)));
        } else if (name == "abs") {
            want(1, 1);
            out = Value::Number(std::fabs(number(0)));
        } else if (name == "chr") {
            want(1, 1);
            const double n = number(0);
            if (n < 0 || n > 255) Fail(line, "Invalid argument to 'chr'");
            out = Value::Text(std::string(1, static_cast<char>(static_cast<int>(n))));
        } else if (name == "asc") {
            want(1, 1);
            const std::string s = text(0);
            if (s.empty()) Fail(line, "Invalid argument to 'asc': an empty text");
            out = Value::Number(static_cast<unsigned char>(s[0]));
        } else if (name == "isempty") {
            want(1, 1);
            out = Value::Bool(a[0].kind == Value::Kind::empty);
        } else if (name == "isnumeric") {
            want(1, 1);
            out = Value::Bool(a[0].kind == Value::Kind::number || (a[0].kind == Value::Kind::text && IsNumericText(a[0].text, nullptr)));
        } else if (name == "isobject") {
            want(1, 1);
            out = Value::Bool(a[0].kind == Value::Kind::object);
        } else if (name == "rgb") {
            want(3, 3);
            const auto part = [&](size_t i) { return static_cast<double>(std::clamp<long long>(ToInteger(a[i], line), 0, 255)); };
            out = Value::Number(part(0) + part(1) * 256 + part(2) * 65536);
        } else {
            return false;
        }
        return true;
    }

    double ToNumber(const Value& v, int line) {
        switch (v.kind) {
        case Value::Kind::empty: return 0;
        case Value::Kind::boolean: return v.boolean ? -1 : 0;
        case Value::Kind::number: return v.number;
        case Value::Kind::text: {
            double n = 0;
            if (IsNumericText(v.text, &n)) return n;
            Fail(line, "Type mismatch: \"" + v.text + "\" is not a number");
        }
        case Value::Kind::object: Fail(line, "Type mismatch: an object is not a number");
        }
        return 0;
    }
    long long ToInteger(const Value& v, int line) {
        const double n = ToNumber(v, line);
        if (!std::isfinite(n) || std::fabs(n) > 2147483647.0) Fail(line, "Overflow");
        return static_cast<long long>(std::nearbyint(n));
    }
    bool Truth(const Value& v, int line) {
        if (v.kind == Value::Kind::boolean) return v.boolean;
        return ToNumber(v, line) != 0;
    }

    Value EvalBinary(const Expr& e) {
        const std::string& op = e.text;
        const Value a = Eval(*e.parts[0]);
        const Value b = Eval(*e.parts[1]);
        const int line = e.line;
        switch (e.op) {
        case Op::concat: return Value::Text(a.AsText() + b.AsText());
        case Op::is: {
            if (a.kind != Value::Kind::object || b.kind != Value::Kind::object) Fail(line, "'Is' compares objects");
            const void* x = a.object ? a.object->Identity() : nullptr;
            const void* y = b.object ? b.object->Identity() : nullptr;
            return Value::Bool(x == y);
        }
        case Op::and_:
        case Op::or_:
        case Op::xor_: {
            if (a.kind == Value::Kind::boolean && b.kind == Value::Kind::boolean) {
                const bool r = e.op == Op::and_ ? a.boolean && b.boolean : e.op == Op::or_ ? a.boolean || b.boolean : a.boolean != b.boolean;
                return Value::Bool(r);
            }
            const long long x = ToInteger(a, line), y = ToInteger(b, line);
            return Value::Number(static_cast<double>(e.op == Op::and_ ? x & y : e.op == Op::or_ ? x | y : x ^ y));
        }
        case Op::eq:
        case Op::ne:
        case Op::lt:
        case Op::gt:
        case Op::le:
        case Op::ge: {
            if (a.kind == Value::Kind::object || b.kind == Value::Kind::object) Fail(line, "Objects cannot be compared with '" + op + "'");
            int order = 0;
            double x = 0, y = 0;
            const bool numeric = (a.kind != Value::Kind::text || IsNumericText(a.text, &x)) &&
                                 (b.kind != Value::Kind::text || IsNumericText(b.text, &y)) &&
                                 !(a.kind == Value::Kind::text && b.kind == Value::Kind::text);
            if (numeric) {
                x = ToNumber(a, line);
                y = ToNumber(b, line);
                order = x < y ? -1 : x > y ? 1 : 0;
            } else {
                const int c = a.AsText().compare(b.AsText());
                order = c < 0 ? -1 : c > 0 ? 1 : 0;
            }
            switch (e.op) {
            case Op::eq: return Value::Bool(order == 0);
            case Op::ne: return Value::Bool(order != 0);
            case Op::lt: return Value::Bool(order < 0);
            case Op::gt: return Value::Bool(order > 0);
            case Op::le: return Value::Bool(order <= 0);
            default: return Value::Bool(order >= 0);
            }
        }
        case Op::add:
            if (a.kind == Value::Kind::text && b.kind == Value::Kind::text) return Value::Text(a.text + b.text);
            return Value::Number(ToNumber(a, line) + ToNumber(b, line));
        case Op::subtract: return Value::Number(ToNumber(a, line) - ToNumber(b, line));
        case Op::multiply: return Value::Number(ToNumber(a, line) * ToNumber(b, line));
        case Op::power: return Value::Number(std::pow(ToNumber(a, line), ToNumber(b, line)));
        case Op::divide: {
            const double x = ToNumber(a, line), y = ToNumber(b, line);
            if (y == 0) Fail(line, "Division by zero");
            return Value::Number(x / y);
        }
        default: {
            const long long i = ToInteger(a, line), j = ToInteger(b, line);
            if (j == 0) Fail(line, "Division by zero");
            return Value::Number(static_cast<double>(e.op == Op::mod ? i % j : i / j));
        }
        }
    }

    const Program& program_;
    std::map<std::string, Value>& globals_;
    Host& host_;
    std::vector<Frame*> frames_;
    long steps_ = 0;
};

}  // namespace

// ---- The script -----------------------------------------------------------------------------------

Script::Script() = default;
Script::~Script() = default;
Script::Script(Script&&) noexcept = default;
Script& Script::operator=(Script&&) noexcept = default;

int Script::Read(const std::string& text, Error& error) {
    program_.reset();
    globals_.clear();
    try {
        auto program = std::make_unique<Program>();
        Reader reader(Tokenise(text));
        reader.ReadProgram(*program);
        program_ = std::move(program);
        return 0;
    } catch (const ScriptFault& fault) {
        error = Error{fault.line, fault.message};
        return kScriptReadError;
    }
}

int Script::Run(Host& host, Error& error) {
    globals_.clear();
    if (!program_) return 0;
    try {
        Runner runner(*program_, globals_, host);
        runner.RunTop();
        return 0;
    } catch (const ScriptFault& fault) {
        error = Error{fault.line, fault.message};
        return kScriptRunError;
    }
}

bool Script::HasProcedure(const std::string& name) const {
    return program_ && program_->procedures.count(Lower(name)) != 0;
}

int Script::CallProcedure(Host& host, const std::string& name, const std::vector<Value>& args, Error& error,
                          Value* result) {
    if (!program_) return kNoSuchProcedure;
    const auto p = program_->procedures.find(Lower(name));
    if (p == program_->procedures.end()) return kNoSuchProcedure;
    try {
        Runner runner(*program_, globals_, host);
        Value out = runner.CallProcedure(p->second, args, p->second.line);
        if (result) *result = std::move(out);
        return 0;
    } catch (const ScriptFault& fault) {
        error = Error{fault.line, fault.message};
        return kScriptRunError;
    }
}

}  // namespace formscript
