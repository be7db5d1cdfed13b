// The binder: after reading, every name of the script is given its place once. A procedure's
// parameters, its Dim and Const names and a function's result are its own slots; a name it uses
// without declaring gets both a slot of its own and the script's slot of that name (the script's
// variable wins when it exists when the procedure runs). Top-level names are the script's.
#include "platform/formkit/script/script_reader.h"

#include "platform/formkit/script/script_builtins.h"
#include "platform/formkit/script/script_fault.h"

#include <map>

namespace formscript::engine {
namespace {

using namespace tree;

class Binder {
public:
    explicit Binder(Program& program) : program_(program) {}

    void Bind() {
        for (auto& s : program_.top) DeclareTop(*s);
        for (auto& entry : program_.procedures) DeclareLocals(entry.second);
        current_ = nullptr;
        for (auto& s : program_.top) BindStatement(*s);
        for (auto& entry : program_.procedures) {
            current_ = &entry.second;
            for (auto& s : entry.second.body) BindStatement(*s);
        }
    }

private:
    int GlobalSlot(const std::string& key) {
        const auto found = globalIndex_.find(key);
        if (found != globalIndex_.end()) return found->second;
        const int slot = static_cast<int>(program_.globals.size());
        program_.globals.push_back(key);
        program_.globalIsConst.push_back(false);
        program_.globalDeclared.push_back(false);
        globalIndex_.emplace(key, slot);
        return slot;
    }

    static int LocalSlot(const Procedure& p, const std::string& key, size_t below) {
        for (size_t i = 0; i < below && i < p.locals.size(); ++i)
            if (p.locals[i] == key) return static_cast<int>(i);
        return -1;
    }

    static void AddLocal(Procedure& p, const std::string& key, bool constant) {
        if (LocalSlot(p, key, p.locals.size()) >= 0) return;
        p.locals.push_back(key);
        p.localIsConst.push_back(constant);
    }

    // The script's declared variables: its Dim, ReDim and Const names at the top level, wherever
    // they stand in its blocks.
    void DeclareTop(Stmt& s) {
        if (s.k == Stmt::K::dim || s.k == Stmt::K::redim || s.k == Stmt::K::constant)
            for (Declared& d : s.declared) {
                const size_t slot = static_cast<size_t>(GlobalSlot(d.name->key));
                program_.globalDeclared[slot] = true;
                if (s.k == Stmt::K::constant) program_.globalIsConst[slot] = true;
            }
        for (auto& block : s.blocks)
            for (auto& inner : block) DeclareTop(*inner);
    }

    void DeclareInBody(Procedure& p, const Stmt& s) {
        if (s.k == Stmt::K::dim || s.k == Stmt::K::constant)
            for (const Declared& d : s.declared) AddLocal(p, d.name->key, s.k == Stmt::K::constant);
        for (const auto& block : s.blocks)
            for (const auto& inner : block) DeclareInBody(p, *inner);
    }

    void DeclareLocals(Procedure& p) {
        p.locals = p.params;
        p.localIsConst.assign(p.params.size(), false);
        for (const auto& s : p.body) DeclareInBody(p, *s);
        if (p.isFunction) {
            AddLocal(p, p.key, false);
            p.result = LocalSlot(p, p.key, p.locals.size());
        }
        p.declaredLocals = static_cast<int>(p.locals.size());
    }

    void BindStatement(Stmt& s) {
        for (Declared& d : s.declared) {
            BindExpr(*d.name);
            for (auto& bound : d.bounds) BindExpr(*bound);
            if (d.value) BindExpr(*d.value);
        }
        if (s.target) BindExpr(*s.target);
        if (s.value) BindExpr(*s.value);
        for (auto& c : s.conditions) BindExpr(*c);
        for (auto& tests : s.cases)
            for (CaseTest& t : tests) {
                BindExpr(*t.first);
                if (t.second) BindExpr(*t.second);
            }
        for (auto& block : s.blocks)
            for (auto& inner : block) BindStatement(*inner);
    }

    void BindExpr(Expr& e) {
        if (e.k == Expr::K::name) BindName(e);
        for (auto& part : e.parts) BindExpr(*part);
    }

    void BindName(Expr& e) {
        const auto procedure = program_.procedures.find(e.key);
        if (procedure != program_.procedures.end()) e.procedure = &procedure->second;
        e.constant = FindConstant(e.key);
        e.builtin = FindBuiltin(e.key);
        e.isErr = e.key == "err";
        if (!current_) {
            e.place = Place::global;
            e.global = GlobalSlot(e.key);
            return;
        }
        const int declared = LocalSlot(*current_, e.key, static_cast<size_t>(current_->declaredLocals));
        if (declared >= 0) {
            e.place = Place::local;
            e.local = declared;
            return;
        }
        AddLocal(*current_, e.key, false);
        e.place = Place::either;
        e.local = LocalSlot(*current_, e.key, current_->locals.size());
        e.global = GlobalSlot(e.key);
    }

    Program& program_;
    Procedure* current_ = nullptr;
    std::map<std::string, int> globalIndex_;
};

}  // namespace

void BindProgram(Program& program) { Binder(program).Bind(); }

}  // namespace formscript::engine
