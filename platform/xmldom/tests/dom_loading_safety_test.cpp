// Loading never reads what a document points at: external entities, external DTDs (local files or
// network addresses) and external parameter entities load as if absent. The local files are
// watched with inotify, the network address is a listening socket that must see no connection.
#include "platform/xmldom/xmldom.h"

#include "platform/testing/access_watch.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// Loads documents that point at local files and at a network address, and checks that the load
// does without them. Reads show up in file watches and connections in a listening socket; each is
// also given one real access, so that a count of zero means something. Files are written and
// watches set before a load, and counts are read after it. The last test turns to validation,
// which for text given to loadXML rests on the internal subset alone.
class DomLoadingSafetyTest : public PlatformTest {
protected:
    TempFolder folder_;
};

TEST_F(DomLoadingSafetyTest, ExternalEntitiesAndDtds_AreNotRead) {
    folder_.write("secret.txt", "SECRET");
    // The default value of extra is a marker: no document here has that attribute, so "fromdtd"
    // can get into the output only from this DTD.
    folder_.write("grammar.dtd", "<!ELEMENT a ANY><!ATTLIST a extra CDATA \"fromdtd\">");
    folder_.write("params.ent", "<!ENTITY inner \"FROMPARAM\">");
    // Absolute paths, so that the references would lead to the files even for loadXML, whose text
    // has no folder of its own.
    std::string secret = folder_.file("secret.txt");
    std::string grammar = folder_.file("grammar.dtd");
    std::string params = folder_.file("params.ent");
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"external entity", "<!DOCTYPE a [<!ENTITY ext SYSTEM \"" + secret + "\">]><a>&ext;</a>"},
        {"external entity in a validated document", "<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY ext SYSTEM \"" + secret +
                                                        "\">]><a>&ext;</a>"},
        {"external DTD", "<!DOCTYPE a SYSTEM \"" + grammar + "\"><a/>"},
        {"external DTD and an entity it would declare", "<!DOCTYPE a SYSTEM \"" + grammar + "\"><a>text</a>"},
        {"external parameter entity", "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + params + "\"> %p;]><a/>"},
    };
    {
        // The watch sees a read when there is one.
        FileWatch control(secret);
        std::ifstream in(secret);
        std::string content;
        in >> content;
        // If this read went unnoticed, the zero counts below would prove nothing. The watch has a
        // scope of its own and ends before the loop starts.
        EXPECT_GT(control.count(), 0);
    }
    for (const Case& c : cases) {
        // New watches for each case, so a count belongs to that case and to both of its loads.
        FileWatch watchSecret(secret), watchGrammar(grammar), watchParams(params);
        ASSERT_TRUE(watchSecret.ready());
        // The same text is loaded both as a string and from a file that lies beside the files it
        // names, since a parser may resolve names differently once it knows a folder.
        for (bool fromFile : {false, true}) {
            IXMLDOMDocument doc = IXMLDOMDocument::Create();
            bool loaded = false;
            if (fromFile) {
                folder_.write("doc.xml", c.text);
                loaded = doc.load(folder_.file("doc.xml").c_str());
            } else {
                loaded = doc.loadXML(c.text.c_str());
            }
            EXPECT_TRUE(loaded) << c.name << ": " << doc.parseError().reason();
            std::string xml = doc.xml();
            EXPECT_EQ(xml.find("SECRET"), std::string::npos) << c.name;
            EXPECT_EQ(xml.find("fromdtd"), std::string::npos) << c.name;
            EXPECT_EQ(xml.find("FROMPARAM"), std::string::npos) << c.name;
        }
        EXPECT_EQ(watchSecret.count(), 0) << c.name;
        EXPECT_EQ(watchGrammar.count(), 0) << c.name;
        EXPECT_EQ(watchParams.count(), 0) << c.name;
    }
}

TEST_F(DomLoadingSafetyTest, NetworkAddresses_AreNeverContacted) {
    Listener listener;
    // Without a port the URL would lead nowhere, and no connection could ever be seen.
    ASSERT_NE(listener.port(), 0);
    std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/x";
    const std::string texts[] = {
        "<!DOCTYPE a SYSTEM \"" + url + ".dtd\"><a/>",
        "<!DOCTYPE a [<!ENTITY ext SYSTEM \"" + url + ".txt\">]><a>&ext;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + url + ".ent\"> %p;]><a/>",
    };
    for (const std::string& text : texts) {
        IXMLDOMDocument doc = IXMLDOMDocument::Create();
        // Whether these load is not checked; only the connection count matters.
        doc.loadXML(text.c_str());
    }
    IXMLDOMDocument byUrl = IXMLDOMDocument::Create();
    // Here the address is the document itself, given where a path is expected, so the load must
    // fail and still not connect.
    EXPECT_FALSE(byUrl.load(url.c_str())) << "a URL is no file";
    // This has to be read before the probe below, which adds a connection.
    EXPECT_EQ(listener.connections(), 0);

    // The listener sees a connection when there is one.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port and the address go into the structure in network byte order, hence htons and htonl.
    address.sin_port = htons(static_cast<uint16_t>(listener.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Exactly one: the probe is counted, and no late connection from the loads above has joined
    // it.
    EXPECT_EQ(listener.connections(), 1);
    close(probe);
}

TEST_F(DomLoadingSafetyTest, ValidateOnParse_UsesTheDocumentsOwnDeclarationsOnly) {
    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    // Validation is on without being asked for, so the two loads that follow are already checked.
    EXPECT_TRUE(doc.validateOnParse());
    EXPECT_TRUE(doc.loadXML("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><b/></a>"));
    EXPECT_FALSE(doc.loadXML("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><c/></a>"));
    EXPECT_NE(doc.parseError().errorCode(), 0);
    doc.put_validateOnParse(false);
    // The text refused just before now loads, so it was validity and not form that failed.
    EXPECT_TRUE(doc.loadXML("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><c/></a>"));
    // Validation is switched on again so that the next load cannot owe its success to the flag.
    doc.put_validateOnParse(true);
    folder_.write("grammar.dtd", "<!ELEMENT a (b)>");
    // The DTD asks for b and the document has c, so applying it would refuse the load.
    EXPECT_TRUE(doc.loadXML(("<!DOCTYPE a SYSTEM \"" + folder_.file("grammar.dtd") + "\"><a><c/></a>").c_str()))
        << "an external DTD is not read, so it is not checked against";
}

}  // namespace
