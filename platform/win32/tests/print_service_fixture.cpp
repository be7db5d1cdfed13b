/*
 * Runs a private CUPS daemon for the tests and switches this process's CUPS library over to it.
 * start() picks a port, writes the configuration, forks the daemon and polls the port; only once
 * it answers does it save and replace CUPS_SERVER. jobs() and waitForJobs() ask whatever server
 * the library points at, so they tell of this daemon only between start() and stop(). pid_ carries
 * the state: above zero there is a child to end and an environment to restore. A job's bytes pass
 * through the spool and the filter to out/job.pdf unchanged.
 */
#include "print_service_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr const char* kDaemon = "/usr/sbin/cupsd";

// A printer description for a device that takes PDF as it comes ("passthrough" copies it out).
constexpr const char* kOfficePpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "OFFICE.PPD"
*Manufacturer: "Test"
*Product: "(File Printer)"
*ModelName: "File Printer"
*ShortNickName: "File Printer"
*NickName: "File Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 passthrough"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/US Letter: "18 36 594 756"
*ImageableArea A5/A5: "18 36 402 559"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A5/A5: "420 595"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 20 AnySetup *Resolution
*DefaultResolution: 300dpi
*Resolution 300dpi/300 DPI: ""
*Resolution 600dpi/600 DPI: ""
*CloseUI: *Resolution
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 30 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexNoTumble/Long Edge: ""
*Duplex DuplexTumble/Short Edge: ""
*CloseUI: *Duplex
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

// Closing before the test makes a failed flush count as a failure too. The mode is set with chmod
// so that the umask cannot narrow it.
bool writeFile(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out && chmod(path.c_str(), mode) == 0;
}

// Binds to port 0, for which the system picks a free port, and reads the choice back with
// getsockname. The socket is closed again so that the daemon can take the port itself. Zero means
// failure.
int freeLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// A connection succeeds as soon as something listens on the port; no request is sent. start()
// polls with this.
bool answers(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// The service's library keeps its server and connection per thread: forget them after a change.
void pointLibraryAt(const std::string* server) {
    if (server)
        setenv("CUPS_SERVER", server->c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
    // Null drops the server name set in the library, so that the next call reads CUPS_SERVER
    // again; the environment therefore has to change first.
    cupsSetServer(nullptr);
}

}  // namespace

bool TestPrintService::writeConfiguration(int port) {
    namespace fs = std::filesystem;
    const std::string& root = folder_.path();
    std::error_code ec;
    // The daemon runs the printer's filter as its own unprivileged user, which must reach the spool.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ec);
    for (const char* dir : {"conf", "conf/ppd", "spool", "cache", "state", "tmp", "log", "out", "bin", "bin/filter",
                            "bin/daemon"})
        fs::create_directories(folder_.file(dir), ec);
    // Writable for everyone, as /tmp is, because the filter runs as another user than the daemon;
    // the sticky bit keeps users from removing each other's files.
    fs::permissions(folder_.file("tmp"), fs::perms::all | fs::perms::sticky_bit, ec);
    // ServerBin below points into this folder, so the daemon looks here for the helper that starts
    // its filters.
    fs::create_symlink("/usr/lib/cups/daemon/cups-exec", folder_.file("bin/daemon/cups-exec"), ec);
    // The policy asks for no user on any operation, so tests submit and query jobs without a
    // password, while the Location block admits loopback clients only.
    std::string cupsd = "Listen 127.0.0.1:" + std::to_string(port) +
                        "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                        "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // The paths the daemon writes to are moved into the folder; DataDir stays the system's own.
    // Without FileDevice the daemon refuses a printer whose device is a plain file.
    std::string files = "ServerRoot " + folder_.file("conf") + "\nRequestRoot " + folder_.file("spool") +
                        "\nCacheDir " + folder_.file("cache") + "\nStateDir " + folder_.file("state") +
                        "\nTempDir " + folder_.file("tmp") + "\nServerBin " + folder_.file("bin") +
                        "\nDataDir /usr/share/cups\nAccessLog " + folder_.file("log/access_log") + "\nErrorLog " +
                        folder_.file("log/error_log") + "\nPageLog " + folder_.file("log/page_log") +
                        "\nFileDevice Yes\nSandboxing Relaxed\n";
    // The queue's name has to match conf/ppd/Office.ppd, since the daemon finds a printer's
    // description by that name.
    std::string printers = "<DefaultPrinter Office>\nInfo Office printer\nLocation Test room\nDeviceURI file://" +
                           outputFile() + "\nState Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n";
    // A filter gets the job's file as its sixth argument, or the data on standard input when there
    // is none; cat serves both.
    std::string filter = "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; fi\nexec cat\n";
    return writeFile(folder_.file("conf/cupsd.conf"), cupsd, 0644) &&
           writeFile(folder_.file("conf/cups-files.conf"), files, 0644) &&
           writeFile(folder_.file("conf/printers.conf"), printers, 0600) &&
           writeFile(folder_.file("conf/ppd/Office.ppd"), kOfficePpd, 0644) &&
           writeFile(folder_.file("bin/filter/passthrough"), filter, 0755);
}

// On failure error_ has the reason, pid_ is zero and CUPS_SERVER is untouched.
bool TestPrintService::start() {
    if (running()) return true;
    if (access(kDaemon, X_OK) != 0) {
        error_ = std::string(kDaemon) + " is missing (the test command installs cups-daemon)";
        return false;
    }
    int port = freeLoopbackPort();
    if (!port || !writeConfiguration(port)) {
        error_ = "cannot set up the print service's folder";
        return false;
    }
    // Everything the child needs is made before the fork: the child only redirects and runs the daemon.
    std::string conf = folder_.file("conf/cupsd.conf");
    std::string files = folder_.file("conf/cups-files.conf");
    // Close-on-exec applies to this descriptor only: the copies dup2 makes stay open in the daemon
    // as its output and error streams.
    int log = open(folder_.file("log/daemon.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = fork();
    if (pid == 0 && log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
    }
    // Stands before the test for a failed fork so that the log is closed in that case too.
    if (pid != 0 && log >= 0) close(log);
    if (pid < 0) {
        error_ = "cannot start the print service";
        return false;
    }
    if (pid == 0) {
        // With -f the daemon stays in the foreground, so pid_ is the daemon itself and the signals
        // and waits below reach it.
        execl(kDaemon, kDaemon, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
        // _exit skips the exit handlers and buffered output the child inherited from the test
        // process. The polling loop sees the child's end and reports it.
        _exit(127);
    }
    pid_ = pid;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answers(port)) {
        int status = 0;
        // A daemon that ends early, for instance over its configuration, is noticed here without
        // waiting out the twenty seconds.
        if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
            error_ = "the print service did not start: " + folder_.read("log/error_log") + folder_.read("log/daemon.out");
            // Zero means the child is still running, which is the timeout case. If the call above
            // already reaped it, this one gives -1 and nothing is killed.
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            pid_ = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const char* current = std::getenv("CUPS_SERVER");
    // Kept apart from the text so that stop() can tell a variable that was unset from one that was
    // empty.
    hadServer_ = current != nullptr;
    savedServer_ = current ? current : "";
    std::string server = "127.0.0.1:" + std::to_string(port);
    pointLibraryAt(&server);
    return true;
}

// The destructor calls this too, so the daemon is gone before folder_ is destroyed. A daemon that
// ignores SIGTERM for ten seconds is killed.
void TestPrintService::stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = 0;
    pointLibraryAt(hadServer_ ? &savedServer_ : nullptr);
}

std::vector<TestPrintService::Job> TestPrintService::jobs() const {
    std::vector<Job> out;
    cups_job_t* list = nullptr;
    // Asks for all printers, all users' jobs and finished jobs as well. A count of zero or less
    // gives an empty result.
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i)
        out.push_back(Job{list[i].id, list[i].dest ? list[i].dest : "", list[i].title ? list[i].title : "",
                          list[i].state});
    // The texts were copied into the Job strings above, so the library's list can go.
    cupsFreeJobs(n, list);
    return out;
}

// With no jobs this is true at once, so call it after the job has been submitted.
bool TestPrintService::waitForJobs() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        bool done = true;
        // IPP numbers the final states last: 7 canceled, 8 aborted, 9 completed. A failed job
        // therefore counts as finished too, and a test that needs success has to look at the
        // state.
        for (const Job& j : jobs()) done = done && j.state >= IPP_JSTATE_CANCELED;
        if (done) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
