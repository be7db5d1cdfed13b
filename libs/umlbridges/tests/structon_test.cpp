// Structon against a host-services window holding data fields (table 58) and structure members
// (table 59): the structures it reads, the model files and tool models it writes and reads, and the
// structures it sends back (host service 3026) byte by byte.
#include "libs/umlbridges/umlbridges.h"

#include "libs/umlbridges/struct_host.h"
#include "libs/umlbridges/struct_model.h"
#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/umlmodel.h"
#include "outside/mirrowtool/mirrow_model.h"
#include "outside/mirrowtool/mirrowtool.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using toolserver::CallRecord;
using toolserver::ElementId;
using toolserver::ToolServer;

// Runs Structon's export and import against a real window whose procedure plays the main program.
// A test fills the shared Host() state with data fields and member rows, queues an answer for the
// file dialog and calls an entry. The window procedure serves the repository requests from that
// state and records the table calls and the structures sent, which the test then compares with the
// files, boxes and tool calls that came out. The fixture resets the state around each test, since
// it is static and would otherwise carry over.
struct DataField {
    std::string name;
    uint8_t type;
};

// One record of table 59. Both keys point into the data fields of table 58, so a structure takes
// its name from a data field just as its members take their types from theirs.
struct MemberRow {
    int32_t structure;
    int32_t member;
    // Nonzero keeps the member out of the structure's fields; a member that is itself a structure
    // still gives a reference.
    uint8_t skip;
    // For a reference this is the name it gets, while the data field's name is the target: "buyer"
    // refers to "Customer".
    std::string ownName;
    int32_t repetitions;
};

// A structure the host was sent: its name, its entry count, whether a block came, the entries' bytes.
struct SentStructure {
    std::string name;
    int32_t count = 0;
    // Kept apart from the count, so that a zero handle can be told from a block that came without
    // entries.
    bool block = false;
    std::vector<std::vector<uint8_t>> entries;
};

struct FakeHost {
    std::map<int32_t, DataField> fields;
    std::vector<MemberRow> members;
    std::vector<int32_t> order;  // the index block of table 59; all rows in order when empty
    // Returned as the status of the member request. Nonzero means failure, although the reply's
    // blocks are filled in all the same.
    int32_t memberStatus = 0;
    std::vector<std::string> calls;  // "1924 59 1", "1925 59 1 0", "311 59", "301 58"
    std::vector<SentStructure> sent;
    int32_t setting6 = 1;
    int32_t build = 4000;
};

// A window procedure is a plain function without access to the fixture, so both sides meet in this
// one static object.
FakeHost& Host() {
    static FakeHost host;
    return host;
}

// Builds the fixed-width form of a name in a host record: "total" becomes 5 characters and 30
// blanks, a longer text is cut at 35, and no terminating zero follows.
std::string Padded(const std::string& text) {
    std::string padded = text.substr(0, 35);
    padded.resize(35, ' ');
    return padded;
}

// Copies the bytes into a moveable global block, which has to be locked to get its address. The
// fake host never frees it: the handle goes out in a reply and belongs to the receiver. The bytes
// must not be empty, because a moveable block of size zero has no memory to lock.
HGLOBAL Block(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// The repository request in the block of window long 0; the reply goes into the same block.
LRESULT ServeRepository(HWND window) {
    FakeHost& h = Host();
    const HGLOBAL shared = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    auto* p = static_cast<uint8_t*>(GlobalLock(shared));
    const int32_t operation = bytes::load_i32(p, 0);
    const int32_t table = bytes::load_i32(p, 4);
    h.calls.push_back(std::to_string(operation) + " " + std::to_string(table));
    // Status 4 with no blocks stands as the answer unless a branch below replaces it, so an
    // unknown request or an unknown key counts as a failure.
    int32_t reply[5] = {4, 0, 0, 0, 0};
    if (operation == 311 && table == 59) {
        // Records lie 222 bytes apart, so record 2 starts at byte 444. The offsets written below
        // are those of struct_member_record and have to change together with them.
        std::vector<uint8_t> records(h.members.size() * 222, 0);
        for (size_t i = 0; i < h.members.size(); ++i) {
            uint8_t* r = records.data() + i * 222;
            bytes::store_i32(r, 4, h.members[i].structure);
            bytes::store_i32(r, 8, h.members[i].member);
            r[16] = h.members[i].skip;
            std::memcpy(r + 17, Padded(h.members[i].ownName).data(), 35);
            bytes::store_i32(r, 57, h.members[i].repetitions);
        }
        std::vector<int32_t> order = h.order;
        // The index holds record numbers, not keys. Without an order of its own, a test with four
        // rows gets 0, 1, 2, 3.
        if (order.empty())
            for (size_t i = 0; i < h.members.size(); ++i) order.push_back(static_cast<int32_t>(i));
        std::vector<uint8_t> index(order.size() * 4);
        for (size_t i = 0; i < order.size(); ++i) bytes::store_i32(index.data(), i * 4, order[i]);
        reply[0] = h.memberStatus;
        // The count is that of the index entries, not of the records; a test can therefore
        // announce five entries for four records.
        reply[1] = static_cast<int32_t>(order.size());
        reply[2] = 222;
        // An empty table still needs blocks that can be locked, hence the one spare byte here and
        // the four for the index.
        reply[3] = static_cast<int32_t>(Block(records.empty() ? std::vector<uint8_t>(1) : records));
        reply[4] = static_cast<int32_t>(Block(index.empty() ? std::vector<uint8_t>(4) : index));
    } else if (operation == 301 && table == 58) {
        // The request carries the key's address as a 32-bit token, which has to be turned back
        // into a pointer before the key can be read. A token that resolves to null is treated like
        // a key that is not found.
        const auto* key = static_cast<const uint8_t*>(ResolveAddressToken(bytes::load_u32(p, 16)));
        const auto it = key ? h.fields.find(bytes::load_i32(key, 0)) : h.fields.end();
        if (it != h.fields.end()) {
            // A single record with the name at 4 and the type at 40, as struct_data_field_record
            // reads it; the 44 bytes exceed its minimum of 41.
            std::vector<uint8_t> record(44, 0);
            std::memcpy(record.data() + 4, Padded(it->second.name).data(), 35);
            record[40] = it->second.type;
            reply[0] = 0;
            reply[1] = 1;
            reply[4] = static_cast<int32_t>(Block(record));
        }
    }
    // The reply overwrites the first 20 bytes of the request, the key's token at 16 included, so
    // everything needed from the request must have been read by now.
    for (int i = 0; i < 5; ++i) bytes::store_i32(p, static_cast<size_t>(i) * 4, reply[i]);
    GlobalUnlock(shared);
    return static_cast<LRESULT>(shared);
}

LRESULT CALLBACK FakeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    FakeHost& h = Host();
    // For some messages lParam is the address of a block, for 1924 and 1925 it is a plain number;
    // the pointer may be followed only in the cases that expect a block.
    auto* block = reinterpret_cast<uint8_t*>(lParam);
    switch (message) {
    case 1224: return ServeRepository(window);
    case 1924: h.calls.push_back("1924 " + std::to_string(wParam) + " " + std::to_string(lParam)); return 0;
    case 1925:
        // The low word is the index field and the high word the code handed back on leaving, so
        // leaving table 59 through index 1 with code 0 is logged as "1925 59 1 0".
        h.calls.push_back("1925 " + std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)) + " " +
                          std::to_string(HIWORD(lParam)));
        return 0;
    case 2026: {  // trims the text to the length, blanks at its end taken away
        auto* text = static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, 0)));
        const int32_t length = bytes::load_i32(block, 4);
        std::string s = std::string(text).substr(0, static_cast<size_t>(length));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        // The result is a leading part of the text already there, so it fits the caller's buffer.
        // Its length goes back at offset 8.
        std::strcpy(text, s.c_str());
        bytes::store_i32(block, 8, static_cast<int32_t>(s.size()));
        return 0;
    }
    case 2067: {
        const int32_t index = bytes::load_i32(block, 0);
        // Index 6 is the setting and 13 the build number the error box title depends on; other
        // indexes answer -1.
        bytes::store_i32(block, 4, index == 6 ? h.setting6 : index == 13 ? h.build : -1);
        return 0;
    }
    case 3026: {
        SentStructure s;
        s.name = bytes::load_text(block, 0, 36);
        s.count = bytes::load_i32(block, 36);
        // The block's handle follows the 36-byte name and the count. It is zero for a structure
        // without entries, and then nothing may be locked or freed.
        const HGLOBAL members = static_cast<HGLOBAL>(bytes::load_u32(block, 40));
        s.block = members != 0;
        if (members) {
            const auto* e = static_cast<const uint8_t*>(GlobalLock(members));
            // Entry i covers the bytes from i * 80 up to (i + 1) * 80, so entry 1 is 80 to 159.
            // They are copied because the block is freed below.
            for (int32_t i = 0; i < s.count; ++i) s.entries.emplace_back(e + i * 80, e + (i + 1) * 80);
            // The block must be exactly as long as its entries, with no spare bytes at the end.
            EXPECT_EQ(GlobalSize(members), static_cast<size_t>(s.count) * 80);
            GlobalUnlock(members);
            // The receiver frees the block, so the sender must not touch it after the message.
            GlobalFree(members);
        }
        h.sent.push_back(s);
        return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Gives each test a frame with a host-services child window, the registered modelling tool and a
// fresh host state. Results are read from Host(), from the presenter's dialogs and boxes, and from
// tool_.
class StructonTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Host() = FakeHost{};
        RegisterMirrowTool();
        // The exchange starts the tool itself, so this hook is how a test gets hold of it. The
        // shared pointer keeps the tool's recorded calls readable after the exchange has ended.
        mirrowtool::SetStartHook([this](const std::shared_ptr<ToolServer>& tool) { tool_ = tool; });
        WNDCLASSA wc{};
        wc.lpfnWndProc = FakeHostProc;
        // Window long 0 lies in these extra bytes; without them there would be no place for the
        // shared block's handle.
        wc.cbWndExtra = 16;
        wc.lpszClassName = "StructonHostServices";
        RegisterClassA(&wc);
        frame_ = CreateWindowExA(0, "StructonHostServices", "Frame", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
        // The entries take the parent of the host window as owner of the file dialog, so the host
        // has to be a child of the frame.
        host_ = CreateWindowExA(0, "StructonHostServices", "", WS_CHILD, 0, 0, 10, 10, frame_, 0, 0, nullptr);
        shared_ = GlobalAlloc(GHND, 200);
        // Repository requests and their replies travel through this one block, so it must be in
        // place before an entry is called and outlive the windows.
        SetWindowLongA(host_, 0, static_cast<LONG>(shared_));
        folder_ = settings_.path();
    }
    void TearDown() override {
        // The hook captures the fixture and would point to a dead object if it outlived the test.
        mirrowtool::SetStartHook(nullptr);
        tool_.reset();
        DestroyWindow(host_);
        DestroyWindow(frame_);
        GlobalFree(shared_);
        Host() = FakeHost{};
        PlatformTest::TearDown();
    }

    std::string Path(const char* name) const { return (std::filesystem::path(folder_) / name).string(); }

    // Orders with a total of three costs and a buyer (a customer); customers whose members are all
    // left out of the fields: an id, and their orders (five) as a reference.
    void HoldOrdersAndCustomers() {
        Host().fields = {{1, {"Order", 4}}, {2, {"Customer", 4}}, {3, {"total", 10}}, {4, {"id", 1}}};
        // Read as structure, member, skip, own name, repetitions. {1, 3, 0, "total", 3} puts the
        // data field "total" of type 10 (Cost) into Order three times. {2, 1, 1, "orders", 5} has
        // type 4 through key 1, so it refers from Customer to Order although it is skipped as a
        // field.
        Host().members = {{1, 3, 0, "total", 3}, {1, 2, 0, "buyer", 0}, {2, 4, 1, "id", 0}, {2, 1, 1, "orders", 5}};
    }

    // The structures read from the host as the export reads them.
    void ReadFromHost(CStructModel& model) {
        std::vector<std::vector<uint8_t>> records;
        // A failed assertion leaves only this helper; the calling test goes on with an empty
        // model.
        ASSERT_EQ(ReadMemberRecords(&records), 0);
        // The second pass looks up structures the first one made, and is needed only when a member
        // that is a structure was met.
        if (ReadStructures(records, model)) ReadStructureReferences(records, model);
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }

    HWND frame_ = 0;
    HWND host_ = 0;
    HGLOBAL shared_ = 0;
    std::string folder_;
    std::shared_ptr<ToolServer> tool_;
};

TEST_F(StructonTest, FieldTypeWords_AndTheirNumbers) {
    // The words are spelled out again, so that a changed order in the table fails here: the
    // position is the number stored in the host's data fields.
    const char* words[] = {"char", "int", "float", "bool", "struct", "time", "datetime", "long", "VarBool", "date", "Cost"};
    for (int i = 0; i <= 10; ++i) {
        EXPECT_STREQ(GetFieldTypeName(i), words[i]);
        EXPECT_EQ(GetFieldTypeCode(words[i]), i);
    }
    EXPECT_STREQ(GetFieldTypeName(11), "int");
    EXPECT_STREQ(GetFieldTypeName(-1), "int");
    EXPECT_EQ(GetFieldTypeCode("COST"), 10);
    EXPECT_EQ(GetFieldTypeCode("cost"), 10);
    EXPECT_EQ(GetFieldTypeCode("integer"), 0);
    EXPECT_EQ(GetFieldTypeCode(""), 0);
}

// The attribute a field becomes in the model file: a repetition count in brackets, none for 0.
TEST_F(StructonTest, AttributeNames_CarryTheCountOnlyWhenThereIsOne) {
    const struct {
        const char* count;
        const char* name;
    } cases[] = {{"3", "total[3]"}, {"0", "total"}, {"", "total"}, {"12", "total[12]"}};
    for (const auto& c : cases)
        EXPECT_STREQ(StructAttributeName(CStructField("total", "Cost", c.count)), c.name) << c.count;
}

TEST_F(StructonTest, HostStructures_GiveFieldsAndReferences) {
    HoldOrdersAndCustomers();
    SetStructHostWindow(host_);
    CStructModel model;
    ReadFromHost(model);

    ASSERT_EQ(model.GetStructureCount(), 2);
    const CStructClass* order = model.GetStructure("Order");
    const CStructClass* customer = model.GetStructure("Customer");
    ASSERT_TRUE(order && customer);
    // Of Order's two rows only "total" counts here; "buyer" has type 4 and shows up among the
    // references below.
    ASSERT_EQ(order->GetFieldCount(), 1) << "the member that is a structure gives no field";
    EXPECT_STREQ(order->GetField(0)->m_name, "total");
    EXPECT_STREQ(order->GetField(0)->m_type, "Cost");
    EXPECT_STREQ(order->GetField(0)->m_count, "3");
    EXPECT_EQ(customer->GetFieldCount(), 0) << "members left out of the fields";

    ASSERT_EQ(model.GetAssociationCount(), 2);
    const CStructAssociation* buyer = model.GetAssociationAt(0);
    EXPECT_STREQ(buyer->m_name, "buyer");
    EXPECT_STREQ(buyer->m_count, "1") << "a count of 0 in the host";
    // Indexes follow the order in which structures are first met: Order comes with the first
    // record and gets 0, Customer gets 1.
    EXPECT_EQ(buyer->m_sourceIndex, 0);
    EXPECT_STREQ(buyer->m_sourceName, "Order");
    EXPECT_EQ(buyer->m_targetIndex, 1);
    EXPECT_STREQ(buyer->m_targetName, "Customer");
    const CStructAssociation* orders = model.GetAssociationAt(1);
    EXPECT_STREQ(orders->m_name, "orders") << "a left-out member still refers";
    EXPECT_STREQ(orders->m_count, "5");
    EXPECT_STREQ(orders->m_sourceName, "Customer");
    EXPECT_STREQ(orders->m_targetName, "Order");
}

// An index block that names records the host does not hold is read only where it is sound.
TEST_F(StructonTest, IndexEntriesOutsideTheRecords_AreLeftOut) {
    HoldOrdersAndCustomers();
    // Entries 0 and 1 are "total" and "buyer"; 7 and -1 are plainly outside. Entry 4 would start
    // at byte 4 * 222 = 888, which is just the length of the block, so a check that is off by one
    // would let it through.
    Host().order = {0, 7, -1, 4, 1};  // 4: the first slot past the four records the block holds exactly
    SetStructHostWindow(host_);
    CStructModel model;
    ReadFromHost(model);
    ASSERT_EQ(model.GetStructureCount(), 2);
    // The reference left is "buyer". Customer exists as its target even though none of Customer's
    // own records was read.
    EXPECT_EQ(model.GetAssociationCount(), 1);
}

TEST_F(StructonTest, ExportToModelFile_WritesClassesWithAttributes_AndReleasesTheTable) {
    HoldOrdersAndCustomers();
    const std::string file = Path("structures.kmd");
    presenter_->answerFile(file, 0);
    EXPECT_EQ(ExportStruct(host_), 0);
    // The table is entered before anything is read and left as the very last call, after the
    // dialog and the writing.
    EXPECT_EQ(Host().calls.front(), "1924 59 1");
    EXPECT_EQ(Host().calls.back(), "1925 59 1 0");
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    const FileDialogRequest& request = presenter_->fileRequests()[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Export Structures to UML Model");
    EXPECT_EQ(request.owner, frame_);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].description, "Classora File (*.kmd)");
    EXPECT_EQ(request.filters[1].description, "Sorbeck Mirrow File (*.mdl)");

    CMModel* model = CMModel::openModel(CString(file.c_str()), 0);
    ASSERT_NE(model, nullptr);
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    model->getRootCategory()->getAllClassesList(&classes);
    std::map<std::string, std::vector<std::string>> attributes;
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
        for (int a = 0; a < classes[i]->getAttributesCount(); ++a) {
            const CMAttribute* attribute = classes[i]->getAttributeAt(a);
            attributes[classes[i]->getName().str()].push_back(attribute->getName().str() + ":" + attribute->getType().str());
        }
    }
    // Plain fields come first, then the references as attributes typed with the target's name.
    // Only a plain field shows its count: "orders" has 5 repetitions and still gets no brackets.
    EXPECT_EQ(attributes["Order"], (std::vector<std::string>{"total[3]:Cost", "buyer:Customer"}));
    EXPECT_EQ(attributes["Customer"], std::vector<std::string>{"orders:Order"});
    model->close();
}

TEST_F(StructonTest, FailingMemberRequest_EndsWithoutADialog_AndStillReleasesTheTable) {
    HoldOrdersAndCustomers();
    // The status stops the export before the dialog. Leaving the table stands after the try block,
    // so it happens on this path too.
    Host().memberStatus = 4;
    EXPECT_EQ(ExportStruct(host_), 0);
    EXPECT_TRUE(presenter_->fileRequests().empty());
    EXPECT_EQ(Host().calls.back(), "1925 59 1 0");
}

TEST_F(StructonTest, ModelFileThatCannotBeWritten_IsReported) {
    HoldOrdersAndCustomers();
    // The folder does not exist, so the dialog succeeds and only the saving fails.
    presenter_->answerFile(Path("missing-folder/structures.kmd"), 0);
    EXPECT_EQ(ExportStruct(host_), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot Save Classora Model"});
    EXPECT_EQ(presenter_->boxes()[0].caption, "Procyra Error");
    EXPECT_EQ(CMModel::getCurrentModel(), nullptr) << "the new model is closed";
}

TEST_F(StructonTest, ErrorBoxTitle_FollowsTheHostsSettings) {
    struct Case {
        int32_t build;
        int32_t setting6;
        const char* title;
    };
    // From build 4307 on, the build alone decides the title, even with setting 6 at 0. One build
    // lower the setting decides, and with 0 the title is empty. In none of the three cases does
    // the title passed in appear.
    for (const Case& c : {Case{4307, 0, "Norvik Velmora Kestrelle Error"}, Case{4306, 1, "Procyra Error"}, Case{4306, 0, ""}}) {
        presenter_->clear();
        Host().build = c.build;
        SetStructHostWindow(host_);
        SetStoredHostSetting6(c.setting6);
        ShowHostErrorBox(0, "Cannot create new model", "Export Error", MB_OK);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].caption, c.title);
    }
}

// A model file with an order (three fields), a customer, an actor, an empty class and an
// association between order and customer navigable both ways.
std::string WriteModelFile(const std::string& path) {
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    auto add = [&](CMCategory* package, const char* name) {
        CString text(name);
        return package->addNewClass(&text, 0);
    };
    CMClass* order = add(root, "Order");
    order->addAttribute("total")->setType("COST");
    // 34 letters, a two-byte character and an x make 37 bytes. A cut at 35 would fall inside the
    // two-byte character.
    order->addAttribute(CString(std::string(34, 'n').append("\xC3\xA4x").c_str()))->setType("integer");
    order->addAttribute("lines")->setType(CString(std::string(40, 't').c_str()));
    CString salesName("Sales");
    CMCategory* sales = root->addNewCategory(&salesName);
    CMClass* customer = add(sales, "Customer");
    CMClass* clerk = add(sales, "Clerk");
    clerk->setStereoType("Actor");
    add(root, "Empty");
    CMAssociation* placed = root->addAssociation(order, customer, 0);
    // Only this role is named. The other end has to take its name from its class, which gives
    // "_Customer" on import.
    placed->getRoleA()->setName("order");
    placed->getRoleA()->setNavigable(true);
    placed->getRoleB()->setNavigable(true);
    // Neither end is made navigable, so this association must add nothing to Order's entries.
    root->addAssociation(clerk, order, 0);
    model->saveAs(CString(path.c_str()));
    model->close();
    return path;
}

TEST_F(StructonTest, ImportFromModelFile_SendsEachStructureToTheHost) {
    // Under UTF-8 the bytes C3 A4 are one character, which the expected cut of the second field
    // name depends on.
    SetActiveCodePage(65001);
    const std::string file = WriteModelFile(Path("shop.kmd"));
    presenter_->answerFile(file, 0);
    EXPECT_EQ(ImportStruct(host_), 0);
    EXPECT_TRUE(BoxTexts().empty());

    const auto& sent = Host().sent;
    std::vector<std::string> names;
    for (const SentStructure& s : sent) names.push_back(s.name);
    // Classes directly in the root category come before those of its subcategories, so "Empty"
    // precedes "Customer" although it was added later.
    EXPECT_EQ(names, (std::vector<std::string>{"Order", "Empty", "Customer"})) << "the actor gives none";

    const SentStructure& order = sent[0];
    // Three attributes and the one reference along the navigable association.
    ASSERT_EQ(order.count, 4);
    struct Entry {
        std::string name;
        int32_t typeNumber;
        std::string typeText;
        int32_t count;
    };
    // The type number comes from comparing without regard to case, while the text is sent as it
    // was: "COST" gives 10 and stays "COST". "integer" is no type word and gives 0. The 40-letter
    // type is cut to 35, leaving the 36th byte for the zero.
    const Entry expected[] = {
        {"total", 10, "COST", 0},
        {std::string(34, 'n'), 0, "integer", 0},  // the two-byte character does not fit whole
        {"lines", 0, std::string(35, 't'), 0},
        {"_Customer", 4, "Customer", 1},  // the customer's navigable end: a reference, type 4
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const uint8_t* e = order.entries[static_cast<size_t>(i)].data();
        EXPECT_EQ(bytes::load_text(e, 0, 36), expected[i].name);
        EXPECT_EQ(bytes::load_i32(e, 36), expected[i].typeNumber);
        EXPECT_EQ(bytes::load_text(e, 40, 36), expected[i].typeText);
        EXPECT_EQ(bytes::load_i32(e, 76), expected[i].count);
        // Byte 35 ends the name and byte 75 the type text; both must be zero even when the text
        // fills all 35 bytes before it.
        EXPECT_EQ(e[35], 0);
        EXPECT_EQ(e[75], 0);
    }
    EXPECT_EQ(sent[1].count, 0);
    EXPECT_FALSE(sent[1].block) << "no fields: no block";
    ASSERT_EQ(sent[2].count, 1);
    // The reference back takes the name given to the order's role, and its type text is the class
    // name "Order".
    EXPECT_EQ(bytes::load_text(sent[2].entries[0].data(), 0, 36), "order");
    EXPECT_EQ(bytes::load_i32(sent[2].entries[0].data(), 36), 4);
    EXPECT_EQ(bytes::load_text(sent[2].entries[0].data(), 40, 36), "Order");
}

TEST_F(StructonTest, ToolFilterChosen_RunsTheToolExchange_WhateverTheNameTyped) {
    HoldOrdersAndCustomers();
    const std::string file = Path("x.kmd");
    presenter_->answerFile(file, 1);
    EXPECT_EQ(ExportStruct(host_), 0);
    ASSERT_TRUE(tool_) << "the modelling tool was started";
    const auto& calls = tool_->Calls();
    ASSERT_GE(calls.size(), 2u);
    // Counted from the end, because the calls that build the model come before and their number
    // depends on its contents.
    EXPECT_EQ(calls[calls.size() - 2].dispid, 215);
    ASSERT_EQ(calls[calls.size() - 2].arguments.size(), 2u);
    const std::string saved = calls[calls.size() - 2].arguments[0];
    EXPECT_EQ(saved.substr(saved.size() - 6), "\\x.kmd") << "as typed";
    EXPECT_EQ(calls[calls.size() - 2].arguments[1], "FALSE");
    EXPECT_EQ(calls.back().dispid, 212);
    EXPECT_TRUE(std::filesystem::exists(file)) << "the tool saved its model under the name";
}

TEST_F(StructonTest, ToolRoundTrip_BringsTheStructuresBack) {
    HoldOrdersAndCustomers();
    const std::string file = Path("structures.mdl");
    presenter_->answerFile(file, 1);
    ASSERT_EQ(ExportStruct(host_), 0);
    ASSERT_TRUE(std::filesystem::exists(file));

    presenter_->answerFile(file, 1);
    ASSERT_EQ(ImportStruct(host_), 0);
    EXPECT_TRUE(BoxTexts().empty());
    std::map<std::string, std::vector<std::string>> entries;
    for (const SentStructure& s : Host().sent) {
        for (const auto& e : s.entries) {
            entries[s.name].push_back(bytes::load_text(e.data(), 0, 36) + ":" + bytes::load_text(e.data(), 40, 36) + ":" +
                                      std::to_string(bytes::load_i32(e.data(), 36)));
        }
    }
    // The count travels inside the attribute's name, so the field returns as "total[3]". Its type
    // text "Cost" gives 10 again, and the attribute typed with a structure's name gives 4.
    EXPECT_EQ(entries["Order"], (std::vector<std::string>{"total[3]:Cost:10", "buyer:Customer:4"}));
    EXPECT_EQ(entries["Customer"], (std::vector<std::string>{"orders:Order:4"}));
}

// When the new tool model's root category holds a class diagram, each class made is shown on it
// (412), each association made is shown (418), and the diagram is finished after the classes and
// again after the associations (204). Without one, no call goes to a diagram.
TEST_F(StructonTest, ToolExport_ShowsClassesAndAssociationsOnTheRootCategorysClassDiagram) {
    for (const bool withDiagram : {false, true}) {
        SCOPED_TRACE(withDiagram ? "with a class diagram" : "without a class diagram");
        HoldOrdersAndCustomers();
        ElementId diagram = 0;
        // This replaces the fixture's hook, so it has to fill tool_ itself.
        mirrowtool::SetStartHook([&](const std::shared_ptr<ToolServer>& tool) {
            tool_ = tool;
            if (!withDiagram) return;
            // The export asks the new model for its root category (417): give that category a
            // class diagram before the call runs, as a tool whose new models hold one would.
            ToolServer* server = tool.get();
            tool->SetCallObserver([server, &diagram](const CallRecord& call) {
                // Only the model's call 417 matters, and once the diagram is made later calls
                // pass, so no second diagram is added.
                if (diagram != 0 || call.object != "Model" || call.dispid != 417) return;
                const ElementId root = server->Object(server->FindByUid(call.uid), "rootCategory");
                diagram = mirrowtool::NewNamed(*server, mirrowtool::kind::ClassDiagram, "Main");
                server->List(root, "classDiagrams").push_back(diagram);
            });
        });
        presenter_->answerFile(Path(withDiagram ? "shown.mdl" : "plain.mdl"), 1);
        ASSERT_EQ(ExportStruct(host_), 0);
        EXPECT_TRUE(BoxTexts().empty());
        ASSERT_TRUE(tool_);

        // An element as its kind and name; an association by the name of its first role, which
        // the export gives the reference's name.
        auto label = [&](ElementId element) {
            const std::string kind = tool_->KindOf(element);
            const ElementId named = kind == "Association" ? tool_->Object(element, "roleA") : element;
            return kind + " " + tool_->Text(named, "name");
        };
        // The calls made on the diagram, each with the element it was given.
        std::vector<std::string> diagramCalls;
        for (const CallRecord& call : tool_->Calls()) {
            EXPECT_EQ(call.result, S_OK) << call.object << " " << call.dispid;
            if (call.object != "ClassDiagram") continue;
            EXPECT_EQ(call.kind, DISPATCH_METHOD) << call.dispid;
            std::string text = std::to_string(call.dispid);
            for (const std::string& argument : call.arguments) {
                // An element argument is two words with its identifier after the blank, and is
                // turned into a readable label. An argument without a blank is kept as it is.
                const size_t space = argument.find(' ');
                text += " " + (space == std::string::npos ? argument : label(tool_->FindByUid(argument.substr(space + 1))));
            }
            diagramCalls.push_back(text);
        }
        if (!withDiagram) {
            EXPECT_TRUE(diagramCalls.empty());
            // The tool and the boxes are dropped so that the next round cannot pass on what this
            // one left behind.
            tool_.reset();
            presenter_->clear();
            continue;
        }
        ASSERT_NE(diagram, 0);
        EXPECT_EQ(diagramCalls, (std::vector<std::string>{"412 Class Order", "412 Class Customer", "204",
                                                          "418 Association buyer", "418 Association orders", "204"}));

        // What the diagram holds afterwards: both classes and both associations.
        std::vector<std::string> shown;
        for (ElementId element : mirrowtool::ShownOfKinds(*tool_, diagram, {"Class", "Association"}))
            shown.push_back(label(element));
        EXPECT_EQ(shown, (std::vector<std::string>{"Class Order", "Class Customer", "Association buyer",
                                                   "Association orders"}));
        tool_.reset();  // its observer refers to this round's diagram
    }
}

TEST_F(StructonTest, ToolErrorMidway_IsShown_TheToolEndsUnsaved) {
    HoldOrdersAndCustomers();
    mirrowtool::SetStartHook([this](const std::shared_ptr<ToolServer>& tool) {
        tool_ = tool;
        // Call 428 fails on class objects, so the error arrives when the tool is running and the
        // model is half built.
        tool->FailOn(428, "The tool ran out of memory.", "Class");
    });
    const std::string file = Path("broken.mdl");
    presenter_->answerFile(file, 1);
    EXPECT_EQ(ExportStruct(host_), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The tool ran out of memory."});
    // The last call is the same 212 that follows a successful save, but no file may exist: the
    // tool is ended without saving.
    EXPECT_EQ(tool_->Calls().back().dispid, 212);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The progress window must be gone even though the error cut the exchange short.
    EXPECT_EQ(FindWindowA(nullptr, "Progress"), HWND{0});
}

TEST_F(StructonTest, MachineWithoutTheTool_IsTold) {
    UnregisterMirrowTool();
    // The file is there, so the message can only come from the tool that is not registered.
    std::ofstream(Path("x.mdl")) << "{}";
    presenter_->answerFile(Path("x.mdl"), 1);
    EXPECT_EQ(ImportStruct(host_), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot Initialize Sorbeck Mirrow"});
    EXPECT_TRUE(Host().sent.empty());
    RegisterMirrowTool();
}

TEST_F(StructonTest, CutToCharacters_KeepsWholeCharacters) {
    SetActiveCodePage(65001);
    EXPECT_EQ(CutToCharacters("abc", 35), "abc");
    // 34 letters and a two-byte character make 36 bytes; byte 35 is only half of the character, so
    // the whole character goes.
    EXPECT_EQ(CutToCharacters(std::string(34, 'a') + "\xC3\xA4", 35), std::string(34, 'a'));
    // Here the character ends exactly at byte 35 and stays; only the "b" is cut off.
    EXPECT_EQ(CutToCharacters(std::string(33, 'a') + "\xC3\xA4" + "b", 35), std::string(33, 'a') + "\xC3\xA4");
}

}  // namespace
