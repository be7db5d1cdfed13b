// The runner's expressions: literals, names in their order (a variable, a procedure, an object of
// the form, a built-in constant or function, Err), the objects' properties, the items of arrays
// and the operators.
#include "platform/formkit/script/script_runner.h"

#include "platform/formkit/script/script_builtins.h"
#include "platform/formkit/script/script_values.h"

namespace formscript::engine {

namespace en = error_number;
using Kind = Value::Kind;
using tree::Op;

Value Runner::Eval(const Expr& e, bool statement) {
    const Nesting nesting(*this, e.line);
    switch (e.k) {
    case Expr::K::literal:
        if (e.literal.kind == Kind::text) AddMade(0, e.literal.text.size(), e.line);
        return e.literal;
    case Expr::K::name: return EvalName(e);
    case Expr::K::with_object: return Top().withObjects[static_cast<size_t>(e.withLevel)];
    case Expr::K::member: return EvalMember(e);
    case Expr::K::call: return EvalCall(e, statement);
    case Expr::K::unary: {
        const Value a = Eval(*e.parts[0]);
        if (e.op == Op::not_) return LogicalNot(a, e.line);
        if (e.op == Op::negate) return Negate(a, e.line);
        return Plain(a, e.line);
    }
    case Expr::K::binary: return EvalBinary(e);
    }
    return Value();
}

Value Runner::EvalName(const Expr& e) {
    if (const Value* v = Variable(e, false)) {
        if (v->kind == Kind::text) AddMade(0, v->text.size(), e.line);
        return *v;
    }
    if (e.isErr) return ErrValue();
    if (e.procedure) return CallUser(*e.procedure, nullptr, nullptr, e.line);
    if (std::shared_ptr<Object> object = host_.Find(e.text)) return Value::Of(std::move(object));
    if (e.constant >= 0) return ConstantValue(e.constant);
    if (e.builtin >= 0 && BuiltinAt(e.builtin).least == 0) {
        std::vector<Value> none;
        return CallBuiltin(e.builtin, none, e.line, host_);
    }
    if (program_.explicitNames) Fail(e.line, en::kUndefined, "'" + e.text + "'");
    return Value();
}

Value Runner::ObjectOf(const Expr& e, const std::string& member) {
    Value object = Eval(e);
    if (object.kind != Kind::object || !object.object)
        FailWith(e.line, en::kObjectRequired, "Object required before '." + member + "'");
    return object;
}

int NumberOfObjectError(const std::string& error) {
    for (int number : {en::kTypeMismatch, en::kOverflow, en::kInvalidArgument, en::kWrongArguments})
        if (error.rfind(DescriptionOf(number), 0) == 0) return number;
    return en::kNotSupported;
}

Value Runner::EvalMember(const Expr& e) {
    const Value object = ObjectOf(*e.parts[0], e.text);
    Value out;
    std::string error;
    if (object.object->Get(e.text, out, error) || (error.empty() && object.object->Call(e.text, {}, out, error))) {
        AddMade(0, out.text.size(), e.line);
        return out;
    }
    if (!error.empty()) FailWith(e.line, NumberOfObjectError(error), error);
    FailWith(e.line, en::kNotSupported, "Object doesn't support the property or method '" + e.text + "'");
}

IndexList Runner::Indices(const Expr& call) {
    IndexList at;
    if (call.parts.size() - 1 > IndexList::kMost) Fail(call.line, en::kSubscript, "more than 60 indices");
    for (size_t k = 1; k < call.parts.size(); ++k) at.at[at.count++] = ToLong(Eval(*call.parts[k]), call.line);
    return at;
}

Value* Runner::Element(Array& array, const IndexList& at, const std::string& name, int line, size_t* flatIndex) {
    if (array.upper.empty()) Fail(line, en::kSubscript, "'" + name + "' has no items yet");
    if (at.size() != array.upper.size())
        Fail(line, en::kSubscript,
             "'" + name + "' has " + std::to_string(array.upper.size()) + " dimension" + (array.upper.size() == 1 ? "" : "s") +
                 ", not " + std::to_string(at.size()));
    size_t index = 0, stride = 1;
    for (size_t k = 0; k < at.size(); ++k) {
        if (at[k] < 0 || at[k] > array.upper[k]) {
            std::string written;
            for (size_t j = 0; j < at.size(); ++j) written += (j ? ", " : "") + std::to_string(at[j]);
            Fail(line, en::kSubscript, "'" + name + "(" + written + ")'");
        }
        index += static_cast<size_t>(at[k]) * stride;
        stride *= static_cast<size_t>(array.upper[k]) + 1;
    }
    if (flatIndex) *flatIndex = index;
    return &array.items[index];
}

Value Runner::EvalBinary(const Expr& e) {
    const Value a = Eval(*e.parts[0]);
    const Value b = Eval(*e.parts[1]);
    const int line = e.line;
    switch (e.op) {
    case Op::concat: return Concatenate(a, b, line);
    case Op::is: {
        if (a.kind != Kind::object || b.kind != Kind::object) FailWith(line, en::kObjectRequired, "'Is' compares objects");
        const void* x = a.object ? a.object->Identity() : nullptr;
        const void* y = b.object ? b.object->Identity() : nullptr;
        return Value::Bool(x == y);
    }
    case Op::and_: return Logical(Logic::and_, a, b, line);
    case Op::or_: return Logical(Logic::or_, a, b, line);
    case Op::xor_: return Logical(Logic::xor_, a, b, line);
    case Op::eq:
    case Op::ne:
    case Op::lt:
    case Op::gt:
    case Op::le:
    case Op::ge: {
        if ((a.kind == Kind::object && Plain(a, line).kind == Kind::object) ||
            (b.kind == Kind::object && Plain(b, line).kind == Kind::object))
            FailWith(line, en::kTypeMismatch, "Objects cannot be compared with '" + e.text + "'");
        const int order = CompareValues(a, tree::IsLiteral(*e.parts[0]), b, tree::IsLiteral(*e.parts[1]), line);
        if (order == kCompareNull) return Value::Null();
        switch (e.op) {
        case Op::eq: return Value::Bool(order == 0);
        case Op::ne: return Value::Bool(order != 0);
        case Op::lt: return Value::Bool(order < 0);
        case Op::gt: return Value::Bool(order > 0);
        case Op::le: return Value::Bool(order <= 0);
        default: return Value::Bool(order >= 0);
        }
    }
    case Op::add: return Add(a, b, line);
    case Op::subtract: return Subtract(a, b, line);
    case Op::multiply: return Multiply(a, b, line);
    case Op::divide: return Divide(a, b, line);
    case Op::int_divide: return IntegerDivide(a, b, line);
    case Op::mod: return Modulo(a, b, line);
    case Op::power: return Power(a, b, line);
    default: return Value();
    }
}

}  // namespace formscript::engine
