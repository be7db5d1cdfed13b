// The form script engine's speed. BM_ScriptWork runs a form author's kind of script (an array
// filled, a branch and a running total per item) and states its statements per second; BM_CppWork
// does the same work as a plain C++ loop, stating the same statements per second, so that the two
// rates give the engine's cost. The BM_ScriptLoop_ cases loop until the runner's step limit stops
// them: a name nobody set, a built-in constant, a function called each time; the evaluation of a
// name must cost no text comparisons with the language's own names, so that a runaway script on a
// form is stopped well within a second.
#include "platform/formkit/form_script.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An object of no properties or methods.
class BenchObject : public formscript::Object {
public:
    bool Get(const std::string&, formscript::Value&, std::string&) override { return false; }
    bool Set(const std::string&, const formscript::Value&, std::string&) override { return false; }
    bool Call(const std::string&, const std::vector<formscript::Value>&, formscript::Value&, std::string&) override {
        return false;
    }
};

// A form of two objects, as the designer's run mode offers them by code.
class BenchHost : public formscript::Host {
public:
    std::shared_ptr<formscript::Object> Find(const std::string& name) override {
        if (name == "Edit1") return edit_;
        if (name == "ViewHolder1") return holder_;
        return nullptr;
    }
    int Show(const std::string&, int, const std::string&) override { return 1; }

private:
    std::shared_ptr<BenchObject> edit_ = std::make_shared<BenchObject>();
    std::shared_ptr<BenchObject> holder_ = std::make_shared<BenchObject>();
};

// The work: items 0 to kItems - 1 each set to 2i + 1; a multiple of 3 adds to the total, any other
// item takes 1 off. Per item three statements (the item's assignment, the If and its branch); two
// before the loop, the For itself and the total shown after it.
constexpr int kItems = 1000;
constexpr double kStatements = 3.0 * kItems + 4;

const char kWork[] =
    "Dim a(999)\n"
    "total = 0\n"
    "For i = 0 To 999\n"
    "  a(i) = i * 2 + 1\n"
    "  If a(i) Mod 3 = 0 Then total = total + a(i) Else total = total - 1\n"
    "Next\n"
    "shown = total\n";

void BM_ScriptWork(benchmark::State& state) {
    formscript::Script script;
    formscript::Error error;
    if (script.Read(kWork, error) != 0) {
        state.SkipWithError(("the script is refused: " + error.Text()).c_str());
        return;
    }
    BenchHost host;
    for (auto _ : state) {
        if (script.Run(host, error) != 0) state.SkipWithError(("the script failed: " + error.Text()).c_str());
    }
    state.counters["statements/s"] = benchmark::Counter(kStatements * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptWork)->Unit(benchmark::kMicrosecond);

void BM_CppWork(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<long> a(kItems);
        long total = 0;
        for (int i = 0; i < kItems; ++i) {
            a[static_cast<size_t>(i)] = i * 2 + 1;
            benchmark::DoNotOptimize(a.data());
            if (a[static_cast<size_t>(i)] % 3 == 0) total += a[static_cast<size_t>(i)];
            else total -= 1;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["statements/s"] = benchmark::Counter(kStatements * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CppWork)->Unit(benchmark::kMicrosecond);

void RunToTheStepLimit(benchmark::State& state, const char* text) {
    formscript::Script script;
    formscript::Error error;
    if (script.Read(text, error) != 0) {
        state.SkipWithError(("the script is refused: " + error.Text()).c_str());
        return;
    }
    for (auto _ : state) {
        BenchHost host;
        formscript::Error ran;
        if (script.Run(host, ran) != formscript::kScriptRunError || ran.message != "The script ran too long and was stopped")
            state.SkipWithError(("the script did not run to its step limit: " + ran.Text()).c_str());
    }
}

void BM_ScriptLoop_UnsetName(benchmark::State& state) { RunToTheStepLimit(state, "While n < 2 : n = o + 1 : Wend"); }
BENCHMARK(BM_ScriptLoop_UnsetName)->Unit(benchmark::kMillisecond);

void BM_ScriptLoop_Constant(benchmark::State& state) { RunToTheStepLimit(state, "Do\nx = vbTab & vbYesNo\nLoop"); }
BENCHMARK(BM_ScriptLoop_Constant)->Unit(benchmark::kMillisecond);

void BM_ScriptLoop_FunctionCall(benchmark::State& state) {
    RunToTheStepLimit(state, "Function Same(v)\nSame = v\nEnd Function\nDo While Same(n) < 2\nn = Same(o) - 1\nLoop");
}
BENCHMARK(BM_ScriptLoop_FunctionCall)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
