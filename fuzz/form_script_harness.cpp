// The form script harness: the kit's script reader and runner alone, on a form of two objects.
#include "fuzz/form_script_harness.h"

#include "fuzz/fuzz_base.h"
#include "platform/formkit/form_script.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// A property bag: any name can be set and read back; "Open" takes one argument, "Close" none.
class ScriptFuzzObject : public formscript::Object {
public:
    // The name is matched exactly as it is passed in. An unset name returns false and leaves both
    // the value and the error text untouched.
    bool Get(const std::string& name, formscript::Value& out, std::string&) override {
        const auto found = values_.find(name);
        if (found == values_.end()) return false;
        out = found->second;
        return true;
    }
    bool Set(const std::string& name, const formscript::Value& value, std::string&) override {
        // Bounds the bag at 65 names: with 64 held, one more is still taken, and with 65 a new
        // name is refused. A name already held can be overwritten at any size.
        if (values_.size() > 64 && !values_.count(name)) return false;
        values_[name] = value;
        return true;
    }
    // Nothing is written to the result, even on success. A known method with the wrong number of
    // arguments fills the error text, while an unknown method returns false and leaves that text
    // alone, so the two refusals can be told apart.
    bool Call(const std::string& name, const std::vector<formscript::Value>& args, formscript::Value&,
              std::string& error) override {
        if (name == "Open" && args.size() == 1) return true;
        if (name == "Close" && args.empty()) return true;
        if (name == "Open" || name == "Close") error = name + " takes other arguments";
        return false;
    }

    // A value may hold an object, this one too: emptied at the end of an input, so that no object
    // keeps itself alive through its own properties.
    void Clear() { values_.clear(); }

private:
    // Lives as long as the host, so what the script's main run sets can still be read by the event
    // call after it.
    std::map<std::string, formscript::Value> values_;
};

// Stands in for the form and its user: messages, input boxes and the time are answered from code,
// without a window or a clock, so the same input meets the same answers on each run. Its counter
// and its two objects are shared by the main run and the event call.
class ScriptFuzzHost : public formscript::Host {
public:
    ScriptFuzzHost() = default;
    ScriptFuzzHost(const ScriptFuzzHost&) = delete;
    ScriptFuzzHost& operator=(const ScriptFuzzHost&) = delete;
    // Both bags are emptied before the members are released, because the two objects may hold each
    // other: with Edit1 stored in ViewHolder1 and ViewHolder1 in Edit1, dropping the host's own
    // pointers would free neither.
    ~ScriptFuzzHost() override {
        edit_->Clear();
        holder_->Clear();
    }
    // Hands out the same object at each lookup, so a property set through one reference is seen
    // through the next. Other names give null.
    std::shared_ptr<formscript::Object> Find(const std::string& name) override {
        if (name == "Edit1") return edit_;
        if (name == "ViewHolder1") return holder_;
        return nullptr;
    }
    // The same answer whatever text or buttons the script asks for, and nothing waits.
    int Show(const std::string&, int, const std::string&) override { return 1; }
    // Every other input box is answered with its suggestion, the others cancelled.
    bool Ask(const std::string&, const std::string&, const std::string& suggestion, std::string& answer) override {
        answer = suggestion;
        // The counter is raised before the test: call 1 gives true and call 2 gives false. In the
        // "dialogs" seed the first InputBox is answered with "kim" and the second is cancelled.
        // The answer is filled in either way, so the return value alone tells the two apart.
        return (++asked_ % 2) == 1;
    }
    // A constant, so that a script using the current date or time does the same on each run.
    double Now() override { return 45366.6046875; }
    // A run stops after kMostFuzzSteps statements: an input that loops costs a short while, also
    // one whose text or array grows by a little on every pass (its copies cost the square).
    bool KeepRunning(long steps, std::string& why) override {
        // At 19999 steps the run goes on, at 20000 it is stopped. The reason is filled in only
        // when stopping.
        if (steps < kMostFuzzSteps) return true;
        why = "The script ran too long and was stopped";
        return false;
    }
    // A short run's values hold a sixteenth of what a form's may: an input reaches the bound before
    // the step limit, in memory that many runs side by side can spare.
    size_t MostHeldBytes() const override { return size_t{16} << 20; }

private:
    static constexpr long kMostFuzzSteps = 20000;
    int asked_ = 0;
    // Made anew with each host, so no property passes from one input to the next.
    std::shared_ptr<ScriptFuzzObject> edit_ = std::make_shared<ScriptFuzzObject>();
    std::shared_ptr<ScriptFuzzObject> holder_ = std::make_shared<ScriptFuzzObject>();
};

// The highest line number an error may name. An empty text has 1 line, and "x = 1 / 0\n" has 2,
// because the position after the last line break counts as a line too.
int LinesOf(const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// Returns 1 when the text is refused by the reader and 0 when it was read, even if running it then
// ends in an error. The text is read twice, run once, and its click event is called if it defines
// one.
int RunFormScriptInput(const uint8_t* data, size_t size) {
    // Built from pointer and length, so zero bytes inside the input stay part of the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Two separate scripts, each with its own error, so that the second reading cannot lean on
    // anything the first one left. Only the first is run.
    formscript::Script first, second;
    formscript::Error firstError, secondError;
    const int read = first.Read(text, firstError);
    FuzzRequire(read == second.Read(text, secondError), "reading a text twice gives the same answer");
    FuzzRequire(firstError.Text() == secondError.Text(), "reading a text twice gives the same error");
    if (read != 0) {
        FuzzRequire(read == formscript::kScriptReadError, "a refused text answers the read error");
        FuzzRequire(firstError.line >= 1 && firstError.line <= LinesOf(text), "a read error names a line of the text");
        FuzzRequire(!firstError.message.empty(), "a read error says what is wrong");
        return 1;
    }
    ScriptFuzzHost host;
    formscript::Error runError;
    // A run error does not end the check: the event below is still called, on the variables and
    // properties as they stood when the run stopped.
    const int ran = first.Run(host, runError);
    FuzzRequire(ran == 0 || ran == formscript::kScriptRunError, "a run ends with 0 or the run error");
    if (ran != 0) {
        FuzzRequire(runError.line >= 0 && runError.line <= LinesOf(text), "a run error names a line of the text or none");
        FuzzRequire(!runError.message.empty(), "a run error says what is wrong");
    }
    // The form's event, as a click calls it, on what the run left.
    if (first.HasProcedure("Button1_Click")) {
        // A fresh error object, so the line tested below cannot be one left by the main run.
        formscript::Error callError;
        const int called = first.CallProcedure(host, "Button1_Click", {}, callError);
        FuzzRequire(called == 0 || called == formscript::kScriptRunError, "an event call ends with 0 or the run error");
        FuzzRequire(called == 0 || (callError.line >= 0 && callError.line <= LinesOf(text)), "an event's error names a line of the text or none");
    }
    return 0;
}

// Each seed is a name and a script that exercises one area of the language. Scripts that use form
// objects keep to the names Find knows, and to Open with one argument and Close with none.
// "endless-loop" and "resume-next-loop" have no exit of their own and rely on the step limit in
// KeepRunning. "procedures" calls Button1_Click itself, and the harness then calls it again as the
// event; each time Fact(5) gives 120 for Edit1.Text.
std::vector<std::pair<std::string, std::string>> FormScriptSeeds() {
    return {
        {"statements", "Option Explicit\nDim a, b\na = 1 + 2 * 3 ^ 2 : b = \"x\" & a\nIf a > 3 Then\nMsgBox b\n"
                       "ElseIf a = 0 Then\nMsgBox \"zero\"\nElse\nMsgBox \"small\"\nEnd If\n"},
        {"loops", "For i = 10 To 1 Step -2\nIf i = 4 Then Exit For\nNext\nDo While n < 3\nn = n + 1\nLoop\n"
                  "Do\nn = n - 1\nLoop Until n = 0\nWhile n < 2 : n = n + 1 : Wend\n"},
        {"procedures", "Function Fact(n)\nIf n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\nEnd Function\n"
                       "Sub Button1_Click()\nEdit1.Text = Fact(5) & \"\"\nEnd Sub\nCall Button1_Click()\n"},
        {"objects", "Set h = ViewHolder1\nh.Open \"other.pnq\"\nEdit1.Text = UCase(Left(\"abc\", 2)) & Mid(\"xyz\", 2)\n"
                    "h.Close\nMsgBox Edit1.Text, vbOKOnly, \"Form\"\n"},
        {"builtins", "x = Len(\"ab\") + InStr(\"hello\", \"l\") + CInt(\"4\") + Asc(\"A\") + RGB(1, 2, 3)\n"
                     "y = Replace(Trim(\"  a-b \"), \"-\", \"+\") & Chr(65) & Space(2) & CStr(&HFF)\n"},
        {"division-by-zero", "x = 1 / 0\n"},
        {"endless-loop", "Do\nLoop\n"},
        {"deep-recursion", "Sub A\nA\nEnd Sub\nA\n"},
        {"continuation", "x = 1 + _\n  2 ' comment\nRem done\n"},
        {"arrays", "Dim a(3), m(1, 2)\nReDim b(1)\nb(0) = \"x\"\nReDim Preserve b(4)\nFor i = 0 To UBound(a) : a(i) = i * i : Next\n"
                   "m(1, 2) = Array(1, \"two\")\nFor Each v In a\ns = s + v\nNext\nErase a\nEdit1.Text = Join(Split(\"a,b,c\", \",\"), \"-\") & LBound(b)\n"},
        {"select-case", "Function Kind(v)\nSelect Case v\nCase \"x\": Kind = \"letter\"\nCase 1, 2: Kind = \"small\"\nCase 3 To 5\nKind = \"middle\"\n"
                        "Case Is > 100: Kind = \"huge\"\nCase Else: Kind = \"other\"\nEnd Select\nEnd Function\nMsgBox Kind(4) & Kind(\"x\")\n"},
        {"on-error", "On Error Resume Next\nx = 1 / 0\nIf Err.Number = 11 Then Err.Clear\nErr.Raise vbObjectError + 5, \"Form\", \"Stop\"\n"
                     "MsgBox Err.Source & Err.Description & Err\nOn Error GoTo 0\nErr.Raise 9\n"},
        {"with-const-byref", "Option Explicit\nConst Limit = 3\nDim n, t\nSub Twice(ByRef a, ByVal b)\na = a * 2 : b = b * 2\nEnd Sub\n"
                             "n = Limit : Twice n, (n)\nWith Edit1\n.Text = n & \"\"\nt = .Text\nEnd With\nWith ViewHolder1\n.Open t\n.Close\nEnd With\n"},
        {"exits-and-events", "Sub Button1_Click()\nDo\nFor i = 1 To 10\nIf i = 3 Then Exit For\nNext\nExit Do\nLoop\nEdit1.Text = i\nExit Sub\nEnd Sub\n"
                             "Function F(x)\nIf x > 2 Then Exit Function\nF = x\nEnd Function\ny = F(1) + F(5)\n"},
        {"text-functions", "s = \"  Hello, World  \"\nt = Trim(s) & LTrim(s) & RTrim(s) & UCase(s) & LCase(s) & Len(s) & String(2, \"*\") & Space(1)\n"
                           "u = InStr(1, s, \"o\", vbTextCompare) & InStrRev(s, \"o\") & Mid(s, 3, 5) & Left(s, 4) & Right(s, 4) & "
                           "Replace(s, \"o\", \"0\", 1, -1, 1) & StrComp(\"a\", \"A\", 1) & Chr(65) & Asc(\"z\")\n"},
        {"conversions", "x = CStr(1.5) & CLng(2.5) & CInt(\"3.5\") & CDbl(\"1,234.5\") & CBool(\"true\") & Round(0.125, 2) & "
                        "FormatNumber(-1234.567, 2, -1, -1, -1) & TypeName(&HFFFF) & IsNumeric(\" 1e3 \") & IsEmpty(q) & IsNull(Null) & IsArray(Array())\n"},
        {"dates", "d = #1/31/2024 3:04:05 PM#\nx = DateAdd(\"m\", 1, d) & DateDiff(\"ww\", d, Now, vbMonday) & DatePart(\"ww\", d, 2, 2) & "
                  "FormatDateTime(d, vbLongDate) & FormatDateTime(Time, 4) & CDate(\"2024-02-29\") & Year(Date) & Weekday(d) & IsDate(\"5 Jan 2024\")\n"},
        {"dialogs", "a = MsgBox(\"Go?\", vbYesNo + vbQuestion, \"Form\")\nn = InputBox(\"Name?\", \"Form\", \"kim\")\nm = InputBox(\"Again?\")\n"},
        {"resume-next-loop", "On Error Resume Next\nDo\nx = 1 / 0\nLoop\n"},
    };
}
