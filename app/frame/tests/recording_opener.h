// The desktop's opener for a frame test: a script alone on PATH that records the one path it is
// given (written aside, then renamed, so that it is never read half-written). PATH comes back when
// the test has waited for it, or at the latest when the opener goes.
#pragma once

#include "platform/testing/temp_folder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/stat.h>

class RecordingOpener {
public:
    RecordingOpener() {
        std::filesystem::create_directory(tools_.file("bin"));
        tools_.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + tools_.file("viewer.part") + "' && /bin/mv '" +
                                         tools_.file("viewer.part") + "' '" + tools_.file("viewer") + "'\n");
        chmod(tools_.file("bin/xdg-open").c_str(), 0755);
        if (const char* path = std::getenv("PATH")) savedPath_ = path;
        setenv("PATH", tools_.file("bin").c_str(), 1);
    }
    ~RecordingOpener() { setenv("PATH", savedPath_.c_str(), 1); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // The opener starts as a process of its own; a loaded machine may take seconds. PATH is given
    // back afterwards.
    void waitForIt() {
        for (int i = 0; i < 6000 && !opened(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        setenv("PATH", savedPath_.c_str(), 1);
    }
    bool opened() const { return std::filesystem::exists(tools_.file("viewer")); }
    // The path the opener was given.
    std::string openedPath() const { return tools_.read("viewer"); }

private:
    TempFolder tools_;
    std::string savedPath_;
};
