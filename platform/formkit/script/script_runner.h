// The runner: a walk over a read script's statements (script_statements.cpp), expressions
// (script_expressions.cpp), and calls and variables (script_calls.cpp).
//
// States of a run: the script's variables (RunState) live from one Run to the next, so that the
// form's events see what the script set; a call has its Frame (its variables, its With objects,
// whether On Error Resume Next holds) for as long as it runs. A fault unwinds frame by frame to
// the nearest frame with Resume Next, which records it in Err and goes on with the next statement,
// or out of the runner; a stop (the host's, the step limit's) unwinds every frame.
#pragma once

#include "platform/formkit/form_script.h"
#include "platform/formkit/script/script_fault.h"
#include "platform/formkit/script/script_tree.h"
#include "platform/formkit/script/script_values.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace formscript {

struct ErrState {
    int number = 0;
    std::string description;
    std::string source;
};

// What a script keeps between its runs and the calls of its procedures.
struct RunState {
    std::vector<Value> globals;
    std::vector<uint8_t> defined;  // a variable of the script exists (declared, or assigned once)
    ErrState err;
    // When the bytes its values hold were last counted (engine::BytesMade then), and how many more
    // bytes made may pass before they are counted again: they cannot have passed the bound before.
    size_t bytesMadeAtCount = 0;
    size_t bytesBeforeCount = 0;
};

namespace engine {

enum class Flow { normal, exit_sub, exit_for, exit_do };

// The language's number for a fault an object reports in its own words ("Type mismatch: ..."
// is 13); 438 when its words name none.
int NumberOfObjectError(const std::string& error);

// An item of an array passed to a ByRef parameter: copied in, and back when the call returns.
struct WriteBack {
    int slot;
    std::shared_ptr<Array> array;
    size_t index;
};

struct Frame {
    const tree::Procedure* procedure = nullptr;
    std::vector<Value> storage;
    std::vector<Value*> slots;     // each slot's variable: its storage, or a caller's (ByRef)
    std::vector<uint8_t> defined;  // an undeclared name's variable has been made in this call
    std::vector<Value> withObjects;
    std::vector<WriteBack> writeBacks;
    bool resumeNext = false;
};

// The indices of an array's item, at most 60 (the language's most dimensions), kept without a heap.
struct IndexList {
    static constexpr size_t kMost = 60;
    std::array<int32_t, kMost> at{};
    size_t count = 0;
    int32_t operator[](size_t k) const { return at[k]; }
    size_t size() const { return count; }
};

// A frame on the call stack for as long as its block runs, however it ends.
struct FramePush {
    FramePush(std::vector<Frame*>& frames, Frame* frame) : frames_(frames) { frames_.push_back(frame); }
    ~FramePush() { frames_.pop_back(); }
    FramePush(const FramePush&) = delete;
    FramePush& operator=(const FramePush&) = delete;
    std::vector<Frame*>& frames_;
};

class Runner {
public:
    Runner(const Program& program, RunState& state, Host& host);
    ~Runner();

    // The top-level statements, the script's declared variables made first.
    void RunTop();
    // A procedure called from outside (a form's event): the arguments by value.
    Value CallFromOutside(const tree::Procedure& p, std::vector<Value> args);
    // The line of the statement running, or of the last one run.
    int Line() const { return line_; }

private:
    friend class ErrObject;
    using Expr = tree::Expr;
    using Stmt = tree::Stmt;
    using Block = tree::Block;

    // ---- Statements (script_statements.cpp) ----
    Flow RunBlock(const Block& block);
    Flow RunStatement(const Stmt& s);
    Flow RunStatementItself(const Stmt& s);
    Flow RunIf(const Stmt& s);
    Flow RunFor(const Stmt& s);
    Flow RunForEach(const Stmt& s);
    Flow RunDo(const Stmt& s);
    Flow RunSelect(const Stmt& s);
    Flow RunWith(const Stmt& s);
    Flow RunExit(const Stmt& s);
    void RunDim(const Stmt& s);
    void RunReDim(const Stmt& s);
    void RunErase(const Stmt& s);
    void RunConst(const Stmt& s);
    bool CaseMatches(const Value& test, bool testLiteral, const tree::CaseTest& t);
    // A condition; under Resume Next a fault in it counts as true (the statement that follows the
    // faulting one is the first of its block).
    bool Condition(const Expr& e);
    void Step(int line);
    // After a statement: the bytes the script's values hold, counted when they may have passed
    // engine::kMostHeldBytes since the last count; past it the script stops.
    void CheckHeldBytes(int line);
    // A fault that Resume Next passes over: recorded in Err.
    void Trap(const engine::ScriptFault& fault);
    void ClearErr();

    // ---- Expressions (script_expressions.cpp) ----
    Value Eval(const Expr& e, bool statement = false);
    Value EvalName(const Expr& e);
    Value EvalMember(const Expr& e);
    Value EvalBinary(const Expr& e);
    Value ObjectOf(const Expr& e, const std::string& member);
    // The indices a call's arguments give (from index 1 of its parts), worked out before the array
    // they index is looked up, and the item of an array at them.
    IndexList Indices(const Expr& call);
    static Value* Element(Array& array, const IndexList& at, const std::string& name, int line,
                          size_t* flatIndex = nullptr);

    // ---- Calls and variables (script_calls.cpp) ----
    Value EvalCall(const Expr& e, bool statement);
    Value CallUser(const tree::Procedure& p, const Expr* call, std::vector<Value>* given, int line);
    // The variable of a name, or none; `create` makes an undeclared one (refused under Option
    // Explicit unless the statement is `declaring` it, as ReDim does).
    Value* Variable(const Expr& name, bool create, bool declaring = false);
    bool IsConstant(const Expr& name) const;
    void Assign(const Expr& target, Value value, bool isSet, int line);
    Value ErrValue();

    Frame& Top() { return *frames_.back(); }

    // Statements and expressions under way, nested: calls nest them, so a deep recursion through a
    // long expression is stopped before it runs the machine's stack out.
    static constexpr int kMostNesting = 1000;
    struct Nesting {
        Nesting(Runner& runner, int line) : runner_(runner) {
            if (++runner_.nesting_ > kMostNesting) runner_.TooDeep(line);
        }
        ~Nesting() { --runner_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        Runner& runner_;
    };
    [[noreturn]] void TooDeep(int line);

    const Program& program_;
    RunState& state_;
    Host& host_;
    HeldBytesBound heldBound_;
    StatementBytes outsideStatements_;  // what is made outside any statement (a call's arguments)
    std::vector<Frame*> frames_;
    long steps_ = 0;
    long nextPoll_ = kStepsBetweenPolls;
    int nesting_ = 0;
    int line_ = 0;  // the line of the statement running
    std::shared_ptr<Object> err_;
};

}  // namespace engine
}  // namespace formscript
