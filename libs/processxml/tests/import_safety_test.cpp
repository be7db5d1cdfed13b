// Documents that try to make the import read a file, reach the network or expand entities without
// end: the import reads nothing, connects nowhere, ends at once with the load message and writes
// nothing.
#include "libs/processxml/processxml.h"

#include "libs/processxml/tests/import_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A listener on a free loopback port that counts the connections made to it.
class CountingListener {
public:
    CountingListener() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 8);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd waiting{socket_, POLLIN, 0};
                if (::poll(&waiting, 1, 20) > 0) {
                    const int client = ::accept(socket_, nullptr, nullptr);
                    if (client >= 0) {
                        ++connections_;
                        ::close(client);
                    }
                }
            }
        });
    }
    ~CountingListener() {
        stop();
        ::close(socket_);
    }
    int port() const { return port_; }
    // Every connection made so far: the kernel completes a connection before the caller's connect
    // returns, so one not yet taken by the thread waits in the queue; no waiting needed.
    int connections() {
        stop();
        pollfd waiting{socket_, POLLIN, 0};
        while (::poll(&waiting, 1, 0) > 0) {
            const int client = ::accept(socket_, nullptr, nullptr);
            if (client < 0) break;
            ++connections_;
            ::close(client);
        }
        return connections_;
    }

private:
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int socket_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

class ImportSafetyTest : public XmlImportFixture {};

TEST_F(ImportSafetyTest, HostileDocuments_NothingReadNothingFetchedNothingWritten) {
    CountingListener listener;
    in_.write("marker.txt", "SECRET-MARKER-TEXT");
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/";
    std::string laughs = "<!ENTITY l0 \"laughlaughlaughlaughlaugh\">";
    for (int i = 1; i < 12; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    const std::string body =
        "<BRVL><RepositoryData><OrganizationData><OrganizationUnits><OrganizationUnit><OrganizationUnitName Name=\"Unit\"/>"
        "<OrganizationUnitNotes><Notes>&e;</Notes></OrganizationUnitNotes></OrganizationUnit></OrganizationUnits>"
        "</OrganizationData><ProcessData/></RepositoryData></BRVL>";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"external general entity", "<!DOCTYPE BRVL [<!ENTITY e SYSTEM \"file://" + in_.file("marker.txt") + "\">]>" + body},
        {"external parameter entity and DTD",
         "<!DOCTYPE BRVL SYSTEM \"" + url + "brvl.dtd\" [<!ENTITY % p SYSTEM \"" + url + "p.ent\"> %p; <!ENTITY e \"x\">]>" + body},
        {"billion laughs", "<!DOCTYPE BRVL [" + laughs + "<!ENTITY e \"&l11;\">]>" + body},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        const std::string name = "Hostile" + std::to_string(++n);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Import("<?xml version=\"1.0\"?>\n" + c.text, name, name + ".xml"), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        ASSERT_EQ(BoxTexts().size(), 1u) << testing::PrintToString(BoxTexts());
        EXPECT_EQ(BoxTexts()[0].rfind("Error Loading the XML document:\r\n\r\n* ", 0), 0u) << BoxTexts()[0];
        EXPECT_FALSE(Written(name));
    }
    EXPECT_EQ(listener.connections(), 0) << "connections to the listener of the documents' addresses";
    for (const auto& entry : fs::recursive_directory_iterator(in_.path()))
        if (entry.is_regular_file() && entry.path().filename() != "marker.txt") {
            EXPECT_EQ(in_.read(fs::relative(entry.path(), in_.path()).string()).find("SECRET-MARKER-TEXT"), std::string::npos);
        }
}

}  // namespace
