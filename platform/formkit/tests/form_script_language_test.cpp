// The script language as a form author writes it: a table of scripts and what they show, per
// topic, each result as the language defines it (its subtypes, conversions, comparisons, banker's
// rounding in CLng and Round, DateAdd's month ends, DateDiff's boundaries); the faults with their
// line and construct; and a long run that the host stops.
#include "platform/formkit/form_script.h"
#include "script_test_host.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

using script_test::FakeHost;
using script_test::Joined;
using script_test::RunShown;

struct Shown {
    const char* what;
    const char* script;
    const char* shown;
};

void ExpectShown(const Shown* begin, const Shown* end) {
    for (const Shown* c = begin; c != end; ++c) {
        FakeHost host;
        EXPECT_EQ(c->shown, RunShown(c->script, host)) << c->what;
    }
}

TEST(FormScriptLanguageTest, Arrays_DimReDimEraseArrayForEachAndTheirBounds) {
    const Shown cases[] = {
        {"a fixed array of 0 to 3", "Dim a(3)\nFor i = 0 To 3 : a(i) = i * i : Next\nMsgBox UBound(a) & \" \" & LBound(a) & \" \" & a(2) & \" \" & a(3)",
         "3 0 4 9"},
        {"ReDim Preserve keeps the items, ReDim alone empties them",
         "Dim b()\nReDim b(1)\nb(0) = \"x\" : b(1) = \"y\"\nReDim Preserve b(3)\nb(3) = \"z\"\nMsgBox Join(b, \"-\")\nReDim b(2)\n"
         "MsgBox \"[\" & b(0) & \"]\" & UBound(b)",
         "x-y--z|[]2"},
        {"Array and For Each", "s = 0\nFor Each v In Array(1, 2.5, \"3\")\ns = s + v\nNext\nMsgBox s & \" \" & TypeName(Array()) & \" \" & UBound(Array())",
         "6.5 Variant() -1"},
        {"two dimensions", "Dim m(1, 2)\nm(1, 2) = 7\nMsgBox UBound(m, 1) & UBound(m, 2) & m(1, 2) & IsEmpty(m(0, 0))", "127True"},
        {"an array assigned is copied", "a = Array(1, 2)\nb = a\nb(0) = 9\nMsgBox a(0) & b(0)", "19"},
        {"ReDim Preserve grows and shrinks at the end",
         "ReDim a(1)\na(1) = \"b\"\nFor i = 1 To 5 : ReDim Preserve a(UBound(a) * 2 + 1) : Next\nx = UBound(a)\nReDim Preserve a(1)\n"
         "MsgBox x & \" \" & UBound(a) & a(1)",
         "63 1b"},
        {"Split and Join", "p = Split(\"a,b,,c\", \",\")\nMsgBox UBound(p) & \";\" & p(3) & \";\" & Join(p, \"+\")", "3;c;a+b++c"},
        {"Split with a count, without regard to case", "q = Split(\"1x2X3x4\", \"x\", 3, vbTextCompare)\nMsgBox UBound(q) & \" \" & q(2)",
         "2 3x4"},
        {"Split of an empty text", "e = Split(\"\")\nMsgBox UBound(e) & IsArray(e)", "-1True"},
        {"Erase empties a fixed array and frees a dynamic one",
         "Dim f(2)\nf(1) = 5\nErase f\nMsgBox IsEmpty(f(1)) & UBound(f)\nReDim d(2)\nErase d\nOn Error Resume Next\nx = UBound(d)\nMsgBox Err.Number",
         "True2|9"},
        {"an array passed to a ByRef parameter", "Sub Fill(arr)\narr(0) = \"set\"\nEnd Sub\nDim a(1)\nFill a\nMsgBox a(0)", "set"},
        {"an item passed to a ByRef parameter", "Sub Inc(n)\nn = n + 1\nEnd Sub\nDim c(1)\nc(1) = 5\nInc c(1)\nMsgBox c(1)", "6"},
        {"For Each over a snapshot; its variable is a copy",
         "a = Array(1, 2, 3)\nFor Each v In a\nv = v * 10\nNext\nMsgBox Join(a, \",\") & \" \" & v", "1,2,3 30"},
        {"a function returning an array", "Function Pair()\nPair = Array(\"l\", \"r\")\nEnd Function\nMsgBox Pair()(1) & UBound(Pair)", "r1"},
    };
    ExpectShown(std::begin(cases), std::end(cases));
}

TEST(FormScriptLanguageTest, SelectCase_ValuesListsRangesIsAndElse) {
    const Shown cases[] = {
        {"each kind of Case",
         "Function Kind(v)\nSelect Case v\nCase \"x\"\nKind = \"letter\"\nCase 1, 2\nKind = \"small\"\nCase 3 To 5\nKind = \"middle\"\n"
         "Case Is > 100\nKind = \"huge\"\nCase Else\nKind = \"other\"\nEnd Select\nEnd Function\n"
         "MsgBox Kind(2) & \" \" & Kind(4) & \" \" & Kind(101) & \" \" & Kind(\"x\") & \" \" & Kind(50)",
         "small middle huge letter other"},
        {"the first Case that matches, and none", "Select Case 3\nCase 1 To 5: MsgBox \"first\"\nCase 3: MsgBox \"second\"\nEnd Select\n"
                                                  "Select Case 9\nCase 1: MsgBox \"no\"\nEnd Select",
         "first"},
        {"texts in ranges compare binary (capitals first)",
         "Select Case \"Kiwi\"\nCase \"a\" To \"m\": MsgBox \"a-m\"\nCase Else: MsgBox \"later\"\nEnd Select", "later"},
        {"a numeric text against numbers", "t = \"4\"\nSelect Case t\nCase 4: MsgBox \"four\"\nEnd Select", "four"},
        {"Is with each comparison", "For Each n In Array(1, 5, 9)\nSelect Case n\nCase Is < 2, Is >= 9: MsgBox n & \" edge\"\n"
                                    "Case Is <> 5: MsgBox \"never\"\nCase Else: MsgBox n & \" inside\"\nEnd Select\nNext",
         "1 edge|5 inside|9 edge"},
    };
    ExpectShown(std::begin(cases), std::end(cases));
}

TEST(FormScriptLanguageTest, OnError_ResumeNextErrObjectRaiseAndGoTo0) {
    const Shown cases[] = {
        {"Resume Next, Err and Clear",
         "On Error Resume Next\nx = 1 / 0\nMsgBox Err.Number & \" \" & Err.Description\nErr.Clear\nMsgBox Err.Number\n"
         "y = CInt(\"abc\")\nMsgBox Err.Number & \" \" & IsEmpty(y)\nOn Error GoTo 0\nMsgBox Err.Number",
         "11 Division by zero|0|13 True|0"},
        {"Raise with a source and a description, and with a number alone",
         "On Error Resume Next\nErr.Raise vbObjectError + 1, \"Orders\", \"No order\"\nMsgBox Err.Number & \" \" & Err.Source & \" \" & Err.Description\n"
         "Err.Raise 9\nMsgBox Err.Description",
         "-2147221503 Orders No order|Subscript out of range"},
        {"a call of a name that is no procedure, in an expression, as a statement and with Call",
         "On Error Resume Next\nx = Format(1, 2)\nMsgBox Err.Number & \" \" & Err.Description\nErr.Clear\n"
         "Foo 1\nMsgBox Err.Number\nErr.Clear\nCall Foo(1)\nMsgBox Err.Number",
         "13 Type mismatch|13|13"},
        {"a fault in a procedure without its own handler ends the procedure",
         "Sub Bad\nx = 1 / 0\nMsgBox \"not shown\"\nEnd Sub\nOn Error Resume Next\nBad\nMsgBox \"after \" & Err.Number", "after 11"},
        {"a fault in an If's condition goes on inside the If",
         "On Error Resume Next\nIf 1 / 0 = 1 Then\nMsgBox \"inside\"\nElse\nMsgBox \"else\"\nEnd If", "inside"},
        {"Err stands for its Number", "On Error Resume Next\nx = 1 / 0\nIf Err Then MsgBox \"caught \" & Err", "caught 11"},
        {"a procedure's own handler", "Function Safe(a, b)\nOn Error Resume Next\nSafe = a / b\nIf Err.Number <> 0 Then Safe = \"none\"\nEnd Function\n"
                                      "MsgBox Safe(6, 3) & \" \" & Safe(1, 0)",
         "2 none"},
        {"Exit Function clears Err", "Function F\nOn Error Resume Next\nx = 1 / 0\nExit Function\nEnd Function\nOn Error Resume Next\nF\nMsgBox Err.Number",
         "0"},
    };
    ExpectShown(std::begin(cases), std::end(cases));
}

TEST(FormScriptLanguageTest, With_Const_Exit_ByRefByVal_OptionExplicit) {
    const Shown cases[] = {
        {"With on an object of the form", "With Edit1\n.Text = \"abc\"\nMsgBox .Text & Len(.Text)\nEnd With", "abc3"},
        {"nested With", "With Edit1\n.Text = \"a\"\nWith ViewHolder1\n.Text = \"b\"\nMsgBox .Text\nEnd With\nMsgBox .Text\nEnd With", "b|a"},
        {"With in a procedure, its methods called", "Sub Load(p)\nWith ViewHolder1\n.Open p\nMsgBox \"opened \" & p\nEnd With\nEnd Sub\nLoad \"x.pnq\"",
         "opened x.pnq"},
        {"Const", "Const Rate = 0.5, Name = \"Q\"\nMsgBox Rate * 4 & Name", "2Q"},
        {"ByVal, ByRef and the default ByRef; parentheses and Call",
         "Sub Change(ByVal a, ByRef b, c)\na = a + 1 : b = b + 1 : c = c + 1\nEnd Sub\nx = 1 : y = 1 : z = 1\nChange x, y, z\nMsgBox x & y & z\n"
         "Change x, (y), z + 0\nMsgBox x & y & z\nCall Change(x, y, z)\nMsgBox x & y & z",
         "122|122|133"},
        {"a call in parentheses without Call passes by value", "Sub Add(n)\nn = n + 10\nEnd Sub\nv = 1\nAdd(v)\nMsgBox v\nAdd v\nMsgBox v", "1|11"},
        {"a ByRef parameter makes the variable it names", "Sub Put(t)\nt = \"made\"\nEnd Sub\nPut fresh\nMsgBox fresh", "made"},
        // A control, a constant or a function of that name is no variable: none is made for it.
        {"a control, a constant and a function named as ByRef arguments pass their values",
         "Const Top = 7\nFunction Six\nSix = 6\nEnd Function\nSub Show(a, b, c)\nMsgBox a.Text & b & c\nEnd Sub\n"
         "Edit1.Text = \"e\"\nShow Edit1, Top, Six",
         "e76"},
        {"Exit Function, Exit For and Exit Do",
         "Function Find(t)\nFor i = 1 To 10\nIf i * i > t Then\nFind = i\nExit Function\nEnd If\nNext\nFind = -1\nEnd Function\n"
         "n = 0\nDo\nn = n + 1\nFor k = 1 To 5\nIf k = 2 Then Exit For\nNext\nIf n = 3 Then Exit Do\nLoop\nMsgBox Find(20) & Find(200) & \" \" & n & k",
         "5-1 32"},
        {"Exit Sub", "Sub S\nMsgBox \"in\"\nExit Sub\nMsgBox \"not\"\nEnd Sub\nS", "in"},
        {"Option Explicit with Dim, arrays and Const", "Option Explicit\nDim a(2), n\nConst Top = 2\nn = UBound(a) + Top\nMsgBox n", "4"},
        {"a For counter is an Integer that widens", "For i = 32766 To 32767 : Next\nMsgBox i & TypeName(i)", "32768Long"},
    };
    ExpectShown(std::begin(cases), std::end(cases));
}

TEST(FormScriptLanguageTest, TextFunctions) {
    const Shown cases[] = {
        {"InStr", "MsgBox InStr(\"Hello World\", \"o\") & \" \" & InStr(6, \"Hello World\", \"o\") & \" \" & InStr(1, \"ABC\", \"b\", 1) & \" \" & "
                  "InStr(\"abc\", \"\") & \" \" & InStr(\"\", \"a\") & \" \" & InStr(1, \"ABC\", \"b\")",
         "5 8 2 1 0 0"},
        {"InStrRev", "MsgBox InStrRev(\"a.b.c\", \".\") & \" \" & InStrRev(\"a.b.c\", \".\", 3) & \" \" & InStrRev(\"abc\", \"x\") & \" \" & InStrRev(\"aXa\", \"x\", -1, 1)",
         "4 2 0 2"},
        {"Mid, Left and Right", "MsgBox Mid(\"abcdef\", 2, 3) & \"/\" & Mid(\"abc\", 5) & \"/\" & Left(\"abc\", 10) & \"/\" & Right(\"abc\", 2) & \"/\" & Mid(\"abc\", 2)",
         "bcd//abc/bc/bc"},
        {"Replace with a start, a count and without regard to case",
         "MsgBox Replace(\"a-b-c-d\", \"-\", \"+\", 1, 2) & \" \" & Replace(\"a-b-c\", \"-\", \"\", 3) & \" \" & Replace(\"aXbx\", \"x\", \"_\", 1, -1, 1)",
         "a+b+c-d bc a_b_"},
        {"String, Space, StrComp, case, Trim and Len",
         "MsgBox String(3, \"ab\") & String(2, 65) & \"[\" & Space(2) & \"]\" & StrComp(\"a\", \"B\") & StrComp(\"a\", \"B\", 1) & StrComp(\"x\", \"x\") & "
         "UCase(\"mIx\") & LCase(\"MiX\") & \"[\" & Trim(\"  t  \") & LTrim(\" l \") & RTrim(\" r \") & \"]\" & Len(\"four\") & Len(12345)",
         "aaaAA[  ]1-10MIXmix[tl  r]45"},
        {"Null in and out",
         "MsgBox IsNull(Left(Null, 1)) & IsNull(Len(Null)) & IsNull(UCase(Null)) & IsNull(InStr(Null, \"a\")) & "
         "IsNull(Replace(Null, \"a\", \"b\"))",
         "TrueTrueTrueTrueTrue"},
        {"characters", "MsgBox Chr(72) & Chr(105) & Asc(\"A\")", "Hi65"},
    };
    ExpectShown(std::begin(cases), std::end(cases));
}

TEST(FormScriptLanguageTest, ConversionsRoundingAndNumberTexts) {
    const Shown cases[] = {
        {"CLng and CInt round half to even; Round too",
         "MsgBox CLng(2.5) & CLng(3.5) & CLng(-2.5) & \" \" & CInt(\"4.5\") & CInt(\"5.5\") & \" \" & Round(2.5) & Round(3.5) & \" \" & "
         "Round(0.125, 2) & \" \" & Round(0.375, 2) & \" \" & Round(-1.5)",
         "24-2 46 24 0.12 0.38 -2"},
        {"Int and Fix", "MsgBox Int(-2.5) & \" \" & Fix(-2.5) & \" \" & Int(2.7) & \" \" & TypeName(Int(2.7)) & \" \" & TypeName(Fix(CInt(3)))",
         "-3 -2 2 Double Integer"},
        {"numbers as texts: 15 digits, E notation from 10^15",
         "MsgBox CDbl(\"1,234.5\") + 1 & \" \" & 1 / 3 & \" \" & 1E+20 & \" \" & 0.1 + 0.2 & \" \" & 2 ^ 0.5 & \" \" & 1E+15 & \" \" & "
         "123456789012345 & \" \" & 0.00001 & \" \" & 1.5E-16 & \" \" & -7 / 2",
         "1235.5 0.333333333333333 1E+20 0.3 1.4142135623731 1E+15 123456789012345 0.00001 1.5E-16 -3.5"},
        {"CBool and CStr", "MsgBox CBool(\"true\") & CBool(0) & CBool(\"-1\") & CBool(5) & \" \" & CStr(True) & CStr(12.50) & CStr(Empty) & \"|\"",
         "TrueFalseTrueTrue True12.5|"},
        {"the subtypes widen as results grow",
         "a = 32767 : b = a + 1\nMsgBox TypeName(a) & \" \" & TypeName(b) & \" \" & TypeName(2147483647 + 1) & \" \" & TypeName(7 / 7) & \" \" & "
         "TypeName(7 \\ 2) & \" \" & TypeName(\"1\" + 1) & \" \" & TypeName(1 & 1) & \" \" & TypeName(&HFFFF) & &HFFFF & \" \" & TypeName(True + True)",
         "Integer Long Double Double Integer Double String Integer-1 Integer"},
        {"integer division and Mod round their operands half to even", "MsgBox 7.5 \\ 2 & \" \" & 8.5 Mod 3 & \" \" & -7 \\ 2 & \" \" & -7 Mod 3",
         "4 2 -3 -1"},
        {"FormatNumber rounds half away from zero",
         "MsgBox FormatNumber(1234.567) & \" \" & FormatNumber(-0.5, 0) & \" \" & FormatNumber(0.5, 1, 0) & \" \" & FormatNumber(-1234.5, 1, -1, -1, 0) & "
         "\" \" & FormatNumber(0.125, 2) & \" \" & FormatNumber(1000000) & \" \" & FormatNumber(\"12\", 0)",
         "1,234.57 -1 .5 (1234.5) 0.13 1,000,000.00 12"},
    };
    ExpectShown(std::begin(cases), std::end(cases));
}

TEST(FormScriptLanguageTest, TypesTestsAndComparisons) {
    const Shown cases[] = {
        {"TypeName", "Dim e\nMsgBox TypeName(e) & \" \" & TypeName(Null) & \" \" & TypeName(True) & \" \" & TypeName(Nothing) & \" \" & "
                     "TypeName(Edit1) & \" \" & TypeName(#1/2/2024#) & \" \" & TypeName(CLng(1)) & \" \" & TypeName(\"\")",
         "Empty Null Boolean Nothing Object Date Long String"},
        {"a sign, a point or a separator alone is no number",
         "MsgBox IsNumeric(\"-\") & IsNumeric(\"+\") & IsNumeric(\".\") & IsNumeric(\",5\") & IsNumeric(\"-.5\") & IsNumeric(\"1,000.5\")",
         "FalseFalseFalseFalseTrueTrue"},
        {"IsNumeric, IsEmpty, IsNull, IsArray",
         "MsgBox IsNumeric(\" 12 \") & IsNumeric(\"1e3\") & IsNumeric(\"12a\") & IsNumeric(Empty) & IsNumeric(Null) & IsNumeric(\"&HFF\") & "
         "\" \" & IsEmpty(Empty) & IsNull(Null) & IsArray(Array()) & IsArray(\"x\")",
         "TrueTrueFalseTrueFalseTrue TrueTrueTrueFalse"},
        {"a number is less than a text, unless one side is written as a literal",
         "x = \"9\" : y = 10\nMsgBox (y > x) & \" \" & (10 > \"9\") & \" \" & (x < 10) & \" \" & (Empty = \"\") & \" \" & (Empty = 0) & \" \" & IsNull(Null = 1)",
         "False True True True True True"},
        {"Null through the operators", "MsgBox IsNull(Null + 1) & (\"a\" & Null & \"b\") & IsNull(Null & Null) & (Null And False) & IsNull(Null Or False)",
         "TrueabTrueFalseTrue"},
        {"texts compare binary", "MsgBox (\"a\" > \"B\") & (\"abc\" < \"abd\") & (\"\" < \"a\")", "TrueTrueTrue"},
    };
    ExpectShown(std::begin(cases), std::end(cases));
}

TEST(FormScriptLanguageTest, Dates_AddDiffPartFormatAndTheClock) {
    const Shown cases[] = {
        {"the host's clock", "MsgBox Now & \" ~ \" & Date & \" ~ \" & Time & \" ~ \" & Year(Now) & Month(Now) & Day(Now) & Weekday(Now) & Hour(Now) & "
                             "Minute(Now) & Second(Now)",
         "3/15/2024 2:30:45 PM ~ 3/15/2024 ~ 2:30:45 PM ~ 20243156143045"},
        {"DateAdd keeps to the month's end",
         "MsgBox DateAdd(\"m\", 1, #1/31/1995#) & \" ~ \" & DateAdd(\"m\", 1, \"31-Jan-96\") & \" ~ \" & DateAdd(\"d\", -1, #3/1/2024#) & \" ~ \" & "
         "DateAdd(\"h\", 36, #1/1/2024#) & \" ~ \" & DateAdd(\"yyyy\", 1, #2/29/2024#) & \" ~ \" & DateAdd(\"ww\", 2, #3/15/2024#) & \" ~ \" & "
         "DateAdd(\"n\", -90, #1/1/2024#) & \" ~ \" & DateAdd(\"q\", 1, #11/30/2023#) & \" ~ \" & DateAdd(\"d\", 1.5, #1/1/2024#)",
         "2/28/1995 ~ 2/29/1996 ~ 2/29/2024 ~ 1/2/2024 12:00:00 PM ~ 2/28/2025 ~ 3/29/2024 ~ 12/31/2023 10:30:00 PM ~ 2/29/2024 ~ 1/3/2024"},
        {"DateDiff counts the boundaries crossed",
         "MsgBox DateDiff(\"d\", #1/1/2024#, #3/1/2024#) & \" \" & DateDiff(\"yyyy\", #12/31/2023#, #1/1/2024#) & \" \" & "
         "DateDiff(\"m\", #1/31/2024#, #2/1/2024#) & \" \" & DateDiff(\"h\", #1/1/2024 10:59:00 PM#, #1/1/2024 11:00:00 PM#) & \" \" & "
         "DateDiff(\"ww\", #3/9/2024#, #3/10/2024#) & \" \" & DateDiff(\"w\", #3/1/2024#, #3/14/2024#) & \" \" & DateDiff(\"d\", #3/1/2024#, #1/1/2024#) & "
         "\" \" & DateDiff(\"q\", #3/31/2024#, #4/1/2024#) & \" \" & DateDiff(\"s\", #1/1/2024#, #1/1/2024 12:01:00 AM#) & \" \" & "
         "DateDiff(\"ww\", #3/10/2024#, #3/11/2024#, vbMonday)",
         "60 1 1 1 1 1 -60 1 60 1"},
        {"DatePart", "d = #3/15/2024 2:30:45 PM#\nMsgBox DatePart(\"yyyy\", d) & \" \" & DatePart(\"q\", d) & \" \" & DatePart(\"y\", d) & \" \" & "
                     "DatePart(\"w\", d) & \" \" & DatePart(\"ww\", d) & \" \" & DatePart(\"h\", d) & DatePart(\"n\", d) & DatePart(\"s\", d) & \" \" & "
                     "DatePart(\"w\", d, vbMonday) & \" \" & DatePart(\"ww\", #1/1/2021#, vbMonday, vbFirstFourDays) & \" \" & DatePart(\"ww\", #12/31/2024#)",
         "2024 1 75 6 11 143045 5 53 53"},
        {"FormatDateTime", "d = #1/5/2024 3:04:05 PM#\nMsgBox FormatDateTime(d) & \" ~ \" & FormatDateTime(d, vbLongDate) & \" ~ \" & FormatDateTime(d, 2) & "
                           "\" ~ \" & FormatDateTime(d, vbLongTime) & \" ~ \" & FormatDateTime(d, vbShortTime) & \" ~ \" & FormatDateTime(#12:00:00 AM#)",
         "1/5/2024 3:04:05 PM ~ Friday, January 5, 2024 ~ 1/5/2024 ~ 3:04:05 PM ~ 15:04 ~ 12:00:00 AM"},
        {"month names and their first three letters or more; another word is no month",
         "MsgBox Month(CDate(\"Sep 9, 2024\")) & \" \" & Month(CDate(\"5 December 2024\")) & \" \" & Month(CDate(\"2 MARC 2024\")) & \" \" & "
         "IsDate(\"5 Foo 2024\") & IsDate(\"5 Ja 2024\")",
         "9 12 3 FalseFalse"},
        {"CDate and IsDate",
         "MsgBox CDate(\"2024-01-05\") & \" ~ \" & CDate(\"January 5, 2024\") & \" ~ \" & CDate(\"5 Jan 2024 10:30\") & \" ~ \" & CDate(45296) & \" ~ \" & "
         "(CDate(\"1/5/2024\") + 1) & \" ~ \" & IsDate(\"31/31/2024\") & IsDate(\"3:15 PM\") & IsDate(Now) & \" ~ \" & CDate(\"3:15 PM\")",
         "1/5/2024 ~ 1/5/2024 ~ 1/5/2024 10:30:00 AM ~ 1/5/2024 ~ 1/6/2024 ~ FalseTrueTrue ~ 3:15:00 PM"},
        {"date arithmetic", "MsgBox #3/1/2024# - #2/1/2024# & \" \" & TypeName(#3/1/2024# - 1) & \" \" & (#3/1/2024# > #2/29/2024#) & \" \" & (Date = \"3/15/2024\")",
         "29 Date True True"},
    };
    ExpectShown(std::begin(cases), std::end(cases));
}

TEST(FormScriptLanguageTest, MsgBoxAndInputBoxGoThroughTheHost) {
    FakeHost host;
    host.answers = {6};
    host.typed = {"sam"};
    EXPECT_EQ("Save?|6 sam|True True",
              RunShown("a = MsgBox(\"Save?\", vbYesNo + vbQuestion, \"Orders\")\nn = InputBox(\"Name?\", \"Orders\", \"kim\")\n"
                       "c = InputBox(\"Again?\")\nMsgBox a & \" \" & n\nMsgBox IsEmpty(c) & \" \" & (c = \"\")",
                       host));
    EXPECT_EQ("36 Orders|0 |0 ", Joined(host.boxes));
    EXPECT_EQ("Name?|Orders|kim|Again?||", Joined(host.asked));
}

TEST(FormScriptLanguageTest, ErrorsNameTheLineAndTheConstruct) {
    struct Case {
        const char* script;
        int code;  // 1 read, 2 run
        int number;
        const char* error;
    };
    const Case cases[] = {
        {"Select Case x\nCase 1\nMsgBox 1\n", 1, 0, "Line 1: 'Select Case' has no 'End Select'"},
        {"Select Case x\nMsgBox 1\nEnd Select", 1, 0, "Line 2: Expected 'Case' or 'End Select' in 'Select Case' before 'MsgBox'"},
        {"Select Case 1\nCase Else\nCase 2\nEnd Select", 1, 0, "Line 3: 'Case Else' must be the last 'Case' of 'Select Case'"},
        {"Select Case 1\nCase Is\nEnd Select", 1, 0, "Line 2: Expected a comparison after 'Case Is' at the end of the statement"},
        {"With Edit1\n.Text = 1\n", 1, 0, "Line 1: 'With' has no 'End With'"},
        {"x = 1\n.Text = 1", 1, 0, "Line 2: A '.' name stands outside a 'With' block"},
        {"Exit For", 1, 0, "Line 1: 'Exit For' outside a For loop"},
        // A loop that ended no longer encloses what follows it.
        {"For Each v In Array(1)\nNext\nExit For", 1, 0, "Line 3: 'Exit For' outside a For loop"},
        {"For i = 1 To 2\nNext\nExit For", 1, 0, "Line 3: 'Exit For' outside a For loop"},
        {"Do\nExit Do\nLoop\nExit Do", 1, 0, "Line 4: 'Exit Do' outside a Do loop"},
        {"While True\nExit Do\nWend", 1, 0, "Line 2: 'Exit Do' outside a Do loop"},
        {"Sub A\nExit Function\nEnd Sub", 1, 0, "Line 2: 'Exit Function' outside a Function"},
        {"On Error GoTo Handler", 1, 0, "Line 1: Expected 'Resume Next' or 'GoTo 0' after 'On Error'"},
        {"ReDim a", 1, 0, "Line 1: 'ReDim' needs the new bounds of 'a'"},
        {"For Each x In Array(1)\nNext y", 1, 0, "Line 1: 'Next' names another variable than 'For Each'"},
        {"For Each x Array(1)\nNext", 1, 0, "Line 1: Expected 'In' before 'Array'"},
        {"d = #13/45/2024#", 1, 0, "Line 1: Not a date: #13/45/2024#"},
        {"Const K", 1, 0, "Line 1: Expected '=' at the end of the statement"},
        {"Dim a(2)\na(3) = 1", 2, 9, "Line 2: Subscript out of range: 'a(3)'"},
        {"Dim a(2)\nReDim a(5)", 2, 10, "Line 2: This array is fixed or temporarily locked: 'a'"},
        {"Dim a(2)\na = 1", 2, 10, "Line 2: This array is fixed or temporarily locked: 'a'"},
        {"Dim a(2)\nb = a\nb = 1\nDim g()\ng = 2\nSet a = Nothing", 2, 10, "Line 6: This array is fixed or temporarily locked: 'a'"},
        {"Dim m(1, 1)\nx = m(1)", 2, 9, "Line 2: Subscript out of range: 'm' has 2 dimensions, not 1"},
        {"Dim g()\nx = g(0)", 2, 9, "Line 2: Subscript out of range: 'g' has no items yet"},
        {"ReDim p(1, 1)\nReDim Preserve p(2, 1)", 2, 9, "Line 2: Subscript out of range: 'ReDim Preserve' changes only the last dimension of 'p'"},
        {"x = 5\ny = x(1)", 2, 13, "Line 2: Type mismatch: 'x' is not an array or a procedure"},
        {"For Each v In 5\nNext", 2, 451, "Line 1: Object not a collection: 'For Each' needs an array"},
        {"x = 1\nErr.Raise 1000, \"Orders\", \"No order\"", 2, 1000, "Line 2: No order"},
        {"x = UBound(5)", 2, 13, "Line 1: Type mismatch: 'UBound' needs an array"},
        {"x = Left(\"a\", -1)", 2, 5, "Line 1: Invalid procedure call or argument: 'Left'"},
        {"x = DateAdd(\"z\", 1, Now)", 2, 5, "Line 1: Invalid procedure call or argument: 'DateAdd'"},
        {"x = CDate(\"soon\")", 2, 13, "Line 1: Type mismatch: \"soon\" is not a date"},
        {"x = CStr(Null)", 2, 94, "Line 1: Invalid use of Null"},
        {"x = CInt(40000)", 2, 6, "Line 1: Overflow"},
        {"Const K = 1\nK = 2", 2, 501, "Line 2: Illegal assignment: 'K'"},
        {"With 5\nEnd With", 2, 424, "Line 1: Object required: 'With' needs an object"},
        {"Select Case \"x\"\nCase 1\nEnd Select", 2, 13, "Line 2: Type mismatch: \"x\" is not a number"},
        {"Option Explicit\nDim a(2)\nReDim q(1)\nn = UBound(a)", 2, 500, "Line 4: Variable is undefined: 'n'"},
        {"x = Len()", 2, 450, "Line 1: Wrong number of arguments to 'Len'"},
        {"On Error Resume Next\nOn Error GoTo 0\nx = 1 / 0", 2, 11, "Line 3: Division by zero"},
        {"x = Space(100000000)", 2, 7, "Line 1: Out of memory"},
        {"Function F(n)\nF = 1 + (1 + (1 + (1 + (1 + (1 + (1 + (1 + (1 + (1 + (1 + (1 + F(n + 1))))))))))))\nEnd Function\nx = F(0)", 2, 28,
         "Line 2: Out of stack space: the script's calls nest too deep"},
        {"ReDim a(2000000)", 2, 7, "Line 1: Out of memory: more than 1,048,576 items in one array"},
        {"s = \"ab\"\nDo\ns = s & s\nLoop", 2, 7, "Line 3: Out of memory: a text longer than 16,777,216 characters"},
        {"Dim all(10)\nFor i = 0 To 10\nReDim x(1000000)\nall(i) = x\nNext", 2, 7,
         "Line 3: Out of memory: more than 4,194,304 items in all arrays"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        formscript::Script script;
        formscript::Error error;
        int code = script.Read(c.script, error);
        if (code == 0) code = script.Run(host, error);
        EXPECT_EQ(c.code, code) << c.script;
        EXPECT_EQ(c.number, error.number) << c.script;
        EXPECT_EQ(c.error, error.Text()) << c.script;
    }
}

// Runs a script whose host lets its values hold 8,388,608 bytes together: the error it stops with,
// which must be the language's "Out of memory".
std::string OutOfMemoryError(const std::string& text) {
    FakeHost host;
    host.mostHeld = size_t{8} << 20;
    formscript::Script script;
    formscript::Error error;
    if (script.Read(text, error) != 0) return "read: " + error.Text();
    if (script.Run(host, error) != formscript::kScriptRunError) return "ran";
    if (error.number != 7) return "error " + std::to_string(error.number) + ": " + error.Text();
    return error.Text();
}

// The values a script holds together stop it past its host's bound, on the statement that passed
// it: an array of copies of one long text, kept in its variables (On Error Resume Next cannot pass
// over a bound already passed: the statement would run again and hold more); the arguments of a
// call, results of functions included, which the statement under way holds; the items of an
// array. Texts made and let go count only while they are held: a loop that makes more than the
// bound in all runs to its end.
TEST(FormScriptLanguageTest, TheBytesTheValuesHoldTogetherAreBounded) {
    std::string texts, results;
    for (int i = 0; i < 12; ++i) {
        texts += i ? ", s" : "s";
        results += i ? ", F()" : "F()";
    }
    struct Case {
        std::string script;
        int line;
    };
    const Case cases[] = {
        {"Dim a(400)\ns = Space(1000000)\nFor i = 0 To 400\na(i) = s\nNext", 4},
        {"On Error Resume Next\nDim a(400)\ns = Space(1000000)\nFor i = 0 To 400\na(i) = s\nNext", 5},
        {"s = Space(1000000)\nx = Array(" + texts + ")", 2},
        // Passed inside F, whose results before it wait as arguments.
        {"Function F()\nF = Space(1000000)\nEnd Function\nx = Array(" + results + ")", 2},
        {"ReDim a(200000)", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ("Line " + std::to_string(c.line) + ": Out of memory: the script's values hold more than 8,388,608 bytes",
                  OutOfMemoryError(c.script))
            << c.script;
    FakeHost host;
    host.mostHeld = size_t{8} << 20;
    EXPECT_EQ("1000000", RunShown("For i = 1 To 12\ns = Space(1000000)\nt = s & \"\"\nNext\nMsgBox Len(t)", host));
}

// A text short enough to live inside its value holds no bytes beside it; a longer one holds its
// characters and terminator on the heap. Measured as the bytes each item of the largest array a
// 1-MB bound lets a script keep costs, beside an array of numbers.
TEST(FormScriptLanguageTest, ATextHoldsItsHeapBytesOnlyWhenItIsLong) {
    constexpr long kBound = long{1} << 20;
    const auto fits = [&](const std::string& item, long items) {
        FakeHost host;
        host.mostHeld = kBound;
        const std::string n = std::to_string(items - 1);
        // The loop at the end makes enough to have the held bytes counted with the array full.
        const std::string text = "x = " + item + "\nReDim a(" + n + ")\nFor i = 0 To " + n +
                                 "\na(i) = x\nNext\nFor j = 1 To 60\nt = Space(20000)\nNext";
        formscript::Script script;
        formscript::Error error;
        return script.Read(text, error) == 0 && script.Run(host, error) == 0;
    };
    const auto bytesPerItem = [&](const std::string& item) {
        long low = kBound / 256, high = kBound / 48;  // fits(low), not fits(high)
        while (high - low > 1) {
            const long mid = low + (high - low) / 2;
            (fits(item, mid) ? low : high) = mid;
        }
        return static_cast<double>(kBound) / static_cast<double>(low);
    };
    const double number = bytesPerItem("7");
    struct Case {
        int characters;
        double heapBytes;
    };
    for (const Case& c : {Case{2, 0}, Case{15, 0}, Case{16, 17}, Case{40, 41}})
        EXPECT_NEAR(c.heapBytes, bytesPerItem("\"" + std::string(c.characters, 'q') + "\"") - number, 1.5)
            << c.characters << " characters";
}

// An allocation that fails while a script runs (here in the host's message box) ends the run with
// the language's "Out of memory" on the statement that ran, not the program; the script runs again.
TEST(FormScriptLanguageTest, AnAllocationThatFailsEndsTheRunNotTheProgram) {
    struct StarvedHost : FakeHost {
        int Show(const std::string& text, int buttons, const std::string& title) override {
            if (starved) throw std::bad_alloc();
            return FakeHost::Show(text, buttons, title);
        }
        bool starved = true;
    };
    StarvedHost host;
    formscript::Script script;
    formscript::Error error;
    ASSERT_EQ(0, script.Read("x = 1\nMsgBox x\nSub S\nDim a(3)\nMsgBox \"s\"\nEnd Sub", error));
    EXPECT_EQ(formscript::kScriptRunError, script.Run(host, error));
    EXPECT_EQ("Line 2: Out of memory", error.Text());
    EXPECT_EQ(7, error.number);
    formscript::Error callError;
    EXPECT_EQ(formscript::kScriptRunError, script.CallProcedure(host, "S", {}, callError));
    EXPECT_EQ("Line 5: Out of memory", callError.Text());
    host.starved = false;
    EXPECT_EQ(0, script.Run(host, error));
    EXPECT_EQ(0, script.CallProcedure(host, "S", {}, callError));
    EXPECT_EQ("1|s", Joined(host.shown));
}

// A loop whose statements are few but whose work is large (long texts copied, large arrays made)
// reaches its host's polls as its work adds up (one step per 16 items made, per 1,024 characters):
// the host is asked after a few passes, not after a thousand statements.
TEST(FormScriptLanguageTest, TheWorkOfAStatementCountsTowardsTheHostsPolls) {
    struct Case {
        const char* work;
        int passes;  // the passes of the loop before the host is first asked
    };
    const Case cases[] = {
        {"t = s", 15},             // 64 steps for each copy of the 65,536 characters
        {"ReDim a(65535)", 1},     // 4,096 steps for each array made
        {"t = 1", 239},            // the statements alone: 4 steps a pass, after the 66 of the start
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.stopAfter = 1;
        const std::string text = std::string("s = Space(65536)\nDo\nn = n + 1\nEdit1.Text = n\n") + c.work + "\nLoop";
        const std::string shown = RunShown(text, host);
        EXPECT_NE(shown.find("The script was stopped by the user"), std::string::npos) << c.work << ": " << shown;
        EXPECT_EQ(std::to_string(c.passes), host.objects["Edit1"]->text) << c.work;
    }
}

// A recursion through the deepest expression the reader takes ends with the language's "Out of
// stack space", not by running out of the program's stack.
TEST(FormScriptLanguageTest, ARecursionThroughADeepExpressionEndsOutOfStackSpace) {
    std::string expression = "F(n + 1)";
    for (int i = 0; i < 60; ++i) expression = "(1 + " + expression + ")";
    FakeHost host;
    EXPECT_EQ("run: Line 2: Out of stack space: the script's calls nest too deep",
              RunShown("Function F(n)\nF = " + expression + "\nEnd Function\nx = F(0)", host));
}

// A script that loops for ever runs until its host says stop, every 1,024 statements asked; On
// Error Resume Next does not pass over the stop.
TEST(FormScriptLanguageTest, TheHostStopsALongRun_OnErrorDoesNotHideIt) {
    for (const char* text : {"Do\nx = x + 1\nLoop", "On Error Resume Next\nDo\nx = 1 / 0\nLoop", "Sub S\nS2\nEnd Sub\nSub S2\nEnd Sub\nWhile True : S : Wend"}) {
        FakeHost host;
        host.stopAfter = 5000;
        formscript::Script script;
        formscript::Error error;
        ASSERT_EQ(0, script.Read(text, error)) << text;
        EXPECT_EQ(formscript::kScriptRunError, script.Run(host, error)) << text;
        EXPECT_EQ("The script was stopped by the user", error.message) << text;
        EXPECT_EQ(0, error.number) << text;
        EXPECT_GE(error.line, 1) << text;
        ASSERT_FALSE(host.polls.empty());
        EXPECT_EQ(1024, host.polls.front()) << text;
        EXPECT_EQ(5120, host.polls.back()) << text;
    }
}

}  // namespace
