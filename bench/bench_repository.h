// What the benchmarks that run the program's own routines share: the repository started on the
// system data file generated beside the program, a temporary folder of their own, and a presenter
// that counts the message boxes (a sound run raises none), names each on stderr and answers with
// the default button.
#pragma once

#include "platform/win32/presenter.h"

#include <string>

class QuietPresenter : public Presenter {
public:
    explicit QuietPresenter(const char* benchmark) : benchmark_(benchmark) {}
    int messageBox(const MessageBoxRequest& request) override;
    int boxes = 0;

private:
    const char* benchmark_;
};

class BenchRepository {
public:
    // `benchmark` names the benchmark in messages and in its folder's name.
    explicit BenchRepository(const char* benchmark) : benchmark_(benchmark), presenter_(benchmark) {}
    // The first call makes the folder, installs the presenter, registers the program's strings and
    // starts the repository; later calls do nothing. A failure ends the program with a message.
    void start();
    bool started() const { return !root_.empty(); }
    // Stops the repository, removes the folder and puts the previous presenter back.
    void stop();
    const std::string& root() const { return root_; }
    int boxes() const { return presenter_.boxes; }
    [[noreturn]] void fail(const char* what) const;

private:
    const char* benchmark_;
    QuietPresenter presenter_;
    Presenter* previous_ = nullptr;
    std::string root_;
};
