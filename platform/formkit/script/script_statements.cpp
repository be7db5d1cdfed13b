// The runner's statements: blocks with On Error Resume Next, the declarations of variables and
// arrays, the branches and loops, With, Exit, and the step count that lets the host stop a run.
#include "platform/formkit/script/script_runner.h"

#include "platform/formkit/script/script_values.h"

#include <algorithm>

namespace formscript::engine {

namespace en = error_number;
using Kind = Value::Kind;

namespace {

// Null counts as false without reaching ToBool. So a While on Null ends its loop, while an Until
// on Null keeps looping.
bool Truth(const Value& v, int line) { return v.kind != Kind::null && ToBool(v, line); }

// The numeric subtype a value brings to a For counter: Empty and Boolean count as integers, and
// whatever else is not a number, text for one, as a double.
Value::Numeric SubtypeOf(const Value& v) {
    if (v.kind == Kind::number) return v.numeric;
    if (v.kind == Kind::empty || v.kind == Kind::boolean) return Value::Numeric::integer;
    return Value::Numeric::double_;
}

// The number of items the bounds give (upper bounds of -1 or more).
size_t ItemCount(const std::vector<int32_t>& upper, int line) {
    // No bounds give 0 items rather than the empty product 1. Bounds (2, 3) give 3 * 4 = 12.
    uint64_t count = upper.empty() ? 0 : 1;
    for (int32_t u : upper) {
        // Must come before the cast: -1 wraps to the largest 64-bit value and the + 1 brings it
        // back to 0, an empty dimension, but -2 would end as a huge count.
        if (u < -1) Fail(line, en::kSubscript, "an upper bound below -1");
        count *= static_cast<uint64_t>(u) + 1;
        // Checked after each factor, so that the product going into the next multiplication is
        // still small and cannot overflow 64 bits.
        if (count > kMostArrayItems) Fail(line, en::kOutOfMemory, "more than 1,048,576 items in one array");
    }
    return static_cast<size_t>(count);
}

// `fixed` decides what may happen to the array later: ReDim refuses a fixed one, and Erase empties
// its items in place instead of replacing it.
std::shared_ptr<Array> NewArray(std::vector<int32_t> upper, bool fixed, int line) {
    auto array = NewItems(ItemCount(upper, line), line);
    array->upper = std::move(upper);
    array->fixed = fixed;
    return array;
}

}  // namespace

// Each run of the top level starts afresh: all globals Empty, only the declared ones marked as
// existing, Err cleared. What it leaves in RunState is what later calls of the procedures find.
void Runner::RunTop() {
    const size_t count = program_.globals.size();
    state_.globals.assign(count, Value());
    state_.defined.assign(count, 0);
    for (size_t i = 0; i < count; ++i) state_.defined[i] = program_.globalDeclared[i] ? 1 : 0;
    state_.err = ErrState{};
    Frame frame;
    // One place for each With level the program can reach, made up front, because RunWith indexes
    // by level and never grows the list.
    frame.withObjects.resize(static_cast<size_t>(program_.deepestWith));
    // Made after the frame, so destroyed before it: the stack never holds a pointer to a dead
    // frame, even when a fault unwinds.
    FramePush push(frames_, &frame);
    RunBlock(program_.top);
}

void Runner::Step(int line) {
    line_ = line;
    // Work done inside operations counts as steps too, so a few costly statements reach the host's
    // poll as surely as many cheap ones.
    steps_ += 1 + TakeWorkSteps();
    if (steps_ < nextPoll_) return;
    // The next multiple of the interval above the count. Were the interval 1000, a jump from 900
    // to 2500 steps would poll once and set the next poll at 3000.
    nextPoll_ = (steps_ / kStepsBetweenPolls + 1) * kStepsBetweenPolls;
    std::string why;
    if (!host_.KeepRunning(steps_, why)) Stop(line, why.empty() ? "The script was stopped" : why);
}

void Runner::ClearErr() { state_.err = ErrState{}; }

void Runner::Trap(const ScriptFault& fault) {
    state_.err.number = fault.number;
    state_.err.description = fault.description.empty() ? fault.message : fault.description;
    state_.err.source = fault.source.empty() ? "Form script runtime error" : fault.source;
}

Flow Runner::RunBlock(const Block& block) {
    for (const auto& s : block) {
        Flow flow = Flow::normal;
        // Asked again before each statement, as the one before may have been an On Error that
        // changed the mode.
        if (!Top().resumeNext) {
            flow = RunStatement(*s);
        } else {
            try {
                flow = RunStatement(*s);
            } catch (const ScriptFault& fault) {
                // The mode is checked again because the statement may have switched it off itself,
                // as an If does whose block holds On Error GoTo 0 and then faults. The callee's
                // frames are popped by now, so Top() is this block's own frame.
                if (!fault.trappable || !Top().resumeNext) throw;
                Trap(fault);
                // The whole faulting statement is given up: a fault in a For's bounds skips the
                // loop, while one in its body is caught by the body's own RunBlock and the loop
                // goes on.
                continue;
            }
        }
        if (flow != Flow::normal) return flow;
    }
    return Flow::normal;
}

void Runner::TooDeep(int line) {
    --nesting_;  // the guard that found it too deep is not made, so it takes nothing back
    FailWith(line, en::kOutOfStack, "Out of stack space: the script's calls nest too deep");
}

Flow Runner::RunStatement(const Stmt& s) {
    const Nesting nesting(*this, s.line);
    Flow flow = Flow::normal;
    {
        // The inner block ends this object's life before CheckHeldBytes runs. A statement that
        // faults skips that check, but its bytes stay in the running total for the next one that
        // completes.
        const StatementBytes made;
        flow = RunStatementItself(s);
    }
    CheckHeldBytes(s.line);
    return flow;
}

void Runner::CheckHeldBytes(int line) {
    // The cheap way out for most calls. A fresh state allows 0 bytes, so its first completed
    // statement counts. With a bound of 64 MiB and 40 MiB held, up to 12 MiB may be made before
    // the next count, if the other two terms are smaller.
    if (BytesMade() - state_.bytesMadeAtCount < state_.bytesBeforeCount) return;
    HeldBytes held;
    for (const Value& v : state_.globals) held.Add(v);
    // Callers' frames count as well, since their variables stay alive during the call. A ByRef
    // slot needs no count here: it only points to a variable stored elsewhere.
    for (const Frame* frame : frames_) {
        for (const Value& v : frame->storage) held.Add(v);
        for (const Value& v : frame->withObjects) held.Add(v);
    }
    held.AddText(state_.err.description);
    held.AddText(state_.err.source);
    state_.bytesMadeAtCount = BytesMade();
    const size_t most = host_.MostHeldBytes();
    // Passed over, the statement would run again and hold more: no On Error takes this one.
    if (held.bytes() > most)
        throw ScriptFault{line, en::kOutOfMemory, HeldBytesMessage(most), DescriptionOf(en::kOutOfMemory), false, std::string()};
    // Made bytes are at most the bytes held (texts are made to their length, arrays may grow to
    // twice theirs): the next count comes before the bound can be passed, and after work enough
    // to pay for the count.
    state_.bytesBeforeCount = std::max({(most - held.bytes()) / 2, held.values() * 16, size_t{1} << 20});
}

Flow Runner::RunStatementItself(const Stmt& s) {
    Step(s.line);
    switch (s.k) {
    case Stmt::K::dim: RunDim(s); return Flow::normal;
    case Stmt::K::redim: RunReDim(s); return Flow::normal;
    case Stmt::K::erase: RunErase(s); return Flow::normal;
    case Stmt::K::constant: RunConst(s); return Flow::normal;
    // The right side is worked out first; only then does Assign deal with the target.
    case Stmt::K::assign: Assign(*s.target, Eval(*s.value), s.isSet, s.line); return Flow::normal;
    case Stmt::K::call: Eval(*s.target, true); return Flow::normal;
    case Stmt::K::if_: return RunIf(s);
    case Stmt::K::for_: return RunFor(s);
    case Stmt::K::for_each: return RunForEach(s);
    case Stmt::K::do_: return RunDo(s);
    case Stmt::K::select: return RunSelect(s);
    case Stmt::K::with: return RunWith(s);
    case Stmt::K::exit_: return RunExit(s);
    case Stmt::K::on_error_resume_next:
        // Holds for this frame only. A called procedure starts with its own flag off, so its fault
        // unwinds to the call and is passed over there.
        Top().resumeNext = true;
        ClearErr();
        return Flow::normal;
    case Stmt::K::on_error_goto_0:
        Top().resumeNext = false;
        ClearErr();
        return Flow::normal;
    }
    return Flow::normal;
}

bool Runner::Condition(const Expr& e) {
    if (!Top().resumeNext) return Truth(Eval(e), e.line);
    try {
        return Truth(Eval(e), e.line);
    } catch (const ScriptFault& fault) {
        // Stops and the held-bytes fault go on unwinding; only a trappable fault may count as
        // true.
        if (!fault.trappable) throw;
        Trap(fault);
        return true;
    }
}

// The first true condition wins and later ones are not evaluated, so under Resume Next a fault in
// the If condition also keeps the ElseIfs from being tried. An Else block has no condition and
// comes last in `blocks`.
Flow Runner::RunIf(const Stmt& s) {
    for (size_t i = 0; i < s.conditions.size(); ++i)
        if (Condition(*s.conditions[i])) return RunBlock(s.blocks[i]);
    if (s.hasElse) return RunBlock(s.blocks.back());
    return Flow::normal;
}

Flow Runner::RunFor(const Stmt& s) {
    // Bounds and step are evaluated once, so changing their variables in the body does not change
    // the number of passes.
    const Value from = Eval(*s.conditions[0]);
    const Value to = Eval(*s.conditions[1]);
    const Value step = s.conditions.size() > 2 ? Eval(*s.conditions[2]) : Value::Integer(1);
    const double start = ToDouble(from, s.line), end = ToDouble(to, s.line), by = ToDouble(step, s.line);
    if (by == 0) FailWith(s.line, en::kInvalidArgument, "A For loop's Step must not be 0");
    // The counter takes the widest subtype of the three from the outset, which relies on the order
    // of the Numeric enumerators.
    const Value::Numeric numeric = std::max({SubtypeOf(from), SubtypeOf(to), SubtypeOf(step)});
    const Value stepValue = NumberValue(by, numeric);
    // Assigned before the first test, so a loop that makes no pass still leaves its counter at the
    // start value.
    Assign(*s.target, NumberValue(start, numeric), false, s.line);
    for (;;) {
        // Read from the variable on each pass, so the body's own assignments to the counter take
        // effect. For 1 To 3 leaves it at 4.
        const Value* counter = Variable(*s.target, true);
        const double now = ToDouble(*counter, s.line);
        if (by > 0 ? now > end : now < end) break;
        const Flow flow = RunBlock(s.blocks[0]);
        if (flow == Flow::exit_for) break;
        // An Exit Do or Exit Sub is not this loop's to handle: it ends the loop and passes
        // outward.
        if (flow != Flow::normal) return flow;
        Assign(*s.target, Add(*Variable(*s.target, true), stepValue, s.line), false, s.line);
        // Each pass costs a step, so even a loop with an empty body reaches the host's poll.
        Step(s.line);
    }
    return Flow::normal;
}

Flow Runner::RunForEach(const Stmt& s) {
    const Value collection = Plain(Eval(*s.value), s.line);
    if (collection.kind != Kind::array) {
        if (collection.kind == Kind::object) Fail(s.line, en::kNotSupported, "'For Each' over an object");
        Fail(s.line, en::kNotACollection, "'For Each' needs an array");
    }
    // The items as they were when the loop began.
    std::vector<Value> items;
    if (collection.array) {
        size_t characters = 0;
        for (const Value& item : collection.array->items) characters += item.text.size();
        // The copy is accounted for, items and text, before it is made.
        AddMade(collection.array->items.size(), characters, s.line);
        items = collection.array->items;
    }
    for (const Value& item : items) {
        // An object item is assigned as by Set, any other as by a plain assignment.
        Assign(*s.target, item, item.kind == Kind::object, s.line);
        const Flow flow = RunBlock(s.blocks[0]);
        if (flow == Flow::exit_for) break;
        if (flow != Flow::normal) return flow;
        Step(s.line);
    }
    return Flow::normal;
}

Flow Runner::RunDo(const Stmt& s) {
    for (;;) {
        // One comparison serves both forms: While (`until` false) leaves on false, Until leaves on
        // true. With no condition, only an exit, a fault or a stop ends the loop.
        if (s.hasCondition && s.testFirst && Truth(Eval(*s.conditions[0]), s.line) == s.until) break;
        const Flow flow = RunBlock(s.blocks[0]);
        if (flow == Flow::exit_do) break;
        if (flow != Flow::normal) return flow;
        if (s.hasCondition && !s.testFirst && Truth(Eval(*s.conditions[0]), s.line) == s.until) break;
        Step(s.line);
    }
    return Flow::normal;
}

bool Runner::CaseMatches(const Value& test, bool testLiteral, const tree::CaseTest& t) {
    const int line = t.first->line;
    const int first = CompareValues(test, testLiteral, Eval(*t.first), tree::IsLiteral(*t.first), line);
    // Null matches nothing, not even Case Is <> 5.
    if (first == kCompareNull) return false;
    switch (t.k) {
    case tree::CaseTest::K::equal: return first == 0;
    case tree::CaseTest::K::range: {
        // Below the lower bound the upper one is not evaluated. For Case 1 To 5, a 7 passes here
        // and fails the second comparison.
        if (first < 0) return false;
        const int second = CompareValues(test, testLiteral, Eval(*t.second), tree::IsLiteral(*t.second), line);
        return second != kCompareNull && second <= 0;
    }
    case tree::CaseTest::K::is:
        switch (t.op) {
        case tree::Op::eq: return first == 0;
        case tree::Op::ne: return first != 0;
        case tree::Op::lt: return first < 0;
        case tree::Op::gt: return first > 0;
        case tree::Op::le: return first <= 0;
        default: return first >= 0;
        }
    }
    return false;
}

// The tested value is evaluated once, and the Case expressions in order only until one matches. A
// fault in one of them leaves the whole Select.
Flow Runner::RunSelect(const Stmt& s) {
    const Value test = Eval(*s.value);
    const bool literal = tree::IsLiteral(*s.value);
    for (size_t i = 0; i < s.cases.size(); ++i)
        for (const tree::CaseTest& t : s.cases[i])
            if (CaseMatches(test, literal, t)) return RunBlock(s.blocks[i]);
    if (s.hasElse) return RunBlock(s.blocks.back());
    return Flow::normal;
}

Flow Runner::RunWith(const Stmt& s) {
    Value object = Eval(*s.value);
    if (object.kind != Kind::object || !object.object) Fail(s.line, en::kObjectRequired, "'With' needs an object");
    Top().withObjects[static_cast<size_t>(s.withLevel)] = std::move(object);
    const Flow flow = RunBlock(s.blocks[0]);
    // Reached on an Exit from the block too, so the frame does not keep the object alive after the
    // With.
    Top().withObjects[static_cast<size_t>(s.withLevel)] = Value();
    return flow;
}

Flow Runner::RunExit(const Stmt& s) {
    switch (s.exit) {
    case Stmt::Exit::for_: return Flow::exit_for;
    case Stmt::Exit::do_: return Flow::exit_do;
    // Leaving a procedure clears Err; leaving a loop does not.
    default: ClearErr(); return Flow::exit_sub;
    }
}

void Runner::RunDim(const Stmt& s) {
    for (const tree::Declared& d : s.declared) {
        Value* v = Variable(*d.name, true);
        // A Dim that runs again, in a loop say, leaves an existing array and its items alone.
        if (!d.array || v->kind == Kind::array) continue;
        std::vector<int32_t> upper;
        // Dim a(3) makes a fixed array of 4 items, 0 to 3; Dim a() makes one without dimensions
        // that ReDim may size.
        for (const auto& bound : d.bounds) upper.push_back(ToLong(Eval(*bound), s.line));
        *v = Value::Of(NewArray(std::move(upper), !d.bounds.empty(), s.line));
    }
}

void Runner::RunReDim(const Stmt& s) {
    for (const tree::Declared& d : s.declared) {
        if (IsConstant(*d.name)) Fail(s.line, en::kIllegalAssignment, "'" + d.name->text + "'");
        std::vector<int32_t> upper;
        for (const auto& bound : d.bounds) upper.push_back(ToLong(Eval(*bound), s.line));
        Value* v = Variable(*d.name, true, true);
        const bool wasArray = v->kind == Kind::array && v->array;
        if (wasArray && v->array->fixed) Fail(s.line, en::kFixedArray, "'" + d.name->text + "'");
        // An array without dimensions yet has nothing to preserve and gets a new array below.
        if (s.preserve && wasArray && !v->array->upper.empty()) {
            Array& old = *v->array;
            if (old.upper.size() != upper.size())
                Fail(s.line, en::kSubscript, "'ReDim Preserve' keeps the number of dimensions of '" + d.name->text + "'");
            // Stops before the last dimension. From (2, 3) to (2, 5) the items go from 12 to 18,
            // and item (i, j) stays at i + 3 * j.
            for (size_t k = 0; k + 1 < upper.size(); ++k)
                if (old.upper[k] != upper[k])
                    Fail(s.line, en::kSubscript, "'ReDim Preserve' changes only the last dimension of '" + d.name->text + "'");
            // The last index varies slowest: the items grow or shrink at the end, where they are.
            ResizeItems(old, ItemCount(upper, s.line), s.line);
            // Set only once the resize has succeeded, so bounds that are refused leave the old
            // shape in place.
            old.upper = std::move(upper);
            continue;
        }
        *v = Value::Of(NewArray(upper, false, s.line));
    }
}

void Runner::RunErase(const Stmt& s) {
    for (const tree::Declared& d : s.declared) {
        Value* v = Variable(*d.name, false);
        if (!v || v->kind != Kind::array || !v->array)
            FailWith(s.line, en::kTypeMismatch, "Type mismatch: 'Erase' needs an array, not '" + d.name->text + "'");
        // A fixed array keeps its size and its items become Empty; a dynamic one is replaced by an
        // array of no items.
        if (v->array->fixed) std::fill(v->array->items.begin(), v->array->items.end(), Value());
        else *v = Value::Of(NewItems(0, s.line));
    }
}

void Runner::RunConst(const Stmt& s) {
    for (const tree::Declared& d : s.declared) {
        Value value = Owned(Eval(*d.value), s.line);
        *Variable(*d.name, true) = std::move(value);
    }
}

}  // namespace formscript::engine
