// The kit's script language: each construct run on a small form, and bad scripts refused with the
// line and a clear message, when read or when run.
#include "platform/formkit/form_script.h"
#include "script_test_host.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using formscript::Error;
using formscript::Script;
using formscript::Value;

using script_test::FakeHost;
using script_test::FakeObject;
using script_test::Joined;
using script_test::RunShown;

TEST(FormScriptTest, EveryConstructRuns) {
    struct Case {
        const char* what;
        const char* script;
        const char* shown;
    };
    const Case cases[] = {
        {"precedence", "x = 1 + 2 * 3 : MsgBox \"x=\" & x", "x=7"},
        {"power before negation, left to right", "MsgBox -2 ^ 2 : MsgBox 2 ^ 3 ^ 2", "-4|64"},
        {"division", "MsgBox 7 \\ 2 & \" \" & 7 Mod 3 & \" \" & 7 / 2", "3 1 3.5"},
        {"comparisons", "MsgBox (1 < 2) & \" \" & (\"a\" = \"a\") & \" \" & (\"10\" > \"9\") & \" \" & (10 > \"9\")",
         "True True False True"},
        {"logic", "MsgBox (True And Not False) & \" \" & (False Or False) & \" \" & (True Xor True) & \" \" & (6 And 3)",
         "True False False 2"},
        {"texts", "MsgBox \"say \"\"hi\"\"\" & vbTab & \"!\"", "say \"hi\"\t!"},
        {"if, elseif, else",
         "For i = 1 To 3\nIf i = 1 Then\nMsgBox \"one\"\nElseIf i = 2 Then\nMsgBox \"two\"\nElse\nMsgBox \"many\"\nEnd If\nNext",
         "one|two|many"},
        {"one-line if", "x = 5 : If x > 3 Then MsgBox \"big\" Else MsgBox \"small\"\nIf x < 3 Then MsgBox \"no\" : MsgBox \"no\"",
         "big"},
        {"for with step and exit", "For i = 10 To 1 Step -3\nIf i < 4 Then Exit For\nMsgBox i\nNext i", "10|7|4"},
        {"do loops", "n = 0\nDo While n < 2\nn = n + 1\nLoop\nDo\nn = n + 1\nLoop Until n >= 5\nMsgBox n\n"
                     "Do\nn = n - 1\nIf n = 1 Then Exit Do\nLoop\nWhile n < 3\nn = n + 1\nWend\nMsgBox n", "5|3"},
        {"subs and functions", "Function Fact(n)\nIf n <= 1 Then\nFact = 1\nExit Function\nEnd If\nFact = n * Fact(n - 1)\n"
                               "End Function\nSub Show(ByVal a, b)\nMsgBox a & \"-\" & b\nEnd Sub\nShow Fact(5), \"x\"\nCall Show(1, 2)",
         "120-x|1-2"},
        {"procedures keep their own names", "x = 1\nSub S(x)\nx = 9\ny = 2\nEnd Sub\nS 5\nMsgBox x & IsEmpty(y)", "1True"},
        {"objects", "Edit1.Text = \"abc\"\nMsgBox edit1.Text & Len(Edit1.Text)\nViewHolder1.Open \"b.pnq\"\n"
                    "Set h = ViewHolder1\nh.Close\nMsgBox IsObject(h)", "abc3|True"},
        {"text functions", "MsgBox Left(\"abcdef\", 2) & Right(\"abcdef\", 2) & Mid(\"abcdef\", 3, 2) & UCase(\"x\") & "
                           "LCase(\"Y\") & \"[\" & Trim(\"  t  \") & \"]\" & InStr(\"hello\", \"l\") & InStr(4, \"hello\", \"l\") & "
                           "Replace(\"a-b-c\", \"-\", \"+\")", "abefcdXy[t]34a+b+c"},
        {"conversions", "MsgBox CInt(\"42\") + 1 & Chr(65) & Asc(\"a\") & CStr(2.5) & Int(-2.5) & Fix(-2.5) & Abs(-3) & "
                        "IsNumeric(\"1.5\") & IsNumeric(\"x\") & RGB(1, 2, 3) & CBool(1)",
         "43A972.5-3-23TrueFalse197121True"},
        {"option explicit with dim", "Option Explicit\nDim a, b\na = 2 : b = a * a\nMsgBox b", "4"},
        {"comments and continuation", "' a comment\nRem another\nx = 1 + _\n  2 ' the sum\nMsgBox x", "3"},
        {"a continued line's first character", "x = 1 + _\n23\nMsgBox x", "24"},
        {"hexadecimal and constants", "MsgBox &HFF & \" \" & vbRed & \" \" & vbBlue", "255 255 16711680"},
        {"is", "Set a = Edit1 : Set b = edit1 : Set n = Nothing\nMsgBox (a Is b) & (a Is ViewHolder1) & (n Is Nothing)",
         "TrueFalseTrue"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        EXPECT_EQ(c.shown, RunShown(c.script, host)) << c.what;
        if (std::string(c.what) == "objects") {
            EXPECT_EQ("abc", host.objects["Edit1"]->text);
            EXPECT_EQ("Open b.pnq|Close", Joined(host.objects["ViewHolder1"]->calls));
        }
    }
}

// A name is, in this order, a variable, a procedure, an object of the form or a built-in constant,
// in any case; the operators each give their own result.
TEST(FormScriptTest, ANameIsAVariableAProcedureAnObjectOrAConstant_AndEachOperatorItsOwn) {
    struct Case {
        const char* what;
        const char* script;
        const char* shown;
    };
    const Case cases[] = {
        {"constants in any case", "MsgBox VBRED & \" \" & vbyesno & \" \" & Len(VbCrLf) & \" \" & vbMagenta", "255 4 2 16711935"},
        {"a variable hides a constant", "vbRed = 3\nMsgBox vbred", "3"},
        {"a procedure hides a constant", "Function vbBlue()\nvbBlue = 9\nEnd Function\nMsgBox VBBLUE", "9"},
        {"a procedure called before its definition, in another case", "MsgBox twice(4)\nFunction TWICE(x)\ntwice = 2 * x\nEnd Function",
         "8"},
        {"a function's result by its name in another case", "Function Half(x)\nHALF = x / 2\nEnd Function\nMsgBox half(7)", "3.5"},
        {"an object hides a constant", "Set o = vbCyan\nMsgBox IsObject(o)", "True"},
        {"a name nobody set is empty", "MsgBox IsEmpty(nobody) & \"|\" & nobody & \"|\" & (nobody + 1)", "True||1"},
        {"comparisons", "MsgBox (2 <= 2) & (3 >= 4) & (1 <> 1) & (\"b\" < \"a\") & (5 > 4) & (1 = 1)",
         "TrueFalseFalseFalseTrueTrue"},
        {"signs and arithmetic", "MsgBox -(+3) & \" \" & 7 - 10 & \" \" & 2 * 2.5 & \" \" & \"a\" + \"b\" & \" \" & \"1\" + 2 & \" \" & -7 \\ 2 & \" \" & -7 Mod 3",
         "-3 -3 5 ab 3 -3 -1"},
        {"logic on numbers and truth", "MsgBox (5 Xor 3) & (12 Or 3) & (Not 0) & (True And False)", "615-1False"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        if (std::string(c.what) == "an object hides a constant") host.objects["VBCYAN"] = std::make_shared<FakeObject>();
        EXPECT_EQ(c.shown, RunShown(c.script, host)) << c.what;
    }
}

TEST(FormScriptTest, EventProceduresAreCalledByNameAndSeeTheScriptsVariables) {
    Script script;
    Error error;
    ASSERT_EQ(0, script.Read("count = 10\nSub Button1_Click()\ncount = count + 1\nMsgBox count\nEnd Sub\n"
                             "Function Twice(x)\nTwice = 2 * x\nEnd Function", error));
    FakeHost host;
    ASSERT_EQ(0, script.Run(host, error));
    EXPECT_TRUE(script.HasProcedure("button1_click"));
    EXPECT_FALSE(script.HasProcedure("Button2_Click"));
    EXPECT_EQ(0, script.CallProcedure(host, "Button1_Click", {}, error));
    EXPECT_EQ(0, script.CallProcedure(host, "BUTTON1_CLICK", {}, error));
    EXPECT_EQ("11|12", Joined(host.shown));
    Value twice;
    EXPECT_EQ(0, script.CallProcedure(host, "Twice", {Value::Number(4)}, error, &twice));
    EXPECT_EQ("8", twice.AsText());
    EXPECT_EQ(formscript::kNoSuchProcedure, script.CallProcedure(host, "Nothing_Here", {}, error));
}

TEST(FormScriptTest, BadScriptsAreRefusedWithTheLineAndWhatIsWrong) {
    struct Case {
        const char* script;
        int code;  // 1 read, 2 run
        const char* error;
    };
    const Case cases[] = {
        {"If x Then\nMsgBox 1\n", 1, "Line 1: 'If' has no 'End If'"},
        {"x = 1\nSub A\nDo\nLoop\n", 1, "Line 2: 'Sub' has no 'End Sub'"},
        {"x = (1 + 2", 1, "Line 1: Expected ')' at the end of the statement"},
        {"MsgBox \"abc", 1, "Line 1: Unterminated text: a '\"' is missing"},
        {"x = 1 +", 1, "Line 1: Expected a value at the end of the statement"},
        {"For i = 1 2\nNext", 1, "Line 1: Expected 'To' before '2'"},
        {"Sub A\nEnd Sub\nSub a\nEnd Sub", 1, "Line 3: 'a' is defined twice"},
        {"x = 1\nNext", 1, "Line 2: Expected a statement before 'Next'"},
        {"x = 1 @ 2", 1, "Line 1: Unexpected character '@'"},
        {"If 1 Then\nSub B\nEnd Sub\nEnd If", 1, "Line 2: A Sub or Function cannot stand inside another statement"},
        {"For i = 1 To 2\nNext j", 1, "Line 1: 'Next' names another counter than 'For'"},
        {"x = 1 / 0", 2, "Line 1: Division by zero"},
        {"x = 2\nFoo 1", 2, "Line 2: Type mismatch: 'Foo'"},
        {"x = Format(Now, \"yyyy\")", 2, "Line 1: Type mismatch: 'Format'"},
        {"Sub A(x)\nEnd Sub\nA", 2, "Line 3: 'A' takes 1 argument, not 0"},
        {"Function F(n)\nF = F(n)\nEnd Function\nx = F(1)", 2, "Line 2: Out of stack space: 'F' calls too deep"},
        {"Do\nLoop", 2, "Line 1: The script ran too long and was stopped"},
        {"While n < 2 : n = o + 1 : Wend", 2, "Line 1: The script ran too long and was stopped"},
        {"Option Explicit\nDim x\nx = vbTab\nx = y", 2, "Line 4: Variable is undefined: 'y'"},
        {"Function F\nF = 1\nEnd Function\nf = 2", 2, "Line 4: 'f' is a procedure, not a variable"},
        {"Option Explicit\nx = 1", 2, "Line 2: Variable is undefined: 'x'"},
        {"x = \"a\" * 2", 2, "Line 1: Type mismatch: \"a\" is not a number"},
        {"Edit1.Colour = 1", 2, "Line 1: Object doesn't support the property 'Colour'"},
        {"y = Nope.Text", 2, "Line 1: Object required before '.Text'"},
        {"ViewHolder1.Open", 2, "Line 1: Open takes the path of a form"},
        {"x = Mid(\"a\", 0)", 2, "Line 1: Invalid procedure call or argument: 'Mid'"},
        {"Set x = 1", 2, "Line 1: 'Set' needs an object"},
        {"x = 1 Is Nothing", 2, "Line 1: 'Is' compares objects"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        Script script;
        Error error;
        int code = script.Read(c.script, error);
        if (code == 0) code = script.Run(host, error);
        EXPECT_EQ(c.code, code) << c.script;
        EXPECT_EQ(c.error, error.Text()) << c.script;
    }
    // Nesting and long chains are refused when read, before anything runs.
    Script script;
    Error error;
    EXPECT_EQ(formscript::kScriptReadError, script.Read("x = " + std::string(300, '(') + "1" + std::string(300, ')'), error));
    EXPECT_EQ("Line 1: The script nests too deeply", error.Text());
    std::string chain = "x = 1";
    for (int i = 0; i < 1000; ++i) chain += " + 1";
    EXPECT_EQ(formscript::kScriptReadError, script.Read(chain, error));
    EXPECT_EQ("Line 1: The expression is too long", error.Text());
    // A script refused when read keeps nothing of an earlier one.
    ASSERT_EQ(0, script.Read("Sub Keep\nEnd Sub", error));
    EXPECT_EQ(formscript::kScriptReadError, script.Read("Sub Keep", error));
    EXPECT_FALSE(script.HasProcedure("Keep"));
}

}  // namespace
