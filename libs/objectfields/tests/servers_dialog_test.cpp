// The servers dialog (code 7) as a user meets it: names by the platform rules, nodes by their
// protocol, LOCAL without a node, the database name in capitals and within its field; and the
// node-name rule on its own.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "libs/objectfields/servers_dialog.h"

#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kSrvName = 450, kSrvProtocol = 704, kSrvNode = 222, kSrvDatabase = 451, kSrvDeliveryNode = 260,
              kSrvDeliveryProtocol = 287, kSrvNext = 402, kSrvDelete = 404, kSrvCancel = 2;
constexpr int kAppc = 0, kTcpIp = 1, kLocal = 2;

class ServersDialogTest : public FieldsFixture {
protected:
    void run(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("SERVER", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kSrvCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(7);
    }
    // A server: key 0, name 4 (as typed), node 40, protocol 58, database 59, delivery node 68 and
    // protocol 86; bytes 87-94 as given.
    void addServer(int32_t key, const std::string& name, uint8_t protocol, const std::string& node, uint8_t tail = 0) {
        std::vector<uint8_t> r(95);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_text(r.data(), 4, 36, name);
        bytes::store_text(r.data(), 40, 18, node);
        r[58] = protocol;
        r[86] = 2;
        for (size_t i = 87; i < 95; ++i) r[i] = tail;
        ASSERT_EQ(addOrgRecord(68, r), 0);
    }
    std::vector<std::vector<uint8_t>> servers() {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(68, 0);
        std::vector<std::vector<uint8_t>> rows;
        CopyRecordsInIndexOrder(68, 0, rows);
        host.RequestReleaseRepoTable(code, 68, 0);
        return rows;
    }
    std::optional<std::vector<uint8_t>> server(const std::string& name) {
        for (auto& r : servers())
            if (bytes::load_text(r.data(), 4, 36) == name) return r;
        return std::nullopt;
    }
};

TEST_F(ServersDialogTest, NodeNameRule) {
    struct Case {
        int32_t protocol;
        const char* node;
        int32_t answer;
    };
    const Case cases[] = {
        {kTcpIp, "10.0.0.1", 0},      {kTcpIp, "255.255.255.255", 0}, {kTcpIp, "10.0.0.256", 1},
        {kTcpIp, "10.a.0.1", 1},      {kTcpIp, "10.0.1", 1},          {kTcpIp, "10.0.0.1.", 1},
        {kTcpIp, "10.0.0.", 1},       {kTcpIp, "", 0},                {kAppc, "NET1.LU2", 0},
        {kAppc, "net1.LU2", 1},       {kAppc, "NET1.lu2", 1},         {kAppc, "ABCDEFGHI.X", 1},
        {kAppc, "ABCDEFGH.X", 0},     {kAppc, ".NET1", 1},            {kAppc, "NET1", 1},
        {kLocal, "", 0},              {kLocal, "HOST", 1},            {kTcpIp, "1.2.3.4567890123456", 1},
        {7, "anything", 0},
    };
    // The rule trims through the host of the running call, as the application sheet calls it.
    run([&](HWND) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.protocol) + " " + c.node);
            char buffer[70] = {};
            std::strcpy(buffer, c.node);
            EXPECT_EQ(ValidateServerNodeName(c.protocol, buffer), c.answer);
        }
        char padded[70];
        std::memset(padded, 'x', sizeof padded);
        std::strcpy(padded, "  10.0.0.1  ");
        EXPECT_EQ(ValidateServerNodeName(kTcpIp, padded), 0);
        EXPECT_STREQ(padded, "10.0.0.1");
        for (size_t i = 8; i < 17; ++i) EXPECT_EQ(padded[i], 0) << i;
    });
    EXPECT_EQ(IsUpperAlnumText("AB12"), 1);
    EXPECT_EQ(IsUpperAlnumText("Ab12"), 0);
    EXPECT_EQ(IsUpperAlnumText("A-B"), 0);
}

TEST_F(ServersDialogTest, NewServer_ChecksInOrder) {
    struct Case {
        const char* label;
        std::string name;
        int protocol;
        std::string node, database;
        int deliveryProtocol;
        std::string deliveryNode;
        std::vector<std::string> boxes;  // empty: stored
    };
    const std::string badNode = catalogueText(118);
    const Case cases[] = {
        {"TCP/IP number above 255", "Main", kTcpIp, "10.0.0.256", "", kLocal, "", {badNode}},
        {"TCP/IP letter", "Main", kTcpIp, "10.a.0.1", "", kLocal, "", {badNode}},
        {"APPC lower case", "Main", kLocal, "", "", kAppc, "net1.LU2", {badNode}},
        {"APPC nine before the dot", "Main", kAppc, "ABCDEFGHI.X", "", kLocal, "", {badNode}},
        {"name not an identifier", "1Main", kLocal, "", "", kLocal, "", {"The name must start with an English letter."}},
        {"name of another server", "Backup", kLocal, "", "", kLocal, "", {catalogueText(4)}},
        {"database longer than its field", "Main", kLocal, "", "salesdata", kLocal, "", {"The text is too long."}},
        {"TCP/IP node, APPC delivery node", "Main", kTcpIp, "10.0.0.1", "sales", kAppc, "NET1.LU2", {}},
    };
    addServer(1, "Backup", kLocal, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        run([&](HWND d) {
            TypeInto(d, kSrvName, c.name);
            ChooseComboEntry(d, kSrvProtocol, c.protocol);
            TypeInto(d, kSrvNode, c.node);
            TypeInto(d, kSrvDatabase, c.database);
            ChooseComboEntry(d, kSrvDeliveryProtocol, c.deliveryProtocol);
            TypeInto(d, kSrvDeliveryNode, c.deliveryNode);
            ClickItem(d, kSrvNext);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        if (!c.boxes.empty()) {
            EXPECT_FALSE(server("Main").has_value());
            continue;
        }
        const auto r = server("Main");
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(bytes::load_text(r->data(), 40, 18), "10.0.0.1");
        EXPECT_EQ((*r)[58], 1);
        EXPECT_EQ(bytes::load_text(r->data(), 59, 9), "SALES");
        EXPECT_EQ(bytes::load_text(r->data(), 68, 18), "NET1.LU2");
        EXPECT_EQ((*r)[86], 0);
    }
}

TEST_F(ServersDialogTest, Local_HasNoNode_UpdateKeepsTheTail_DeleteAsks) {
    addServer(1, "Backup", kTcpIp, "10.0.0.9", 0x5A);
    bool nodeEnabled = true;
    std::string nodeShown = "?";
    bool freshTail = false;
    run([&](HWND d) {
        SelectListEntry(d, "Backup");
        ChooseComboEntry(d, kSrvProtocol, kLocal);
        nodeEnabled = IsItemEnabled(d, kSrvNode);
        nodeShown = ItemTextOf(d, kSrvNode);
        ClickItem(d, kSrvNext);
        // A new server after it starts empty.
        TypeInto(d, kSrvName, "Spare");
        ClickItem(d, kSrvNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(nodeEnabled);
    EXPECT_EQ(nodeShown, "");
    const auto backup = server("Backup");
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ((*backup)[58], 2);
    EXPECT_EQ(bytes::load_text(backup->data(), 40, 18), "");
    EXPECT_EQ((*backup)[90], 0x5A) << "bytes 87-94 are carried";
    const auto spare = server("Spare");
    ASSERT_TRUE(spare.has_value());
    freshTail = (*spare)[90] == 0;
    EXPECT_TRUE(freshTail);

    presenter_->clear();
    presenter_->answer(IDOK);
    run([&](HWND d) {
        ClickItem(d, kSrvDelete);
        SelectListEntry(d, "Spare");
        ClickItem(d, kSrvDelete);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(20), catalogueText(173)}));
    EXPECT_FALSE(server("Spare").has_value());
    EXPECT_TRUE(server("Backup").has_value());
}

}  // namespace
