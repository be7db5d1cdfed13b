// The table of built-in functions over their categories, the dialogs and clock of the form (MsgBox,
// InputBox, Now, Date, Time), and the language's named constants.
#include "platform/formkit/script/script_builtins.h"

#include "platform/formkit/script/script_dates.h"
#include "platform/formkit/script/script_fault.h"
#include "platform/formkit/script/script_values.h"

#include <cmath>
#include <ctime>
#include <iterator>

namespace formscript {

bool Host::Ask(const std::string&, const std::string&, const std::string&, std::string&) { return false; }

double Host::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return engine::SerialOf(static_cast<int64_t>(engine::DaySerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)),
                            local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

bool Host::KeepRunning(long steps, std::string& why) {
    if (steps < kMostUnattendedSteps) return true;
    why = "The script ran too long and was stopped";
    return false;
}

size_t Host::MostHeldBytes() const { return kMostHeldBytes; }

}  // namespace formscript

namespace formscript::engine {

void BuiltinCall::Invalid() const { Fail(line, error_number::kInvalidArgument, std::string("'") + name + "'"); }

namespace {

Value MsgBox(BuiltinCall& c) {
    const int buttons = c.Has(1) ? ToLong(c.args[1], c.line) : 0;
    const std::string title = c.Has(2) ? ToText(c.args[2], c.line) : std::string();
    return Value::Integer(static_cast<int16_t>(c.host.Show(ToText(c.args[0], c.line), buttons, title)));
}

// InputBox: the text given, or Empty (which reads as "") when the user cancelled.
Value InputBox(BuiltinCall& c) {
    const std::string title = c.Has(1) ? ToText(c.args[1], c.line) : std::string();
    const std::string suggestion = c.Has(2) ? ToText(c.args[2], c.line) : std::string();
    std::string answer;
    if (!c.host.Ask(ToText(c.args[0], c.line), title, suggestion, answer)) return Value();
    return Value::Text(answer);
}

Value Now(BuiltinCall& c) { return Value::Date(c.host.Now()); }
Value Today(BuiltinCall& c) { return Value::Date(static_cast<double>(DayOf(c.host.Now()))); }
Value TimeOfDay(BuiltinCall& c) { return Value::Date(SerialOf(0, SecondOfDay(c.host.Now()))); }

const Builtin kHostBuiltins[] = {
    {"msgbox", "MsgBox", 1, 5, MsgBox},
    {"inputbox", "InputBox", 1, 5, InputBox},
    {"now", "Now", 0, 0, Now},
    {"date", "Date", 0, 0, Today},
    {"time", "Time", 0, 0, TimeOfDay},
};

struct BuiltinTable {
    std::vector<Builtin> all;
    BuiltinTable() {
        for (auto part : {TextBuiltins(), ConversionBuiltins(), DateBuiltins(), HostBuiltins()})
            all.insert(all.end(), part.begin(), part.end());
    }
};

const BuiltinTable& Table() {
    static const BuiltinTable table;
    return table;
}

struct NamedConstant {
    const char* key;
    double number;
    const char* text;
};
constexpr NamedConstant kConstants[] = {
    {"vbok", 1, nullptr},           {"vbcancel", 2, nullptr},        {"vbabort", 3, nullptr},
    {"vbretry", 4, nullptr},        {"vbignore", 5, nullptr},        {"vbyes", 6, nullptr},
    {"vbno", 7, nullptr},           {"vbokonly", 0, nullptr},        {"vbokcancel", 1, nullptr},
    {"vbabortretryignore", 2, nullptr}, {"vbyesnocancel", 3, nullptr}, {"vbyesno", 4, nullptr},
    {"vbretrycancel", 5, nullptr},  {"vbcritical", 16, nullptr},     {"vbquestion", 32, nullptr},
    {"vbexclamation", 48, nullptr}, {"vbinformation", 64, nullptr},  {"vbdefaultbutton1", 0, nullptr},
    {"vbdefaultbutton2", 256, nullptr}, {"vbdefaultbutton3", 512, nullptr},
    {"vbblack", 0, nullptr},        {"vbwhite", 0xFFFFFF, nullptr},  {"vbred", 0xFF, nullptr},
    {"vbgreen", 0xFF00, nullptr},   {"vbblue", 0xFF0000, nullptr},   {"vbyellow", 0xFFFF, nullptr},
    {"vbcyan", 0xFFFF00, nullptr},  {"vbmagenta", 0xFF00FF, nullptr},
    {"vbcrlf", 0, "\r\n"},          {"vbnewline", 0, "\r\n"},        {"vbcr", 0, "\r"},
    {"vblf", 0, "\n"},              {"vbtab", 0, "\t"},              {"vbnullstring", 0, ""},
    {"vbbinarycompare", 0, nullptr}, {"vbtextcompare", 1, nullptr},
    {"vbusesystemdayofweek", 0, nullptr}, {"vbsunday", 1, nullptr}, {"vbmonday", 2, nullptr},
    {"vbtuesday", 3, nullptr},      {"vbwednesday", 4, nullptr},     {"vbthursday", 5, nullptr},
    {"vbfriday", 6, nullptr},       {"vbsaturday", 7, nullptr},
    {"vbusesystem", 0, nullptr},    {"vbfirstjan1", 1, nullptr},     {"vbfirstfourdays", 2, nullptr},
    {"vbfirstfullweek", 3, nullptr},
    {"vbgeneraldate", 0, nullptr},  {"vblongdate", 1, nullptr},      {"vbshortdate", 2, nullptr},
    {"vblongtime", 3, nullptr},     {"vbshorttime", 4, nullptr},
    {"vbusedefault", -2, nullptr},  {"vbtrue", -1, nullptr},         {"vbfalse", 0, nullptr},
    {"vbobjecterror", -2147221504.0, nullptr},
};

}  // namespace

std::span<const Builtin> HostBuiltins() { return kHostBuiltins; }

int FindBuiltin(const std::string& key) {
    const auto& all = Table().all;
    for (size_t i = 0; i < all.size(); ++i)
        if (key == all[i].key) return static_cast<int>(i);
    return -1;
}

const Builtin& BuiltinAt(int index) { return Table().all[static_cast<size_t>(index)]; }

Value CallBuiltin(int index, std::vector<Value>& args, int line, Host& host) {
    const Builtin& b = BuiltinAt(index);
    if (args.size() < b.least || args.size() > b.most)
        FailWith(line, error_number::kWrongArguments, std::string("Wrong number of arguments to '") + b.name + "'");
    // The texts a function reads and makes are its work (the arrays it makes count where made).
    size_t characters = 0;
    for (const Value& arg : args)
        if (arg.kind == Value::Kind::text) characters += arg.text.size();
    BuiltinCall call{args, line, host, b.name};
    Value result = b.run(call);
    AddWork(0, characters);
    // What it made: its text, or the texts of the array it made (whose items counted where made).
    size_t made = result.text.size();
    if (result.kind == Value::Kind::array && result.array)
        for (const Value& item : result.array->items) made += item.text.size();
    AddMade(0, made, line);
    return result;
}

int FindConstant(const std::string& key) {
    for (size_t i = 0; i < std::size(kConstants); ++i)
        if (key == kConstants[i].key) return static_cast<int>(i);
    return -1;
}

Value ConstantValue(int index) {
    const NamedConstant& c = kConstants[index];
    if (c.text) return Value::Text(c.text);
    return NumberValue(c.number, Value::Numeric::integer);
}

}  // namespace formscript::engine
