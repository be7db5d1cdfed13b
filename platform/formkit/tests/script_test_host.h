// A small form for the script tests: objects by code (any case) with a Text property and the
// methods Open (one text) and Close, message boxes and input boxes that record what they were
// asked and answer as told, a fixed clock, and a host that may stop a run after some steps.
#pragma once

#include "platform/formkit/form_script.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace script_test {

class FakeObject : public formscript::Object {
public:
    bool Get(const std::string& name, formscript::Value& out, std::string&) override {
        if (name == "Text" || name == "text") {
            out = formscript::Value::Text(text);
            return true;
        }
        return false;
    }
    bool Set(const std::string& name, const formscript::Value& value, std::string&) override {
        if (name != "Text" && name != "text") return false;
        text = value.AsText();
        return true;
    }
    bool Call(const std::string& name, const std::vector<formscript::Value>& args, formscript::Value& out,
              std::string& error) override {
        if (name == "Open") {
            if (args.size() != 1) {
                error = "Open takes the path of a form";
                return false;
            }
            calls.push_back("Open " + args[0].AsText());
            return true;
        }
        if (name == "Close") {
            calls.push_back("Close");
            out = formscript::Value();
            return true;
        }
        return false;
    }
    std::string text;
    std::vector<std::string> calls;
};

class FakeHost : public formscript::Host {
public:
    FakeHost() {
        objects["Edit1"] = std::make_shared<FakeObject>();
        objects["ViewHolder1"] = std::make_shared<FakeObject>();
    }
    std::shared_ptr<formscript::Object> Find(const std::string& name) override {
        for (auto& [code, object] : objects)
            if (code.size() == name.size() && std::equal(code.begin(), code.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                return object;
        return nullptr;
    }
    int Show(const std::string& text, int buttons, const std::string& title) override {
        shown.push_back(text);
        boxes.push_back(std::to_string(buttons) + " " + title);
        if (answers.empty()) return 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool Ask(const std::string& prompt, const std::string& title, const std::string& suggestion, std::string& answer) override {
        asked.push_back(prompt + "|" + title + "|" + suggestion);
        if (typed.empty()) return false;
        answer = typed.front();
        typed.pop_front();
        return true;
    }
    double Now() override { return now; }
    bool KeepRunning(long steps, std::string& why) override {
        polls.push_back(steps);
        if (stopAfter > 0 && steps >= stopAfter) {
            why = "The script was stopped by the user";
            return false;
        }
        return formscript::Host::KeepRunning(steps, why);
    }
    size_t MostHeldBytes() const override { return mostHeld ? mostHeld : formscript::Host::MostHeldBytes(); }

    std::map<std::string, std::shared_ptr<FakeObject>> objects;
    std::vector<std::string> shown;
    std::vector<std::string> boxes;  // "buttons title" of each message box
    std::deque<int> answers;
    std::vector<std::string> asked;
    std::deque<std::string> typed;  // what the user types into input boxes; none: Cancel
    double now = 45366 + 52245 / 86400.0;  // 15 March 2024, 2:30:45 PM
    long stopAfter = 0;
    std::vector<long> polls;
    size_t mostHeld = 0;  // 0: the language's own bound
};

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "|") + l;
    return out;
}

// Runs a script and gives what it showed, or the error.
inline std::string RunShown(const std::string& text, FakeHost& host) {
    formscript::Script script;
    formscript::Error error;
    if (script.Read(text, error) != 0) return "read: " + error.Text();
    if (script.Run(host, error) != 0) return "run: " + error.Text();
    return Joined(host.shown);
}

}  // namespace script_test
