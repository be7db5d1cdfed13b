// The script as its hosts use it: read once, run from the top, its procedures called by name. The
// engine's faults are caught here and answered as codes with the line and message.
#include "platform/formkit/form_script.h"

#include "platform/formkit/script/script_fault.h"
#include "platform/formkit/script/script_reader.h"
#include "platform/formkit/script/script_runner.h"

#include <new>

namespace formscript {

std::string Error::Text() const { return line > 0 ? "Line " + std::to_string(line) + ": " + message : message; }

namespace {

Error ErrorOf(const engine::ScriptFault& fault) { return Error{fault.line, fault.message, fault.number}; }

// An allocation that failed while a script ran, once the run has let go of what it held: the
// language's "Out of memory" on the statement that was running. It ends the run, not the program.
Error OutOfMemory(int line) { return Error{line, engine::DescriptionOf(engine::error_number::kOutOfMemory), engine::error_number::kOutOfMemory}; }

}  // namespace

Script::Script() = default;
Script::~Script() = default;
Script::Script(Script&&) noexcept = default;
Script& Script::operator=(Script&&) noexcept = default;

int Script::Read(const std::string& text, Error& error) {
    program_.reset();
    state_.reset();
    try {
        auto program = std::make_unique<Program>();
        engine::ReadProgram(text, *program);
        engine::BindProgram(*program);
        program_ = std::move(program);
        state_ = std::make_unique<RunState>();
        return 0;
    } catch (const engine::ScriptFault& fault) {
        error = ErrorOf(fault);
        return kScriptReadError;
    } catch (const std::bad_alloc&) {
        error = OutOfMemory(0);
        return kScriptReadError;
    }
}

int Script::Run(Host& host, Error& error) {
    if (!program_) return 0;
    int line = 0;
    try {
        engine::Runner runner(*program_, *state_, host);
        try {
            runner.RunTop();
        } catch (const std::bad_alloc&) {
            line = runner.Line();
            throw;
        }
        return 0;
    } catch (const engine::ScriptFault& fault) {
        error = ErrorOf(fault);
        return kScriptRunError;
    } catch (const std::bad_alloc&) {
        error = OutOfMemory(line);
        return kScriptRunError;
    }
}

bool Script::HasProcedure(const std::string& name) const {
    return program_ && program_->procedures.count(engine::Lower(name)) != 0;
}

int Script::CallProcedure(Host& host, const std::string& name, const std::vector<Value>& args, Error& error,
                          Value* result) {
    if (!program_) return kNoSuchProcedure;
    const auto p = program_->procedures.find(engine::Lower(name));
    if (p == program_->procedures.end()) return kNoSuchProcedure;
    int line = 0;
    try {
        engine::Runner runner(*program_, *state_, host);
        try {
            Value out = runner.CallFromOutside(p->second, args);
            if (result) *result = std::move(out);
        } catch (const std::bad_alloc&) {
            line = runner.Line();
            throw;
        }
        return 0;
    } catch (const engine::ScriptFault& fault) {
        error = ErrorOf(fault);
        return kScriptRunError;
    } catch (const std::bad_alloc&) {
        error = OutOfMemory(line);
        return kScriptRunError;
    }
}

}  // namespace formscript
