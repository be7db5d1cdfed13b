// The recording server: calls reach the members of their kind and are logged with their arguments,
// collections count from 1, unlisted and injected failures reach the caller with a text, refused
// calls answer none, and a model survives its file whole while a damaged file is refused whole.
#include "outside/toolserver/tool_server.h"

#include "platform/com/comutil.h"
#include "platform/mfc/ui/oledisp.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using toolserver::ElementId;
using toolserver::ToolServer;
using toolserver::Value;

// One kind, "Box": a name, a number, a flag, a parent and children added by name.
std::shared_ptr<ToolServer> MakeBoxServer() {
    auto server = std::make_shared<ToolServer>("Test.Boxes");
    server->DefineKind(
        "Box",
        {{100, "Name", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VTS_NONE, VT_BSTR,
          [](ToolServer& t, ElementId self, WORD how, const DispatchArgs& a, VARIANT* r) {
              if (how == DISPATCH_PROPERTYPUT) {
                  t.Set(self, "name", Value::OfText(a.Text(0)));
                  return S_OK;
              }
              return ToolServer::AnswerText(r, t.Text(self, "name"));
          }},
         {300, "AddChild", DISPATCH_METHOD, VTS_BSTR VTS_I2 VTS_BOOL, VT_DISPATCH,
          [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
              const ElementId child = t.Create("Box");
              t.Set(child, "name", Value::OfText(a.Text(0)));
              t.Set(child, "size", Value::OfShort(a.I2(1)));
              t.Set(child, "open", Value::OfBool(a.Bool(2) != FALSE));
              t.Set(child, "parent", Value::OfObject(self));
              t.List(self, "children").push_back(child);
              return t.AnswerObject(r, child);
          }},
         {301, "Children", DISPATCH_PROPERTYGET, VTS_NONE, VT_DISPATCH,
          [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
              return t.AnswerCollection(r, t.List(self, "children"));
          }},
         {302, "Adopt", DISPATCH_METHOD, VTS_DISPATCH, VT_BOOL,
          [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
              const ElementId other = t.ElementOf(a.Dispatch(0));
              if (other != 0) t.List(self, "children").push_back(other);
              return ToolServer::AnswerBool(r, other != 0);
          }}});
    return server;
}

class ToolServerTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        server_ = MakeBoxServer();
        root_ = server_->Create("Box");
        server_->Set(root_, "name", Value::OfText("root"));
        box_.AttachDispatch(server_->Dispatch(root_));
    }
    void TearDown() override {
        box_.ReleaseDispatch();
        server_.reset();
        PlatformTest::TearDown();
    }
    // A child added through automation.
    COleDispatchDriver AddChild(const char* name, int size, bool open) {
        IDispatch* child = nullptr;
        box_.InvokeHelper(300, DISPATCH_METHOD, VT_DISPATCH, &child, VTS_BSTR VTS_I2 VTS_BOOL, name, size, open);
        return COleDispatchDriver(child);
    }

    std::shared_ptr<ToolServer> server_;
    ElementId root_ = 0;
    COleDispatchDriver box_;
};

TEST_F(ToolServerTest, Calls_ReachTheMembersOfTheKind_AndAreLoggedWithTheirArguments) {
    COleDispatchDriver child = AddChild("lid", -7, true);
    ASSERT_NE(child.m_lpDispatch, nullptr);
    child.SetProperty(100, VT_BSTR, "cover");
    CString name;
    child.GetProperty(100, VT_BSTR, &name);
    EXPECT_STREQ(name, "cover");
    BOOL adopted = FALSE;
    box_.InvokeHelper(302, DISPATCH_METHOD, VT_BOOL, &adopted, VTS_DISPATCH, child.m_lpDispatch);
    EXPECT_TRUE(adopted);

    const ElementId id = server_->List(root_, "children")[0];
    const std::string uid = server_->Find(id)->uid;
    const auto& calls = server_->Calls();
    ASSERT_EQ(calls.size(), 4u);
    struct Expected {
        std::string object;
        DISPID dispid;
        WORD kind;
        std::vector<std::string> arguments;
    };
    const Expected expected[] = {
        {"Box", 300, DISPATCH_METHOD, {"lid", "-7", "TRUE"}},
        {"Box", 100, DISPATCH_PROPERTYPUT, {"cover"}},
        {"Box", 100, DISPATCH_PROPERTYGET, {}},
        {"Box", 302, DISPATCH_METHOD, {"Box " + uid}},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].object, expected[i].object);
        EXPECT_EQ(calls[i].dispid, expected[i].dispid);
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        EXPECT_EQ(calls[i].arguments, expected[i].arguments);
        EXPECT_EQ(calls[i].result, S_OK);
    }
    EXPECT_EQ(calls[1].uid, uid);
    EXPECT_EQ(calls[0].uid, server_->Find(root_)->uid);
}

TEST_F(ToolServerTest, OneElement_IsOneObjectWhileHeld_AndTheServerLivesWithItsObjects) {
    COleDispatchDriver child = AddChild("a", 1, false);
    const ElementId id = server_->ElementOf(child.m_lpDispatch);
    ASSERT_NE(id, 0);
    IDispatch* again = server_->Dispatch(id);
    EXPECT_EQ(again, child.m_lpDispatch);
    again->Release();
    EXPECT_EQ(server_->ElementOf(nullptr), 0);

    std::weak_ptr<ToolServer> watch = server_;
    server_.reset();
    EXPECT_FALSE(watch.expired()) << "objects handed out keep their server";
    child.ReleaseDispatch();
    box_.ReleaseDispatch();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ToolServerTest, Collections_CountFromOne_AndRefuseItemsOutsideTheirRange) {
    AddChild("a", 1, false);
    AddChild("b", 2, false);
    IDispatch* raw = nullptr;
    box_.GetProperty(301, VT_DISPATCH, &raw);
    COleDispatchDriver children(raw);
    SHORT count = 0;
    children.GetProperty(202, VT_I2, &count);
    ASSERT_EQ(count, 2);
    for (int i = 1; i <= 2; ++i) {
        IDispatch* item = nullptr;
        children.InvokeHelper(203, DISPATCH_METHOD, VT_DISPATCH, &item, VTS_I2, i);
        COleDispatchDriver held(item);
        CString name;
        held.GetProperty(100, VT_BSTR, &name);
        EXPECT_STREQ(name, i == 1 ? "a" : "b");
    }
    AddChild("c", 3, false);
    children.GetProperty(202, VT_I2, &count);
    EXPECT_EQ(count, 2) << "a collection holds the elements as they stood when it was asked for";
    for (int outside : {0, 3}) {
        IDispatch* item = nullptr;
        EXPECT_THROW(children.InvokeHelper(203, DISPATCH_METHOD, VT_DISPATCH, &item, VTS_I2, outside),
                     COleDispatchException);
    }
    EXPECT_EQ(server_->Calls().back().object, "Collection");
    EXPECT_EQ(server_->Calls().back().failure, "Collection item 3 is outside 1 to 2");
}

TEST_F(ToolServerTest, UnlistedAndInjectedFailures_ReachTheCallerWithATextAndAreLogged) {
    try {
        box_.InvokeHelper(999, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, "x");
        FAIL() << "an unlisted member fails";
    } catch (const COleDispatchException& e) {
        EXPECT_STREQ(e.m_strDescription, "Box has no member 999");
        EXPECT_STREQ(e.m_strSource, "Test.Boxes");
    }
    EXPECT_EQ(server_->Calls().back().dispid, 999);
    EXPECT_EQ(server_->Calls().back().result, DISP_E_EXCEPTION);
    EXPECT_EQ(server_->Calls().back().arguments, std::vector<std::string>{"x"});

    // A method called as a property put is no member of that call either.
    EXPECT_THROW(box_.SetProperty(300, VT_BSTR, "x"), COleDispatchException);

    server_->FailOn(300, "The box is full.", "Box", 2);
    EXPECT_NE(AddChild("first", 1, false).m_lpDispatch, nullptr);
    try {
        AddChild("second", 1, false);
        FAIL() << "the second call fails";
    } catch (const COleDispatchException& e) {
        EXPECT_STREQ(e.m_strDescription, "The box is full.");
    }
    EXPECT_NE(AddChild("third", 1, false).m_lpDispatch, nullptr) << "only the nth call";
    EXPECT_EQ(server_->List(root_, "children").size(), 2u);
}

TEST_F(ToolServerTest, RefusedCall_AnswersNoneWithoutRunningTheMember) {
    server_->RefuseOn(300);
    EXPECT_EQ(AddChild("refused", 1, false).m_lpDispatch, nullptr);
    EXPECT_TRUE(server_->List(root_, "children").empty());
    EXPECT_EQ(server_->Calls().back().dispid, 300);
    EXPECT_NE(AddChild("made", 1, false).m_lpDispatch, nullptr);
}

TEST_F(ToolServerTest, SavedModel_OpensEqual_WithItsIdentifiers) {
    AddChild("a", 12, true);
    COleDispatchDriver b = AddChild("b", -3, false);
    b.InvokeHelper(300, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_I2 VTS_BOOL, "b1", 0, true);
    const std::string path = settings_.file("boxes.json");
    ASSERT_TRUE(server_->Save(path, root_));

    auto fresh = MakeBoxServer();
    std::string error = "?";
    const ElementId opened = fresh->Open(path, &error);
    ASSERT_NE(opened, 0) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(fresh->Describe(opened), server_->Describe(root_));
    EXPECT_EQ(fresh->Find(opened)->uid, server_->Find(root_)->uid);
    EXPECT_NE(server_->Describe(root_).find("size = -3"), std::string::npos);

    // Opened again in the same server, the copy gets identifiers of its own.
    const ElementId second = fresh->Open(path, &error);
    ASSERT_NE(second, 0);
    EXPECT_NE(fresh->Find(second)->uid, fresh->Find(opened)->uid);
    // New elements never take an identifier the file brought.
    EXPECT_NE(fresh->Find(fresh->Create("Box"))->uid, fresh->Find(opened)->uid);

    EXPECT_FALSE(server_->Save(settings_.file("missing/folder/boxes.json"), root_));
}

TEST_F(ToolServerTest, LongAndDoubleValues_SurviveTheFile_AndAreFoundByIdentifier) {
    server_->Set(root_, "x", Value::OfLong(-420000));
    server_->Set(root_, "ratio", Value::OfDouble(-1.0));
    const std::string path = settings_.file("numbers.json");
    ASSERT_TRUE(server_->Save(path, root_));
    auto fresh = MakeBoxServer();
    std::string error;
    const ElementId opened = fresh->Open(path, &error);
    ASSERT_NE(opened, 0) << error;
    EXPECT_EQ(fresh->Long(opened, "x"), -420000);
    EXPECT_EQ(fresh->Double(opened, "ratio"), -1.0);
    EXPECT_EQ(fresh->FindByUid(fresh->Find(opened)->uid), opened);
    EXPECT_EQ(fresh->FindByUid("no such"), 0);
    // A long beyond 32 bits is refused like any value of the wrong type.
    EXPECT_EQ(fresh->Read("{\"format\": \"Procyra tool stand-in model\", \"version\": 1, \"source\": \"Test.Boxes\", "
                          "\"root\": 1, \"elements\": [{\"id\": 1, \"kind\": \"Box\", \"uid\": \"V1\", "
                          "\"properties\": {\"x\": {\"long\": 4294967296}}}]}",
                          &error),
              0);
    EXPECT_EQ(error, "a property value is of the wrong type or refers to nothing");
}

TEST_F(ToolServerTest, DamagedFile_IsRefusedWithAReason_AndAddsNothing) {
    auto file = [](const std::string& elements, const std::string& head = "") {
        return "{\"format\": \"Procyra tool stand-in model\", \"version\": 1, \"source\": \"Test.Boxes\", " + head +
               "\"root\": 1, \"elements\": [" + elements + "]}";
    };
    const std::string box = "{\"id\": 1, \"kind\": \"Box\", \"uid\": \"U1\"";
    struct Case {
        const char* what;
        std::string json;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "not a model file"},
        {"truncated", file(box + "}").substr(0, 60), "not a model file"},
        {"foreign JSON", "{\"a\": 1}", "not a model file"},
        {"another version",
         "{\"format\": \"Procyra tool stand-in model\", \"version\": 2, \"source\": \"Test.Boxes\", \"root\": 1, "
         "\"elements\": []}",
         "a model file of another version"},
        {"another tool",
         "{\"format\": \"Procyra tool stand-in model\", \"version\": 1, \"source\": \"Other\", \"root\": 1, "
         "\"elements\": []}",
         "a model file of another tool"},
        {"no root", file(""), "the file has no root element"},
        {"unknown kind", file("{\"id\": 1, \"kind\": \"Crate\", \"uid\": \"U1\"}"), "an element is of an unknown kind"},
        {"two of one id", file(box + "}, {\"id\": 1, \"kind\": \"Box\", \"uid\": \"U2\"}"), "two elements have one id"},
        {"two of one identifier", file(box + "}, {\"id\": 2, \"kind\": \"Box\", \"uid\": \"U1\"}"),
         "an element has no unique identifier of its own"},
        {"id not a whole number", file("{\"id\": 1.5, \"kind\": \"Box\", \"uid\": \"U1\"}"), "an element has no valid id"},
        {"dangling object", file(box + ", \"properties\": {\"parent\": {\"object\": 9}}}"),
         "a property value is of the wrong type or refers to nothing"},
        {"short too large", file(box + ", \"properties\": {\"size\": {\"short\": 40000}}}"),
         "a property value is of the wrong type or refers to nothing"},
        {"text of the wrong type", file(box + ", \"properties\": {\"name\": {\"text\": 5}}}"),
         "a property value is of the wrong type or refers to nothing"},
        {"two values", file(box + ", \"properties\": {\"name\": {\"text\": \"a\", \"bool\": true}}}"),
         "a property has no single value"},
        {"dangling list", file(box + ", \"lists\": {\"children\": [1, 7]}}"), "a list refers to nothing"},
        {"list not an array", file(box + ", \"lists\": {\"children\": 1}}"), "a list is not an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = server_->ElementCount();
        std::string error;
        EXPECT_EQ(server_->Read(c.json, &error), 0);
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(server_->ElementCount(), before);
    }
    std::string error;
    EXPECT_NE(server_->Read(file(box + ", \"lists\": {\"children\": [1]}}"), &error), 0) << error;
    EXPECT_EQ(server_->Open(settings_.file("none.json"), &error), 0);
    EXPECT_EQ(error, "the file cannot be opened");
}

}  // namespace
