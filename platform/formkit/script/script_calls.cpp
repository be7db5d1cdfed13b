// The runner's calls and variables: where a name's variable is, assignments (to variables, items of
// arrays and properties), calls of procedures with ByRef and ByVal parameters, of built-in
// functions and of objects' methods, and the Err object.
#include "platform/formkit/script/script_runner.h"

#include "platform/formkit/script/script_builtins.h"
#include "platform/formkit/script/script_values.h"

namespace formscript::engine {

namespace en = error_number;
using Kind = Value::Kind;
using tree::Place;

namespace {

constexpr size_t kMostCalls = 100;

}  // namespace

// Err: the last error a Resume Next passed over; Raise makes one, Clear forgets it.
class ErrObject : public Object {
public:
    explicit ErrObject(Runner& runner) : runner_(runner) {}

    bool Get(const std::string& name, Value& out, std::string&) override {
        const ErrState& err = runner_.state_.err;
        if (SameText(name, "number")) out = Value::Long(err.number);
        else if (SameText(name, "description")) out = Value::Text(err.description);
        else if (SameText(name, "source")) out = Value::Text(err.source);
        else return false;
        return true;
    }
    bool Set(const std::string& name, const Value& value, std::string&) override {
        ErrState& err = runner_.state_.err;
        if (SameText(name, "number")) err.number = ToLong(value, runner_.line_);
        else if (SameText(name, "description")) err.description = ToText(value, runner_.line_);
        else if (SameText(name, "source")) err.source = ToText(value, runner_.line_);
        else return false;
        return true;
    }
    bool Call(const std::string& name, const std::vector<Value>& args, Value& out, std::string& error) override {
        const int line = runner_.line_;
        if (SameText(name, "clear")) {
            if (!args.empty()) return WrongArguments("Clear", error);
            runner_.ClearErr();
            out = Value();
            return true;
        }
        if (!SameText(name, "raise")) return false;
        if (args.empty() || args.size() > 5) return WrongArguments("Raise", error);
        const int32_t number = ToLong(args[0], line);
        if (number == 0) Fail(line, en::kInvalidArgument, "'Err.Raise' needs a number other than 0");
        std::string source = args.size() > 1 && args[1].kind != Kind::empty ? ToText(args[1], line) : std::string();
        std::string description = args.size() > 2 && args[2].kind != Kind::empty ? ToText(args[2], line) : DescriptionOf(number);
        throw ScriptFault{line, number, description, description, true, std::move(source)};
    }
    bool DefaultValue(Value& out) override {
        out = Value::Long(runner_.state_.err.number);
        return true;
    }

private:
    static bool WrongArguments(const char* method, std::string& error) {
        error = std::string("Wrong number of arguments to 'Err.") + method + "'";
        return false;
    }
    Runner& runner_;
};

Runner::Runner(const Program& program, RunState& state, Host& host)
    : program_(program), state_(state), host_(host), heldBound_(host.MostHeldBytes()), err_(std::make_shared<ErrObject>(*this)) {
    TakeWorkSteps();  // what an earlier run left counts for none
}

Runner::~Runner() = default;

Value Runner::ErrValue() { return Value::Of(err_); }

Value Runner::CallFromOutside(const tree::Procedure& p, std::vector<Value> args) {
    if (state_.globals.size() != program_.globals.size()) {
        state_.globals.assign(program_.globals.size(), Value());
        state_.defined.assign(program_.globals.size(), 0);
        for (size_t i = 0; i < program_.globals.size(); ++i) state_.defined[i] = program_.globalDeclared[i] ? 1 : 0;
    }
    Frame outside;
    FramePush push(frames_, &outside);
    return CallUser(p, nullptr, &args, p.line);
}

Value* Runner::Variable(const Expr& e, bool create, bool declaring) {
    switch (e.place) {
    case Place::local: return Top().slots[static_cast<size_t>(e.local)];
    case Place::global: {
        const size_t g = static_cast<size_t>(e.global);
        if (state_.defined[g]) return &state_.globals[g];
        if (!create) return nullptr;
        if (program_.explicitNames && !declaring) Fail(e.line, en::kUndefined, "'" + e.text + "'");
        state_.defined[g] = 1;
        return &state_.globals[g];
    }
    case Place::either: {
        const size_t g = static_cast<size_t>(e.global), l = static_cast<size_t>(e.local);
        if (state_.defined[g]) return &state_.globals[g];
        Frame& frame = Top();
        if (frame.defined[l]) return frame.slots[l];
        if (!create) return nullptr;
        if (program_.explicitNames && !declaring) Fail(e.line, en::kUndefined, "'" + e.text + "'");
        frame.defined[l] = 1;
        return frame.slots[l];
    }
    case Place::none: return nullptr;
    }
    return nullptr;
}

bool Runner::IsConstant(const Expr& e) const {
    switch (e.place) {
    case Place::local: return frames_.back()->procedure && frames_.back()->procedure->localIsConst[static_cast<size_t>(e.local)];
    case Place::global: return program_.globalIsConst[static_cast<size_t>(e.global)];
    case Place::either:
        return state_.defined[static_cast<size_t>(e.global)] && program_.globalIsConst[static_cast<size_t>(e.global)];
    case Place::none: return false;
    }
    return false;
}

void Runner::Assign(const Expr& target, Value value, bool isSet, int line) {
    if (isSet && value.kind != Kind::object) FailWith(line, en::kObjectRequired, "'Set' needs an object");
    if (!isSet && value.kind == Kind::object && target.k != Expr::K::member) {
        value = Plain(value, line);
        if (value.kind == Kind::object) FailWith(line, en::kWrongArguments, "An object is assigned with 'Set'");
    }
    switch (target.k) {
    case Expr::K::name: {
        if (IsConstant(target)) Fail(line, en::kIllegalAssignment, "'" + target.text + "'");
        Value* v = Variable(target, false);
        if (!v) {
            if (program_.explicitNames) Fail(line, en::kUndefined, "'" + target.text + "'");
            if (target.procedure) FailWith(line, en::kIllegalAssignment, "'" + target.text + "' is a procedure, not a variable");
            v = Variable(target, true);
        }
        if (v->kind == Kind::array && v->array && v->array->fixed) Fail(line, en::kFixedArray, "'" + target.text + "'");
        *v = Owned(std::move(value), line);
        return;
    }
    case Expr::K::call: {
        const Expr& callee = *target.parts[0];
        if (callee.k != Expr::K::name)
            FailWith(line, en::kIllegalAssignment, "Only a variable, an array's item or a property can be assigned");
        const IndexList at = Indices(target);
        Value* v = Variable(callee, false);
        if (!v || v->kind != Kind::array || !v->array)
            FailWith(line, en::kTypeMismatch, "Type mismatch: '" + callee.text + "' is not an array");
        Value owned = Owned(std::move(value), line);
        *Element(*v->array, at, callee.text, line) = std::move(owned);
        return;
    }
    case Expr::K::member: {
        const Value object = ObjectOf(*target.parts[0], target.text);
        std::string error;
        if (object.object->Set(target.text, value, error)) return;
        if (error.empty()) FailWith(line, en::kNotSupported, "Object doesn't support the property '" + target.text + "'");
        FailWith(line, NumberOfObjectError(error), error);
    }
    default: FailWith(line, en::kIllegalAssignment, "Only a variable, an array's item or a property can be assigned");
    }
}

Value Runner::EvalCall(const Expr& e, bool statement) {
    const Expr& callee = *e.parts[0];
    if (callee.k == Expr::K::member) {
        const Value object = ObjectOf(*callee.parts[0], callee.text);
        std::vector<Value> args;
        for (size_t i = 1; i < e.parts.size(); ++i) args.push_back(Eval(*e.parts[i]));
        Value out;
        std::string error;
        if (object.object->Call(callee.text, args, out, error) ||
            (error.empty() && args.empty() && !statement && object.object->Get(callee.text, out, error))) {
            AddMade(0, out.text.size(), e.line);
            return out;
        }
        if (!error.empty()) FailWith(e.line, NumberOfObjectError(error), error);
        FailWith(e.line, en::kNotSupported, "Object doesn't support the method '" + callee.text + "'");
    }
    if (callee.k == Expr::K::name) {
        if (const Value* v = Variable(callee, false)) {
            if (v->kind == Kind::array && v->array) {
                const IndexList at = Indices(e);
                const Value* again = Variable(callee, false);
                if (!again || again->kind != Kind::array || !again->array)
                    FailWith(e.line, en::kTypeMismatch, "Type mismatch: '" + callee.text + "' is not an array");
                return Copied(*Element(*again->array, at, callee.text, e.line), e.line);
            }
            if (e.parts.size() == 1 && !statement) return Copied(*v, e.line);
            if (!callee.procedure && callee.builtin < 0)
                FailWith(e.line, en::kTypeMismatch, "Type mismatch: '" + callee.text + "' is not an array or a procedure");
        }
        if (callee.procedure) return CallUser(*callee.procedure, &e, nullptr, e.line);
        if (callee.builtin >= 0) {
            std::vector<Value> args;
            for (size_t i = 1; i < e.parts.size(); ++i) args.push_back(Eval(*e.parts[i]));
            return CallBuiltin(callee.builtin, args, e.line, host_);
        }
        // The language knows no name that is not there yet: the call finds an empty variable.
        FailWith(e.line, en::kTypeMismatch, "Type mismatch: '" + callee.text + "'");
    }
    // An array that an expression gives (a(1)(2), a With member's array).
    const Value base = Eval(callee);
    if (base.kind != Kind::array || !base.array) FailWith(e.line, en::kTypeMismatch, "Type mismatch: only an array takes indices here");
    const IndexList at = Indices(e);
    return Copied(*Element(*base.array, at, "the array", e.line), e.line);
}

Value Runner::CallUser(const tree::Procedure& p, const Expr* call, std::vector<Value>* given, int line) {
    const size_t count = call ? call->parts.size() - 1 : given ? given->size() : 0;
    if (count != p.params.size())
        FailWith(line, en::kWrongArguments,
                 "'" + p.name + "' takes " + std::to_string(p.params.size()) + " argument" + (p.params.size() == 1 ? "" : "s") +
                     ", not " + std::to_string(count));
    if (frames_.size() > kMostCalls) FailWith(line, en::kOutOfStack, "Out of stack space: '" + p.name + "' calls too deep");
    Frame frame;
    frame.procedure = &p;
    frame.storage.resize(p.locals.size());
    frame.slots.resize(p.locals.size());
    for (size_t i = 0; i < p.locals.size(); ++i) frame.slots[i] = &frame.storage[i];
    frame.defined.assign(p.locals.size(), 0);
    frame.withObjects.resize(static_cast<size_t>(p.deepestWith));
    for (size_t i = 0; i < count; ++i) {
        if (given) {
            frame.storage[i] = Owned(std::move((*given)[i]), line);
            continue;
        }
        const Expr& arg = *call->parts[i + 1];
        if (p.byRef[i] && !arg.parenthesized) {
            // ByRef: the caller's variable itself, made when the name has none yet.
            if (arg.k == Expr::K::name && !IsConstant(arg)) {
                Value* v = Variable(arg, false);
                if (!v && !arg.procedure && arg.constant < 0 && arg.builtin < 0 && !arg.isErr && !host_.Find(arg.text))
                    v = Variable(arg, true);
                if (v) {
                    frame.slots[i] = v;
                    continue;
                }
            } else if (arg.k == Expr::K::call && arg.parts[0]->k == Expr::K::name) {
                // An item of an array: copied in, and back when the call returns.
                const Value* v = Variable(*arg.parts[0], false);
                if (v && v->kind == Kind::array && v->array) {
                    const IndexList at = Indices(arg);
                    v = Variable(*arg.parts[0], false);
                    if (v && v->kind == Kind::array && v->array) {
                        size_t flat = 0;
                        frame.storage[i] = Copied(*Element(*v->array, at, arg.parts[0]->text, arg.line, &flat), arg.line);
                        frame.writeBacks.push_back(WriteBack{static_cast<int>(i), v->array, flat});
                        continue;
                    }
                }
            }
        }
        frame.storage[i] = Owned(Eval(arg), arg.line);
    }
    FramePush push(frames_, &frame);
    RunBlock(p.body);
    for (const WriteBack& back : frame.writeBacks)
        if (back.index < back.array->items.size())
            back.array->items[back.index] = Owned(Copied(frame.storage[static_cast<size_t>(back.slot)], line), line);
    if (p.result < 0) return Value();
    // The result leaves the call's variables: what it holds is made for the statement that called.
    Value result = std::move(frame.storage[static_cast<size_t>(p.result)]);
    HeldBytes held;
    held.AddHeld(result);
    AddMade(0, held.bytes(), line);
    return result;
}

}  // namespace formscript::engine
