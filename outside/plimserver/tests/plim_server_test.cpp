// The model server's stand-in driven by dispatch id: set-up objects, faces that answer only their
// own ids, collections that create at a 1-based position, values kept as given and a saved model
// that its own reader opens whole.
#include "outside/plimserver/plimserver.h"

#include "platform/mfc/ui/oledisp.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using toolserver::ElementId;
using toolserver::ToolServer;

using Driver = COleDispatchDriver;

Driver Call(Driver& d, DISPID id) {
    IDispatch* r = nullptr;
    d.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &r, VTS_NONE);
    return Driver(r);
}
Driver Call(Driver&& d, DISPID id) { return Call(d, id); }
Driver Call(Driver& d, DISPID id, const char* text) {
    IDispatch* r = nullptr;
    d.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &r, VTS_BSTR, text);
    return Driver(r);
}
Driver Call(Driver&& d, DISPID id, const char* text) { return Call(d, id, text); }
Driver Get(Driver& d, DISPID id) {
    IDispatch* r = nullptr;
    d.GetProperty(id, VT_DISPATCH, &r);
    return Driver(r);
}
CString Text(Driver& d, DISPID id) {
    CString s;
    d.GetProperty(id, VT_BSTR, &s);
    return s;
}
Driver Add(Driver& collection, int kind, int position) {
    IDispatch* r = nullptr;
    collection.InvokeHelper(5, DISPATCH_METHOD, VT_DISPATCH, &r, VTS_I2 VTS_I2, kind, position);
    return Driver(r);
}

class PlimServerTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RegisterPlimServer();
        plimserver::SetStartHook([this](const std::shared_ptr<ToolServer>& s) { server_ = s; });
        ASSERT_TRUE(qvs_.CreateDispatch("ModelServer.QvsServer"));
        app_ = Call(qvs_, 1);
        Driver definition = Call(qvs_, 3, "UML 7.0");
        IDispatch* m = nullptr;
        app_.InvokeHelper(23, DISPATCH_METHOD, VT_DISPATCH, &m, VTS_DISPATCH, definition.m_lpDispatch);
        model_.AttachDispatch(m);
        Driver root = Get(model_, 4);
        package_ = Call(root, 29, "UMLPackage");
    }
    void TearDown() override {
        package_.ReleaseDispatch();
        model_.ReleaseDispatch();
        app_.ReleaseDispatch();
        qvs_.ReleaseDispatch();
        plimserver::SetStartHook(nullptr);
        plimserver::SetOptions(plimserver::Options{});
        server_.reset();
        PlatformTest::TearDown();
    }

    std::shared_ptr<ToolServer> server_;
    Driver qvs_, app_, model_, package_;
};

TEST_F(PlimServerTest, Server_AnswersItsVersionAndName_AndRefusesAnotherDefinition) {
    Driver holder = Get(qvs_, 12);
    EXPECT_EQ(Text(holder, 11), "8.0.03.1");
    EXPECT_EQ(Text(qvs_, 0), "Plim ModelServer 8.0.03.1");
    EXPECT_THROW(Call(qvs_, 2, "UML 1.0"), COleDispatchException);
    // The package's model is the model the application made.
    Driver owner = Get(package_, 3);
    EXPECT_EQ(owner.m_lpDispatch, model_.m_lpDispatch);
}

TEST_F(PlimServerTest, Collection_CreatesAtAOneBasedPosition_AndFacesShareTheElement) {
    Driver owned = Call(package_, 86);
    Driver second = Add(owned, 114, 1);
    Driver first = Add(owned, 114, 1);
    EXPECT_THROW(Add(owned, 114, 4), COleDispatchException);
    SHORT count = 0;
    owned.GetProperty(3, VT_I2, &count);
    EXPECT_EQ(count, 2);
    IDispatch* item = nullptr;
    owned.InvokeHelper(11, DISPATCH_METHOD, VT_DISPATCH, &item, VTS_I2, 1);
    EXPECT_EQ(Driver(item).m_lpDispatch, first.m_lpDispatch);

    Driver typed = Call(first, 29, "UMLPackage");
    typed.SetProperty(52, VT_BSTR, "Sales");
    EXPECT_EQ(Text(first, 0), "Sales");
    SHORT kind = 0;
    first.GetProperty(6, VT_I2, &kind);
    EXPECT_EQ(kind, 114);
    Driver back = Call(typed, 0, "QvsElement");
    EXPECT_EQ(back.m_lpDispatch, first.m_lpDispatch);
    // The model finds the element by its id.
    IDispatch* found = nullptr;
    model_.InvokeHelper(24, DISPATCH_METHOD, VT_DISPATCH, &found, VTS_BSTR, static_cast<const char*>(Text(first, 3)));
    EXPECT_EQ(Driver(found).m_lpDispatch, first.m_lpDispatch);

    // A member is taken out again (by any of its faces); one that is not there is refused.
    owned.InvokeHelper(6, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH, typed.m_lpDispatch);
    owned.GetProperty(3, VT_I2, &count);
    EXPECT_EQ(count, 1);
    item = nullptr;
    owned.InvokeHelper(11, DISPATCH_METHOD, VT_DISPATCH, &item, VTS_I2, 1);
    EXPECT_EQ(Driver(item).m_lpDispatch, second.m_lpDispatch);
    EXPECT_THROW(owned.InvokeHelper(6, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH, first.m_lpDispatch),
                 COleDispatchException);
}

TEST_F(PlimServerTest, UnlistedIdsAndFaces_FailWithTheServersText_AndAreLogged) {
    const struct {
        const char* what;
        DISPID id;
    } cases[] = {{"a class id on a package", 74}, {"a view id on a package", 68}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            package_.SetProperty(c.id, VT_BOOL, TRUE);
            ADD_FAILURE() << "no error";
        } catch (const COleDispatchException& e) {
            EXPECT_NE(std::string(e.what()).find("has no member " + std::to_string(c.id)), std::string::npos) << e.what();
        }
        EXPECT_EQ(server_->Calls().back().dispid, c.id);
        EXPECT_EQ(server_->Calls().back().object, "UMLPackage");
    }
    EXPECT_THROW(Call(package_, 0, "UMLNothing"), COleDispatchException);
}

TEST_F(PlimServerTest, SavedModel_IsReadByItsOwnReader_WithTheValuesAsGiven) {
    Driver owned = Call(package_, 86);
    Driver view = Call(Add(owned, 118, 1), 29, "UMLPositionalGeneralView");
    view.SetProperty(68, VT_I4, 420);
    view.SetProperty(64, VT_I4, 150);
    Driver list = Call(Add(owned, 95, 2), 29, "UMLListCompartmentView");
    list.SetProperty(71, VT_R8, -1.0);
    const std::string path = settings_.file("order.ext");
    BOOL saved = FALSE;
    model_.InvokeHelper(11, DISPATCH_METHOD, VT_BOOL, &saved, VTS_BSTR VTS_I4, path.c_str(), 130);
    EXPECT_TRUE(saved);

    auto reader = plimserver::NewReader();
    std::string error;
    const ElementId model = reader->Open(path, &error);
    ASSERT_NE(model, 0) << error;
    const auto views = plimserver::ElementsOfKind(*reader, model, 118);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(reader->Long(views[0], "68"), 420);
    EXPECT_EQ(reader->Long(views[0], "64"), 150);
    const auto lists = plimserver::ElementsOfKind(*reader, model, 95);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(reader->Double(lists[0], "71"), -1.0);
    // Faces and collections stay out of the file.
    EXPECT_EQ(reader->Describe(model).find("UMLPositionalGeneralView"), std::string::npos);

    // A model that cannot be saved says so with the server's error.
    server_->Set(plimserver::CurrentModel(*server_), "8", toolserver::Value::OfBool(false));
    EXPECT_THROW(model_.InvokeHelper(11, DISPATCH_METHOD, VT_BOOL, &saved, VTS_BSTR VTS_I4, path.c_str(), 130),
                 COleDispatchException);
}

TEST_F(PlimServerTest, Behaviour_MakesItsTopStateByCode_AndAPartitionTakesExistingElements) {
    Driver behaviours = Call(package_, 92);
    Driver machine = Call(Add(behaviours, 141, 1), 29, "UMLStateMachine");
    IDispatch* made = nullptr;
    machine.InvokeHelper(75, DISPATCH_METHOD, VT_DISPATCH, &made, VTS_I4, 37);
    Driver top(made);
    SHORT kind = 0;
    top.GetProperty(6, VT_I2, &kind);
    EXPECT_EQ(kind, 37);
    EXPECT_EQ(Get(machine, 74).m_lpDispatch, top.m_lpDispatch);
    // The top state's vertices; a vertex's transition keeps its two ends.
    Driver vertices = Call(Call(top, 29, "UMLCompositeState"), 91);
    Driver first = Add(vertices, 81, 1);
    Driver second = Add(vertices, 37, 2);
    Driver outgoing = Call(Call(first, 29, "UMLStateVertex"), 62);
    Driver transition = Call(Add(outgoing, 169, 1), 29, "UMLTransition");
    transition.InvokeHelper(89, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH, second.m_lpDispatch);
    const ElementId secondId = server_->ElementOf(second.m_lpDispatch);
    EXPECT_EQ(server_->Object(server_->List(server_->ElementOf(first.m_lpDispatch), "62")[0], "target"), secondId);

    Driver partition = Call(Add(behaviours, 116, 2), 29, "UMLPartition");
    Driver contents = Call(partition, 75);
    contents.InvokeHelper(5, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH VTS_I2, second.m_lpDispatch, 1);
    SHORT count = 0;
    contents.GetProperty(3, VT_I2, &count);
    EXPECT_EQ(count, 1);
    EXPECT_THROW(contents.InvokeHelper(5, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH VTS_I2, second.m_lpDispatch, 3),
                 COleDispatchException);
}

TEST_F(PlimServerTest, NewModel_HoldsTheProfilesTheOptionsAskFor) {
    plimserver::Options o;
    o.defaultProfile = false;
    o.appearanceStyles = {"ViewAppearance"};
    plimserver::SetOptions(o);
    Driver definition = Call(qvs_, 3, "UML 7.0");
    IDispatch* m = nullptr;
    app_.InvokeHelper(23, DISPATCH_METHOD, VT_DISPATCH, &m, VTS_DISPATCH, definition.m_lpDispatch);
    Driver model(m);
    Driver root = Get(model, 4);
    Driver uml = Call(Call(root, 29, "UMLPackage"), 0, "UMLModel");
    Driver profiles = Call(uml, 105);
    SHORT count = 0;
    profiles.GetProperty(3, VT_I2, &count);
    ASSERT_EQ(count, 2);
    IDispatch* p = nullptr;
    profiles.InvokeHelper(11, DISPATCH_METHOD, VT_DISPATCH, &p, VTS_I2, 2);
    Driver appearance(p);
    EXPECT_EQ(Text(appearance, 0), "Appearance");
    Driver styles = Call(Call(appearance, 29, "UMLProfile"), 18);
    styles.GetProperty(3, VT_I2, &count);
    EXPECT_EQ(count, 1);
}

}  // namespace
