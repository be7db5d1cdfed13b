// The benchmarks' repository, folder and message-box presenter.
#include "bench_repository.h"

#include "app/base/string_resources.h"
#include "app/store/repository.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

// Gives a benchmark a private folder and a running repository, and answers message boxes without a
// user. Starting installs the presenter before the repository, so boxes raised while it starts are
// already counted, logged and answered with their default button. Stopping shuts the repository
// down before deleting the folder. The folder path doubles as the started flag.
int QuietPresenter::messageBox(const MessageBoxRequest& request) {
    ++boxes;
    std::fprintf(stderr, "%s benchmark: message box \"%s\"\n", benchmark_, request.text.c_str());
    int buttons[3];
    MessageBoxButtons(request.style, buttons);
    return buttons[MessageBoxDefaultButton(request.style)];
}

void BenchRepository::start() {
    if (started()) return;
    std::string name = std::string("procyra-") + benchmark_ + "-bench-XXXXXX";
    for (char& c : name)
        if (c == ' ') c = '-';
    std::string pattern = (std::filesystem::temp_directory_path() / name).string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern then holds the real path.
    if (!mkdtemp(pattern.data())) fail("making the temporary folder");
    root_ = pattern;
    previous_ = SetPresenter(&presenter_);
    RegisterMainStrings();
    SetRepoSysFilesPath("");  // the system data file beside the program
    RunRepoRequest(repo_op::Stop, 0, 0, 0, nullptr);
    if (RunRepoRequest(repo_op::Start, 0, 0, 0, nullptr).status != 0) fail("starting the repository");
}

void BenchRepository::stop() {
    if (!started()) return;
    RunRepoRequest(repo_op::Stop, 0, 0, 0, nullptr);
    std::filesystem::remove_all(root_);
    SetPresenter(previous_);
    // Emptying the path lets start() run again.
    root_.clear();
}

void BenchRepository::fail(const char* what) const {
    std::fprintf(stderr, "%s benchmark: %s failed\n", benchmark_, what);
    std::abort();
}
