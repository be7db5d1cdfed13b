// The kit's script language: the scripts a form holds, run when the form enters run mode and by
// the events of its live controls. A script is read into procedures and top-level statements
// once; reading and running report the line and a clear message on every fault, and a running
// script is stopped when it calls too deep or runs too long.
//
// The language: comments (' and Rem), line continuation ( _), statements separated by line ends
// or ':'; Option Explicit, Dim, assignment and Set, Sub and Function with ByVal or ByRef
// parameters (both by value), Call and calls without parentheses, If / ElseIf / Else / End If and
// the one-line If, For / To / Step / Next, Do [While|Until] ... Loop [While|Until], While / Wend,
// Exit Sub / Function / For / Do; numbers, "texts" ("" for a quote), True, False, Empty, Nothing;
// the operators ^, unary -, * /, \, Mod, + -, &, = <> < > <= >=, Not, And, Or, Xor; objects by
// their codes with their properties and methods (obj.Text = "x", obj.Close); the built-in
// functions MsgBox, Len, Left, Right, Mid, UCase, LCase, Trim, LTrim, RTrim, InStr, Replace, Space,
// CStr, CInt, CLng, CDbl, CBool, Int, Fix, Abs, Chr, Asc, IsEmpty, IsNumeric, IsObject, RGB and the
// constants vbCrLf, vbCr, vbLf, vbTab, vbOK, vbCancel, vbYes, vbNo, vbOKOnly, vbOKCancel,
// vbYesNo, vbBlack, vbWhite, vbRed, vbGreen, vbBlue, vbYellow, vbCyan, vbMagenta.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace formscript {

class Object;

// A script value: empty, a boolean, a number, a text or an object.
struct Value {
    enum class Kind { empty, boolean, number, text, object };
    Kind kind = Kind::empty;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::shared_ptr<Object> object;

    static Value Bool(bool b);
    static Value Number(double n);
    static Value Text(std::string s);
    static Value Of(std::shared_ptr<Object> o);
    // The value as a text: numbers without needless decimals, True as "True", empty as "".
    std::string AsText() const;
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
};

// The form a script runs on: its objects by code, and the messages MsgBox shows (the answer: 1 OK,
// 2 Cancel, 6 Yes, 7 No).
class Host {
public:
    virtual ~Host() = default;
    virtual std::shared_ptr<Object> Find(const std::string& name) = 0;
    virtual int Show(const std::string& text, int buttons, const std::string& title) = 0;
};

// Where a script went wrong: the line (from 1) and what went wrong.
struct Error {
    int line = 0;
    std::string message;
    // "Line 3: Expected 'Then'".
    std::string Text() const;
};

// Reading and running answer 0, or one of these.
constexpr int kScriptReadError = 1;
constexpr int kScriptRunError = 2;
constexpr int kNoSuchProcedure = 3;

struct Program;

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
    // Calls a Sub or Function by name (any case) with the variables of the last Run.
    int CallProcedure(Host& host, const std::string& name, const std::vector<Value>& args, Error& error,
                      Value* result = nullptr);
    bool HasProcedure(const std::string& name) const;
    // The variables the script set at its top level, by lower-case name.
    const std::map<std::string, Value>& Globals() const { return globals_; }

private:
    std::unique_ptr<Program> program_;
    std::map<std::string, Value> globals_;
};

}  // namespace formscript
