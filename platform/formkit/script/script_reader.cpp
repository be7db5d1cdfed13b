// The reader: tokens to statements and expressions by recursive descent, one statement or operator
// level per routine. It refuses, with the line and the construct, a block without its end, an Exit
// outside what it leaves, a '.' name outside a With, and nesting too deep to run.
#include "platform/formkit/script/script_reader.h"

#include "platform/formkit/script/script_fault.h"
#include "platform/formkit/script/script_tokens.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace formscript::engine {
namespace {

using namespace tree;

constexpr int kMostNesting = 64;
// Running and freeing an expression walk its tree: a long chain of operators is refused when read.
constexpr int kHighestExpression = 200;

class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    void Read(Program& program) {
        program_ = &program;
        for (;;) {
            SkipEnds();
            if (Peek().kind == Tok::end_of_script) break;
            if (IsWord("sub") || IsWord("function")) {
                ReadProcedure();
                continue;
            }
            if (IsWord("private") || IsWord("public")) {
                Next();
                if (IsWord("sub") || IsWord("function")) {
                    ReadProcedure();
                } else if (IsWord("const")) {
                    program.top.push_back(ReadStatement());
                } else {
                    program.top.push_back(ReadDeclaration(Stmt::K::dim, Peek().line));
                }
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
        program.deepestWith = deepestWith_;
    }

private:
    // ---- Tokens ----
    const Token& Peek(size_t ahead = 0) const { return t_[std::min(pos_ + ahead, t_.size() - 1)]; }
    const Token& Next() {
        const Token& token = t_[std::min(pos_, t_.size() - 1)];
        if (pos_ < t_.size() - 1) ++pos_;
        return token;
    }
    bool IsWord(const char* word, size_t ahead = 0) const {
        return Peek(ahead).kind == Tok::name && SameText(Peek(ahead).text, word);
    }
    bool IsOp(const char* op) const { return Peek().kind == Tok::op && Peek().text == op; }
    bool AtEnd() const { return Peek().kind == Tok::end_of_statement || Peek().kind == Tok::end_of_script; }
    void ExpectWord(const char* word) {
        if (!IsWord(word)) FailToRead(Peek().line, std::string("Expected '") + Capital(word) + "'" + Found());
        Next();
    }
    void ExpectOp(const char* op) {
        if (!IsOp(op)) FailToRead(Peek().line, std::string("Expected '") + op + "'" + Found());
        Next();
    }
    std::string Found() const {
        const Token& t = Peek();
        switch (t.kind) {
        case Tok::end_of_statement: return " at the end of the statement";
        case Tok::end_of_script: return " at the end of the script";
        case Tok::literal: return t.value.kind == Value::Kind::text ? " before \"" + t.text + "\"" : " before '" + t.text + "'";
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
        if (Peek().kind != Tok::end_of_statement) FailToRead(Peek().line, "Expected the end of the statement" + Found());
        Next();
    }
    std::string ReadName(const char* what) {
        if (Peek().kind != Tok::name || IsReserved(Peek().text)) FailToRead(Peek().line, std::string("Expected ") + what + Found());
        return Next().text;
    }
    static bool IsReserved(const std::string& word) {
        static const char* const kWords[] = {
            "and",  "or",   "not",      "xor",    "mod",     "if",     "then",  "else",   "elseif", "end",   "for",
            "to",   "step", "next",     "do",     "loop",    "while",  "wend",  "until",  "sub",    "function", "dim",
            "set",  "call", "exit",     "true",   "false",   "empty",  "nothing", "null", "option", "byval", "byref",
            "private", "public", "rem", "is",     "select",  "case",   "with",  "const",  "redim",  "erase", "each"};
        for (const char* k : kWords)
            if (SameText(word, k)) return true;
        return false;
    }

    struct Depth {
        explicit Depth(Reader& r) : r_(r) {
            if (++r_.depth_ > kMostNesting) FailToRead(r_.Peek().line, "The script nests too deeply");
        }
        ~Depth() { --r_.depth_; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        Reader& r_;
    };

    // What encloses the statement being read: Exit and '.' names are checked against it.
    struct Enclosing {
        const Procedure* procedure = nullptr;
        int fors = 0, dos = 0, withs = 0;
    };

    // ---- Procedures and blocks ----
    void ReadProcedure() {
        const int line = Peek().line;
        const bool isFunction = IsWord("function");
        Next();
        Procedure p;
        p.isFunction = isFunction;
        p.line = line;
        p.name = ReadName(isFunction ? "a function name" : "a sub name");
        p.key = Lower(p.name);
        if (IsOp("(")) {
            Next();
            if (!IsOp(")"))
                for (;;) {
                    bool byRef = true;
                    if (IsWord("byval") || IsWord("byref")) byRef = Lower(Next().text) == "byref";
                    const std::string param = Lower(ReadName("a parameter name"));
                    if (IsOp("(")) {  // an array parameter: "a()"
                        Next();
                        ExpectOp(")");
                    }
                    if (std::find(p.params.begin(), p.params.end(), param) != p.params.end())
                        FailToRead(Peek().line, "The parameter '" + param + "' is named twice");
                    p.params.push_back(param);
                    p.byRef.push_back(byRef);
                    if (!IsOp(",")) break;
                    Next();
                }
            ExpectOp(")");
        }
        EndStatement();
        const Enclosing outer = enclosing_;
        const int outerDeepest = deepestWith_;
        enclosing_ = Enclosing{&p};
        deepestWith_ = 0;
        p.body = ReadBlock([&] { return IsWord("end"); }, line, isFunction ? "Function" : "Sub", isFunction ? "End Function" : "End Sub");
        p.deepestWith = deepestWith_;
        enclosing_ = outer;
        deepestWith_ = outerDeepest;
        ExpectWord("end");
        ExpectWord(isFunction ? "function" : "sub");
        EndStatement();
        if (program_->procedures.count(p.key)) FailToRead(line, "'" + p.name + "' is defined twice");
        const std::string key = p.key;
        program_->procedures.emplace(key, std::move(p));
    }

    // Statements up to a word that `stop` recognises (not consumed); at the script's end, the
    // statement that opened the block is named with the word that should have closed it.
    Block ReadBlock(const std::function<bool()>& stop, int openLine, const char* opener, const char* closer) {
        Depth depth(*this);
        Block block;
        for (;;) {
            SkipEnds();
            if (Peek().kind == Tok::end_of_script) FailToRead(openLine, std::string("'") + opener + "' has no '" + closer + "'");
            if (stop()) return block;
            if (IsWord("sub") || IsWord("function") || ((IsWord("private") || IsWord("public")) && (IsWord("sub", 1) || IsWord("function", 1))))
                FailToRead(Peek().line, "A Sub or Function cannot stand inside another statement");
            block.push_back(ReadStatement());
        }
    }

    // ---- Statements ----
    std::unique_ptr<Stmt> ReadStatement() {
        Depth depth(*this);
        const int line = Peek().line;
        if (IsWord("dim")) {
            Next();
            return ReadDeclaration(Stmt::K::dim, line);
        }
        if (IsWord("redim")) {
            Next();
            return ReadDeclaration(Stmt::K::redim, line);
        }
        if (IsWord("erase")) {
            Next();
            return ReadDeclaration(Stmt::K::erase, line);
        }
        if (IsWord("const")) {
            Next();
            return ReadDeclaration(Stmt::K::constant, line);
        }
        if (IsWord("if")) return ReadIf();
        if (IsWord("for")) return IsWord("each", 1) ? ReadForEach() : ReadFor();
        if (IsWord("do")) return ReadDo();
        if (IsWord("while")) return ReadWhile();
        if (IsWord("select")) return ReadSelect();
        if (IsWord("with")) return ReadWith();
        auto s = std::make_unique<Stmt>();
        s->line = line;
        ReadSimple(*s);
        EndStatement();
        return s;
    }

    // Dim, ReDim [Preserve], Erase and Const: names, with array bounds or a value.
    std::unique_ptr<Stmt> ReadDeclaration(Stmt::K kind, int line) {
        auto s = std::make_unique<Stmt>();
        s->k = kind;
        s->line = line;
        if (kind == Stmt::K::redim && IsWord("preserve")) {
            Next();
            s->preserve = true;
        }
        for (;;) {
            Declared d;
            const int at = Peek().line;
            d.name = NameExpr(ReadName(kind == Stmt::K::constant ? "a constant name" : "a variable name"), at);
            if (kind == Stmt::K::constant) {
                ExpectOp("=");
                d.value = ReadExpr();
            } else if (kind != Stmt::K::erase && IsOp("(")) {
                Next();
                d.array = true;
                if (!IsOp(")"))
                    for (;;) {
                        d.bounds.push_back(ReadExpr());
                        if (!IsOp(",")) break;
                        Next();
                    }
                ExpectOp(")");
            }
            if (kind == Stmt::K::redim && d.bounds.empty())
                FailToRead(at, "'ReDim' needs the new bounds of '" + d.name->text + "'");
            s->declared.push_back(std::move(d));
            if (!IsOp(",")) break;
            Next();
        }
        EndStatement();
        return s;
    }

    static ExprPtr NameExpr(const std::string& text, int line) {
        auto e = std::make_unique<Expr>();
        e->k = Expr::K::name;
        e->text = text;
        e->key = Lower(text);
        e->line = line;
        return e;
    }

    std::unique_ptr<Stmt> ReadFor() {
        auto s = std::make_unique<Stmt>();
        s->line = Next().line;
        s->k = Stmt::K::for_;
        s->target = NameExpr(ReadName("a counter name"), s->line);
        ExpectOp("=");
        s->conditions.push_back(ReadExpr());
        ExpectWord("to");
        s->conditions.push_back(ReadExpr());
        if (IsWord("step")) {
            Next();
            s->conditions.push_back(ReadExpr());
        }
        EndStatement();
        ++enclosing_.fors;
        s->blocks.push_back(ReadBlock([&] { return IsWord("next"); }, s->line, "For", "Next"));
        --enclosing_.fors;
        ReadNext(*s, "For", "counter");
        return s;
    }

    std::unique_ptr<Stmt> ReadForEach() {
        auto s = std::make_unique<Stmt>();
        s->line = Next().line;
        Next();  // Each
        s->k = Stmt::K::for_each;
        s->target = NameExpr(ReadName("a variable name"), s->line);
        ExpectWord("in");
        s->value = ReadExpr();
        EndStatement();
        ++enclosing_.fors;
        s->blocks.push_back(ReadBlock([&] { return IsWord("next"); }, s->line, "For Each", "Next"));
        --enclosing_.fors;
        ReadNext(*s, "For Each", "variable");
        return s;
    }

    void ReadNext(Stmt& s, const char* opener, const char* what) {
        ExpectWord("next");
        if (Peek().kind == Tok::name && !SameText(Next().text, s.target->text))
            FailToRead(s.line, std::string("'Next' names another ") + what + " than '" + opener + "'");
        EndStatement();
    }

    std::unique_ptr<Stmt> ReadDo() {
        auto s = std::make_unique<Stmt>();
        s->line = Next().line;
        s->k = Stmt::K::do_;
        if (IsWord("while") || IsWord("until")) {
            s->until = IsWord("until");
            Next();
            s->hasCondition = true;
            s->conditions.push_back(ReadExpr());
        }
        EndStatement();
        ++enclosing_.dos;
        s->blocks.push_back(ReadBlock([&] { return IsWord("loop"); }, s->line, "Do", "Loop"));
        --enclosing_.dos;
        ExpectWord("loop");
        if (IsWord("while") || IsWord("until")) {
            if (s->hasCondition) FailToRead(Peek().line, "A Do loop takes its condition once, after 'Do' or after 'Loop'");
            s->until = IsWord("until");
            Next();
            s->hasCondition = true;
            s->testFirst = false;
            s->conditions.push_back(ReadExpr());
        }
        EndStatement();
        return s;
    }

    std::unique_ptr<Stmt> ReadWhile() {
        auto s = std::make_unique<Stmt>();
        s->line = Next().line;
        s->k = Stmt::K::do_;
        s->hasCondition = true;
        s->conditions.push_back(ReadExpr());
        EndStatement();
        s->blocks.push_back(ReadBlock([&] { return IsWord("wend"); }, s->line, "While", "Wend"));
        ExpectWord("wend");
        EndStatement();
        return s;
    }

    // Select Case value, then Case tests (values, ranges with To, Is comparisons) and Case Else.
    std::unique_ptr<Stmt> ReadSelect() {
        auto s = std::make_unique<Stmt>();
        s->line = Next().line;
        s->k = Stmt::K::select;
        ExpectWord("case");
        s->value = ReadExpr();
        EndStatement();
        SkipEnds();
        const auto stop = [&] { return IsWord("case") || IsWord("end"); };
        while (IsWord("case")) {
            const int caseLine = Next().line;
            if (s->hasElse) FailToRead(caseLine, "'Case Else' must be the last 'Case' of 'Select Case'");
            if (IsWord("else")) {
                Next();
                s->hasElse = true;
            } else {
                std::vector<CaseTest> tests;
                for (;;) {
                    CaseTest t;
                    if (IsWord("is")) {
                        Next();
                        static const std::pair<const char*, Op> kComparisons[] = {
                            {"=", Op::eq}, {"<>", Op::ne}, {"<", Op::lt}, {">", Op::gt}, {"<=", Op::le}, {">=", Op::ge}};
                        bool found = false;
                        for (const auto& [text, op] : kComparisons)
                            if (IsOp(text)) {
                                t.op = op;
                                found = true;
                            }
                        if (!found) FailToRead(Peek().line, "Expected a comparison after 'Case Is'" + Found());
                        Next();
                        t.k = CaseTest::K::is;
                        t.first = ReadConcat();
                    } else {
                        t.first = ReadExpr();
                        if (IsWord("to")) {
                            Next();
                            t.k = CaseTest::K::range;
                            t.second = ReadExpr();
                        }
                    }
                    tests.push_back(std::move(t));
                    if (!IsOp(",")) break;
                    Next();
                }
                s->cases.push_back(std::move(tests));
            }
            EndStatement();
            s->blocks.push_back(ReadBlock(stop, s->line, "Select Case", "End Select"));
        }
        if (!IsWord("end")) {
            if (Peek().kind == Tok::end_of_script) FailToRead(s->line, "'Select Case' has no 'End Select'");
            FailToRead(Peek().line, "Expected 'Case' or 'End Select' in 'Select Case'" + Found());
        }
        Next();
        ExpectWord("select");
        EndStatement();
        return s;
    }

    std::unique_ptr<Stmt> ReadWith() {
        auto s = std::make_unique<Stmt>();
        s->line = Next().line;
        s->k = Stmt::K::with;
        s->value = ReadExpr();
        EndStatement();
        s->withLevel = enclosing_.withs++;
        deepestWith_ = std::max(deepestWith_, enclosing_.withs);
        s->blocks.push_back(ReadBlock([&] { return IsWord("end"); }, s->line, "With", "End With"));
        --enclosing_.withs;
        ExpectWord("end");
        ExpectWord("with");
        EndStatement();
        return s;
    }

    void ReadExit(Stmt& s) {
        const int line = Next().line;
        s.k = Stmt::K::exit_;
        const Procedure* p = enclosing_.procedure;
        if (IsWord("for")) {
            if (enclosing_.fors == 0) FailToRead(line, "'Exit For' outside a For loop");
            s.exit = Stmt::Exit::for_;
        } else if (IsWord("do")) {
            if (enclosing_.dos == 0) FailToRead(line, "'Exit Do' outside a Do loop");
            s.exit = Stmt::Exit::do_;
        } else if (IsWord("sub")) {
            if (!p || p->isFunction) FailToRead(line, "'Exit Sub' outside a Sub");
            s.exit = Stmt::Exit::sub;
        } else if (IsWord("function")) {
            if (!p || !p->isFunction) FailToRead(line, "'Exit Function' outside a Function");
            s.exit = Stmt::Exit::function;
        } else {
            FailToRead(Peek().line, "Expected 'Sub', 'Function', 'For' or 'Do' after 'Exit'");
        }
        Next();
    }

    void ReadOnError(Stmt& s) {
        Next();  // On
        ExpectWord("error");
        if (IsWord("resume")) {
            Next();
            ExpectWord("next");
            s.k = Stmt::K::on_error_resume_next;
            return;
        }
        if (IsWord("goto")) {
            Next();
            if (Peek().kind == Tok::literal && Peek().text == "0") {
                Next();
                s.k = Stmt::K::on_error_goto_0;
                return;
            }
        }
        FailToRead(s.line, "Expected 'Resume Next' or 'GoTo 0' after 'On Error'");
    }

    // An assignment, a call, an Exit or an On Error, up to the end of the statement (not consumed).
    void ReadSimple(Stmt& s) {
        if (IsWord("exit")) {
            ReadExit(s);
            return;
        }
        if (IsWord("on") && IsWord("error", 1)) {
            ReadOnError(s);
            return;
        }
        if (IsWord("set")) {
            Next();
            s.isSet = true;
        }
        const bool call = !s.isSet && IsWord("call");
        if (call) Next();
        const bool withName = IsOp(".") && enclosing_.withs > 0;
        if (!withName && (Peek().kind != Tok::name || IsReserved(Peek().text))) {
            if (IsOp(".")) FailToRead(Peek().line, "A '.' name stands outside a 'With' block");
            FailToRead(Peek().line, "Expected a statement" + Found());
        }
        const size_t start = pos_;
        ExprPtr target = ReadPostfix();
        if (!call && !s.isSet && target->k == Expr::K::call && !IsOp("=") && !AtEnd() && !IsWord("else")) {
            // "MsgBox (a) & b": the parenthesis opened the first argument, not an argument list.
            pos_ = start;
            target = ReadPostfix();
            while (target->k == Expr::K::call) target = std::move(target->parts[0]);
            pos_ = start;
            while (!(Peek().kind == Tok::op && Peek().text == "(")) Next();
            s.k = Stmt::K::call;
            s.target = MakeCall(std::move(target), ReadArguments());
            return;
        }
        if (!call && IsOp("=")) {
            Next();
            if (target->k != Expr::K::name && target->k != Expr::K::member && target->k != Expr::K::call)
                FailToRead(s.line, "Only a variable, an array's item or a property can be assigned");
            s.k = Stmt::K::assign;
            s.target = std::move(target);
            s.value = ReadExpr();
            return;
        }
        if (s.isSet) FailToRead(Peek().line, "Expected '='" + Found());
        s.k = Stmt::K::call;
        if (target->k == Expr::K::call || AtEnd() || IsWord("else")) {
            if (target->k != Expr::K::call) target = MakeCall(std::move(target), {});
            // "Add(x)" without Call: the parentheses hold the argument, which is passed by value.
            else if (!call && target->parts.size() == 2) target->parts[1]->parenthesized = true;
            s.target = std::move(target);
            return;
        }
        // A call without parentheses: its arguments follow, separated by commas.
        s.target = MakeCall(std::move(target), ReadArguments());
    }

    std::vector<ExprPtr> ReadArguments() {
        std::vector<ExprPtr> args;
        for (;;) {
            args.push_back(ReadExpr());
            if (!IsOp(",")) break;
            Next();
        }
        return args;
    }

    static ExprPtr MakeCall(ExprPtr callee, std::vector<ExprPtr> args) {
        auto e = std::make_unique<Expr>();
        e->k = Expr::K::call;
        e->line = callee->line;
        e->parts.push_back(std::move(callee));
        for (ExprPtr& a : args) e->parts.push_back(std::move(a));
        return Grown(std::move(e));
    }

    std::unique_ptr<Stmt> ReadIf() {
        auto s = std::make_unique<Stmt>();
        s->line = Next().line;
        s->k = Stmt::K::if_;
        s->conditions.push_back(ReadExpr());
        ExpectWord("then");
        if (!AtEnd()) {
            // The one-line If: statements up to the line's end, an Else part optional.
            s->blocks.push_back(ReadLineStatements(s->line));
            if (IsWord("else")) {
                Next();
                s->blocks.push_back(ReadLineStatements(s->line));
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

    // The statements of a one-line If's part: simple statements separated by ':' on its line.
    Block ReadLineStatements(int line) {
        Block block;
        for (;;) {
            auto inner = std::make_unique<Stmt>();
            inner->line = Peek().line;
            ReadSimple(*inner);
            block.push_back(std::move(inner));
            if (IsWord("else") || Peek().kind != Tok::end_of_statement || Peek(1).line != line || Peek(1).kind == Tok::end_of_script)
                break;
            Next();  // a ':' inside the line
        }
        return block;
    }

    // ---- Expressions, lowest precedence first ----
    static ExprPtr Grown(ExprPtr e) {
        for (const ExprPtr& part : e->parts) e->height = std::max(e->height, part->height + 1);
        if (e->height > kHighestExpression) FailToRead(e->line, "The expression is too long");
        return e;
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
    static ExprPtr Binary(const std::string& op, ExprPtr a, ExprPtr b, int line) {
        auto e = std::make_unique<Expr>();
        e->k = Expr::K::binary;
        e->text = op;
        e->op = BinaryOp(op);
        e->line = line;
        e->parts.push_back(std::move(a));
        e->parts.push_back(std::move(b));
        return Grown(std::move(e));
    }
    // One level of left-associative operators: `words` (lower case) or `ops`, over `next`.
    template <typename NextLevel>
    ExprPtr Level(std::initializer_list<const char*> words, std::initializer_list<const char*> ops, NextLevel next) {
        ExprPtr a = (this->*next)();
        for (;;) {
            std::string op;
            for (const char* w : words)
                if (IsWord(w)) op = w;
            for (const char* o : ops)
                if (IsOp(o)) op = o;
            if (op.empty()) return a;
            const int line = Next().line;
            a = Binary(op, std::move(a), (this->*next)(), line);
        }
    }
    ExprPtr ReadExpr() {
        Depth depth(*this);
        return ReadXor();
    }
    ExprPtr ReadXor() { return Level({"xor"}, {}, &Reader::ReadOr); }
    ExprPtr ReadOr() { return Level({"or"}, {}, &Reader::ReadAnd); }
    ExprPtr ReadAnd() { return Level({"and"}, {}, &Reader::ReadNot); }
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
    ExprPtr ReadCompare() { return Level({"is"}, {"=", "<>", "<", ">", "<=", ">="}, &Reader::ReadConcat); }
    ExprPtr ReadConcat() { return Level({}, {"&"}, &Reader::ReadAdd); }
    ExprPtr ReadAdd() { return Level({}, {"+", "-"}, &Reader::ReadMod); }
    ExprPtr ReadMod() { return Level({"mod"}, {}, &Reader::ReadIntDiv); }
    ExprPtr ReadIntDiv() { return Level({}, {"\\"}, &Reader::ReadMul); }
    ExprPtr ReadMul() { return Level({}, {"*", "/"}, &Reader::ReadNegate); }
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
    ExprPtr ReadPower() { return Level({}, {"^"}, &Reader::ReadPostfix); }
    ExprPtr ReadPostfix() {
        ExprPtr e = ReadPrimary();
        for (;;) {
            // Inside a With, " .Name" after blanks starts a name of the With's object.
            if (IsOp(".") && !(Peek().spaced && enclosing_.withs > 0)) {
                const int line = Next().line;
                if (Peek().kind != Tok::name) FailToRead(Peek().line, "Expected a property or method name after '.'" + Found());
                auto m = std::make_unique<Expr>();
                m->k = Expr::K::member;
                m->line = line;
                m->text = Next().text;
                m->parts.push_back(std::move(e));
                e = Grown(std::move(m));
                continue;
            }
            if (IsOp("(") && (e->k == Expr::K::name || e->k == Expr::K::member || e->k == Expr::K::call)) {
                Next();
                std::vector<ExprPtr> args;
                if (!IsOp(")")) args = ReadArguments();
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
        case Tok::literal:
            e->k = Expr::K::literal;
            e->literal = Next().value;
            return e;
        case Tok::op:
            if (t.text == "(") {
                Next();
                ExprPtr inner = ReadExpr();
                ExpectOp(")");
                inner->parenthesized = true;
                return inner;
            }
            if (t.text == "." && enclosing_.withs > 0) {
                // ".Name" inside a With: a member of the With's object.
                e->k = Expr::K::with_object;
                e->withLevel = enclosing_.withs - 1;
                Next();
                if (Peek().kind != Tok::name) FailToRead(Peek().line, "Expected a property or method name after '.'" + Found());
                auto m = std::make_unique<Expr>();
                m->k = Expr::K::member;
                m->line = t.line;
                m->text = Next().text;
                m->parts.push_back(std::move(e));
                return Grown(std::move(m));
            }
            if (t.text == ".") FailToRead(t.line, "A '.' name stands outside a 'With' block");
            break;
        case Tok::name: {
            const std::string w = Lower(t.text);
            e->k = Expr::K::literal;
            if (w == "true" || w == "false") e->literal = Value::Bool(w == "true");
            else if (w == "null") e->literal = Value::Null();
            else if (w == "nothing") e->literal = Value::Of(std::shared_ptr<Object>());
            else if (w != "empty") e->k = Expr::K::name;
            if (e->k == Expr::K::literal) {
                Next();
                return e;
            }
            if (IsReserved(t.text)) break;
            e->text = Next().text;
            e->key = w;
            return e;
        }
        default: break;
        }
        FailToRead(t.line, "Expected a value" + Found());
    }

    std::vector<Token> t_;
    size_t pos_ = 0;
    int depth_ = 0;
    Enclosing enclosing_;
    int deepestWith_ = 0;
    Program* program_ = nullptr;
};

}  // namespace

void ReadProgram(const std::string& text, Program& program) {
    Reader reader(Tokenise(text));
    reader.Read(program);
}

}  // namespace formscript::engine
