// Scripts that loop until the runner's step limit stops them: a name nobody set, a built-in
// constant, a function called each time. Each run takes the script to its 2,000,000 steps; the
// evaluation of a name must cost no text comparisons with the language's own names, so that a
// runaway script on a form is stopped well within a second.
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
