// A print service of the tests' own: the system's print daemon (cupsd) started on a free loopback
// port with its configuration, spool and logs in a temporary folder, holding one printer "Office"
// (the default; A4, US Letter and A5 with 18 x 36 point unprintable edges; 300 or 600 dots per inch,
// 300 by default; colour; two-sided) whose device writes each job to a file. While it runs, this
// process's print service library talks to it; stop() ends it and points the library back where it
// was.
#pragma once

#include "platform/testing/temp_folder.h"

#include <sys/types.h>

#include <string>
#include <vector>

class TestPrintService {
public:
    TestPrintService() = default;
    ~TestPrintService() { stop(); }
    TestPrintService(const TestPrintService&) = delete;
    TestPrintService& operator=(const TestPrintService&) = delete;

    // Starts the daemon and waits until it answers; false with the reason in error().
    bool start();
    void stop();
    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    // Where the printer's device writes the last job.
    std::string outputFile() const { return folder_.file("out/job.pdf"); }

    struct Job {
        int id = 0;
        std::string printer;
        std::string title;
        int state = 0;  // IPP job state: 9 completed
    };
    // Every job the service holds or has finished, oldest first.
    std::vector<Job> jobs() const;
    // Waits (up to ten seconds) until every job has finished; false when one has not.
    bool waitForJobs() const;

private:
    bool writeConfiguration(int port);

    TempFolder folder_;
    pid_t pid_ = 0;
    std::string savedServer_;
    bool hadServer_ = false;
    std::string error_;
};
