// The form as its script sees it while the form runs: the objects by their codes, the program's
// message and input boxes, and a running script's polls, which let the program handle its waiting
// messages (painting, menus, the command that ends run mode) and end the script when the user
// leaves run mode or closes the form.
#pragma once

#include "platform/formkit/form_script.h"

#include <chrono>
#include <memory>
#include <string>

class CHyperRunView;

class FormScriptHost : public formscript::Host {
public:
    // `alive` turns false when the view is destroyed; the host then touches it no more.
    FormScriptHost(CHyperRunView* view, std::shared_ptr<bool> alive);
    std::shared_ptr<formscript::Object> Find(const std::string& name) override;
    int Show(const std::string& text, int buttons, const std::string& title) override;
    bool Ask(const std::string& prompt, const std::string& title, const std::string& suggestion, std::string& answer) override;
    bool KeepRunning(long steps, std::string& why) override;

private:
    CHyperRunView* view_;
    std::shared_ptr<bool> alive_;
    std::chrono::steady_clock::time_point lastPump_;
};

// What a script stopped by its user ends with.
extern const char* const kScriptStoppedByUser;
