// The kit's script language: the scripts a form holds, run when the form enters run mode and by
// the events of its live controls. A script is read into procedures and top-level statements
// once; reading and running report the line and a clear message on every fault, and a running
// script is stopped when it calls too deep, or when its host says so (the form's user, or a step
// limit where nobody is there to stop it).
//
// The language (its engine is in script/, one topic per file): comments (' and Rem), line
// continuation ( _), statements separated by line ends or ':'; Option Explicit, Dim (with array
// bounds), ReDim [Preserve], Erase, Const, assignment and Set, Sub and Function with ByRef (the
// default) and ByVal parameters, Call and calls without parentheses, If / ElseIf / Else / End If and
// the one-line If, Select Case (values, lists, Is comparisons, ranges with To, Case Else), For / To /
// Step / Next, For Each / In / Next, Do [While|Until] ... Loop [While|Until], While / Wend, With /
// End With, Exit Sub / Function / For / Do, On Error Resume Next and On Error GoTo 0 with the Err
// object (Number, Description, Source, Clear, Raise); numbers (Integer, Long or Double as they fit),
// &H numbers, "texts" ("" for a quote), #dates#, True, False, Empty, Null, Nothing; the operators
// ^, unary -, * /, \, Mod, + -, &, = <> < > <= >= Is, Not, And, Or, Xor; objects by their codes
// with their properties and methods (obj.Text = "x", obj.Close); the built-in functions of
// script/script_builtins.cpp and the vb... constants of script/script_names.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace formscript {

class Object;
struct Array;

// A script value: empty, null, a boolean, a number, a date, a text, an object or an array.
struct Value {
    enum class Kind { empty, null, boolean, number, date, text, object, array };
    // Which number a number is: what TypeName names and how far arithmetic widens it before it
    // becomes a Double (Integer: 16 bits, Long: 32 bits).
    enum class Numeric : uint8_t { integer, long_, double_ };
    Kind kind = Kind::empty;
    Numeric numeric = Numeric::double_;
    bool boolean = false;
    // A number; a date's serial: days since 30 December 1899, the time of day as the fraction.
    double number = 0;
    std::string text;
    std::shared_ptr<Object> object;
    std::shared_ptr<Array> array;

    static Value Bool(bool b);
    static Value Number(double n);  // a Double
    static Value Integer(int16_t n);
    static Value Long(int32_t n);
    static Value Date(double serial);
    static Value Null();
    static Value Text(std::string s);
    static Value Of(std::shared_ptr<Object> o);
    static Value Of(std::shared_ptr<Array> a);
    // The value as the language shows it (CStr): numbers with at most 15 digits, True as "True",
    // dates as m/d/yyyy and h:mm:ss AM, empty and null as "", an array or object as "".
    std::string AsText() const;
};

// An array: every lower bound is 0; the items are stored with the first index varying fastest, so
// ReDim Preserve (which may change only the last bound) keeps the items where they are.
struct Array {
    std::vector<int32_t> upper;  // the upper bound of each dimension (-1: no items)
    std::vector<Value> items;
    bool fixed = false;  // its bounds given with Dim: ReDim and assignments are refused
};

// Something a script reaches by name: its properties and methods. Each answers false for a name it
// does not have; `error` then may say why (a bad argument, say).
class Object {
public:
    virtual ~Object() = default;
    virtual bool Get(const std::string& name, Value& out, std::string& error) = 0;
    virtual bool Set(const std::string& name, const Value& value, std::string& error) = 0;
    virtual bool Call(const std::string& name, const std::vector<Value>& args, Value& out, std::string& error) = 0;
    // What "Is" compares: two script objects for one thing are the same object.
    virtual const void* Identity() const { return this; }
    // The value the object stands for where a value is needed (Err: its Number); false when none.
    virtual bool DefaultValue(Value&) { return false; }
};

// A script that a host with nobody to stop it lets run this many statements.
constexpr long kMostUnattendedSteps = 2000000;
// The bytes a script's values may hold together unless its host says otherwise: its variables
// with their texts and arrays, its calls' variables, and what its statements under way work on.
constexpr size_t kMostHeldBytes = size_t{1} << 29;
// How often a running script asks its host whether to go on.
constexpr long kStepsBetweenPolls = 1024;

// The form a script runs on: its objects by code, its dialogs, its clock, and whether a long run
// goes on.
class Host {
public:
    virtual ~Host() = default;
    virtual std::shared_ptr<Object> Find(const std::string& name) = 0;
    // MsgBox: the answer (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
    virtual int Show(const std::string& text, int buttons, const std::string& title) = 0;
    // InputBox: true with the text when the user chose OK, false when the user cancelled.
    virtual bool Ask(const std::string& prompt, const std::string& title, const std::string& suggestion,
                     std::string& answer);
    // Now, Date and Time: the local date and time as a date serial.
    virtual double Now();
    // Asked every kStepsBetweenPolls statements with the number run so far: false stops the script,
    // with `why` as its error. This one stops it after kMostUnattendedSteps.
    virtual bool KeepRunning(long steps, std::string& why);
    // The bytes the script's values may hold together (kMostHeldBytes here): past them it stops
    // with "Out of memory", on the statement that passed them, whatever On Error says.
    virtual size_t MostHeldBytes() const;
};

// Where a script went wrong: the line (from 1; 0 when none), what went wrong, and the language's
// number of the error (0 for a script that could not be read, or one that was stopped).
struct Error {
    int line = 0;
    std::string message;
    int number = 0;
    // "Line 3: Expected 'Then'".
    std::string Text() const;
};

// Reading and running answer 0, or one of these.
constexpr int kScriptReadError = 1;
constexpr int kScriptRunError = 2;
constexpr int kNoSuchProcedure = 3;

struct Program;
struct RunState;

class Script {
public:
    Script();
    ~Script();
    Script(Script&&) noexcept;
    Script& operator=(Script&&) noexcept;

    // Reads a script's text; on a fault the script stays empty.
    int Read(const std::string& text, Error& error);
    // Runs the top-level statements with fresh variables.
    int Run(Host& host, Error& error);
    // Calls a Sub or Function by name (any case) with the variables of the last Run; the
    // arguments are passed by value.
    int CallProcedure(Host& host, const std::string& name, const std::vector<Value>& args, Error& error,
                      Value* result = nullptr);
    bool HasProcedure(const std::string& name) const;

private:
    std::unique_ptr<Program> program_;
    std::unique_ptr<RunState> state_;
};

}  // namespace formscript
