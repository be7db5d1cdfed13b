// The modelling tool's stand-in, driven as the bridges drive it: a new model with its roots, classes
// and relations that the tool draws by itself on a class diagram, a model saved and opened again, the
// version text, and a machine without the tool.
#include "outside/mirrowtool/mirrowtool.h"

#include "platform/mfc/ui/oledisp.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using toolserver::ElementId;
using toolserver::ToolServer;

class MirrowToolTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Set before the first creation, because the hook runs while a tool starts. Each later
        // start replaces tool_, so it refers to the newest tool.
        mirrowtool::SetStartHook([this](const std::shared_ptr<ToolServer>& tool) { tool_ = tool; });
        // The assertion is fatal, so a test body does not run without an application object.
        ASSERT_TRUE(app_.CreateDispatch("Mirrow.Application"));
    }
    void TearDown() override {
        app_.ReleaseDispatch();
        tool_.reset();
        // The hook holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        mirrowtool::SetStartHook(nullptr);
        // Options apply to the whole process; without this the 8.1 of the version test would reach
        // tests that run later.
        mirrowtool::SetOptions(mirrowtool::Options{});
        PlatformTest::TearDown();
    }
    static COleDispatchDriver Method(COleDispatchDriver& on, DISPID id) {
        IDispatch* d = nullptr;
        on.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &d, VTS_NONE);
        // The driver takes over the reference and releases it when destroyed. When the call
        // answers no object, d stays null and tests see that in m_lpDispatch.
        return COleDispatchDriver(d);
    }
    static COleDispatchDriver Get(COleDispatchDriver& on, DISPID id) {
        IDispatch* d = nullptr;
        on.GetProperty(id, VT_DISPATCH, &d);
        return COleDispatchDriver(d);
    }
    static COleDispatchDriver Named(COleDispatchDriver& on, DISPID id, const char* name) {
        IDispatch* d = nullptr;
        on.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &d, VTS_BSTR, name);
        return COleDispatchDriver(d);
    }
    static COleDispatchDriver TwoNames(COleDispatchDriver& on, DISPID id, const char* a, const char* b) {
        IDispatch* d = nullptr;
        // The two VTS_BSTR literals join into one description of the parameters, which must match
        // the number and types of the values after it.
        on.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &d, VTS_BSTR VTS_BSTR, a, b);
        return COleDispatchDriver(d);
    }
    static CString Text(COleDispatchDriver& on, DISPID id) {
        CString text;
        on.GetProperty(id, VT_BSTR, &text);
        return text;
    }
    static SHORT Count(COleDispatchDriver& collection) {
        // Starts at 0, so a call that leaves n unset reads as an empty collection.
        SHORT n = 0;
        collection.GetProperty(202, VT_I2, &n);
        return n;
    }
    static COleDispatchDriver Item(COleDispatchDriver& collection, int index) {
        IDispatch* d = nullptr;
        // Positions count from 1: the tests take the first item with index 1.
        collection.InvokeHelper(203, DISPATCH_METHOD, VT_DISPATCH, &d, VTS_I2, index);
        return COleDispatchDriver(d);
    }
    COleDispatchDriver NewModel() {
        IDispatch* d = nullptr;
        app_.InvokeHelper(211, DISPATCH_METHOD, VT_DISPATCH, &d, VTS_NONE);
        return COleDispatchDriver(d);
    }

    COleDispatchDriver app_;
    // Gives the tests the server behind the dispatch objects, for looking up element ids and
    // describing whole models.
    std::shared_ptr<ToolServer> tool_;
};

TEST_F(MirrowToolTest, Table_NamesACallerForEveryMember_AndEachIdOncePerKind) {
    // The pair is the key, because different kinds may use the same id.
    std::set<std::pair<std::string, DISPID>> seen;
    for (const mirrowtool::Member& m : mirrowtool::Members()) {
        EXPECT_NE(std::string(m.caller), "") << m.kind << " " << m.spec.dispid;
        // insert reports false in second when the pair is there already, which is how a repeated
        // id shows up.
        EXPECT_TRUE(seen.insert({m.kind, m.spec.dispid}).second) << m.kind << " " << m.spec.dispid << " twice";
        EXPECT_TRUE(m.spec.call != nullptr);
    }
    // The application's members the bridges rely on.
    for (DISPID id : {211, 210, 215, 212, 231}) EXPECT_TRUE(seen.count({"Application", id})) << id;
}

TEST_F(MirrowToolTest, NewModel_HasItsRoots_AndKeepsWhatItIsGiven) {
    COleDispatchDriver model = NewModel();
    ASSERT_NE(model.m_lpDispatch, nullptr);
    model.SetProperty(100, VT_BSTR, "OutputFileName");
    COleDispatchDriver root = Get(model, 417);
    ASSERT_NE(root.m_lpDispatch, nullptr);
    EXPECT_NE(Get(model, 418).m_lpDispatch, nullptr) << "the root subsystem";

    COleDispatchDriver shapes = Named(root, 423, "Shapes");
    // Circle lies one category deeper than Point, so the counts below depend on the walk through
    // the tree and not on the root's own list.
    COleDispatchDriver circle = Named(shapes, 421, "Circle");
    COleDispatchDriver point = Named(root, 421, "Point");
    circle.InvokeHelper(428, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_BSTR VTS_BSTR, "radius", "float", "");
    COleDispatchDriver operation = TwoNames(circle, 427, "area", "float");
    // The position is the last argument of each call; the third call names position 1 again when
    // that place is already taken.
    for (int p : {1, 2, 1}) {
        operation.InvokeHelper(416, DISPATCH_METHOD, VT_DISPATCH, nullptr, VTS_BSTR VTS_BSTR VTS_BSTR VTS_I2,
                               p == 1 ? "first" : "second", "int", "", p);
    }
    COleDispatchDriver parameters = Get(operation, 413);
    // Two of the parameters are both called "first", so a count of 3 also shows that equal names
    // are not merged.
    ASSERT_EQ(Count(parameters), 3);
    COleDispatchDriver firstParameter = Item(parameters, 1);
    EXPECT_STREQ(Text(firstParameter, 100), "first") << "the third, at position 1, came first";

    // All classes of the model by name, from anywhere in it, and of the whole tree under a category.
    COleDispatchDriver all = Method(root, 419);
    // Point from the root and Circle from the category below it.
    EXPECT_EQ(Count(all), 2);
    COleDispatchDriver circles = Named(model, 12474, "Circle");
    EXPECT_EQ(Count(circles), 1);

    // An association made on the circle with the point as supplier: both classes list it.
    COleDispatchDriver association = TwoNames(circle, 429, "centre", "Point");
    ASSERT_NE(association.m_lpDispatch, nullptr);
    COleDispatchDriver roleB = Get(association, 414);
    // The name given to the call ends up on role B, not on the association.
    EXPECT_STREQ(Text(roleB, 100), "centre");
    IDispatch* raw = nullptr;
    point.InvokeHelper(425, DISPATCH_METHOD, VT_DISPATCH, &raw, VTS_NONE);
    COleDispatchDriver pointAssociations(raw);
    // The association was made through Circle, yet Point lists it. ShowOnClassDiagram depends on
    // this: it looks only at the associations of the element being added.
    EXPECT_EQ(Count(pointAssociations), 1);
    EXPECT_EQ(TwoNames(circle, 429, "x", "Nowhere").m_lpDispatch, nullptr) << "no supplier of that name";
}

TEST_F(MirrowToolTest, ClassDiagram_DrawsRelationsBetweenShownClasses_AndRemovesOneOnRequest) {
    COleDispatchDriver model = NewModel();
    COleDispatchDriver root = Get(model, 417);
    COleDispatchDriver a = Named(root, 421, "A");
    COleDispatchDriver b = Named(root, 421, "B");
    COleDispatchDriver association = TwoNames(a, 429, "", "B");
    // Made on B with A as the superclass, so the relation is listed at B.
    COleDispatchDriver inherit = TwoNames(b, 437, "", "A");
    ASSERT_NE(inherit.m_lpDispatch, nullptr);
    COleDispatchDriver diagram = Named(root, 422, "Main");
    BOOL shown = FALSE;
    // With A alone on the diagram neither relation has both ends shown, so no line is drawn yet.
    diagram.InvokeHelper(412, DISPATCH_METHOD, VT_BOOL, &shown, VTS_DISPATCH, a.m_lpDispatch);
    EXPECT_TRUE(shown);
    // ViewOf finds the view from the first call, so the answer is FALSE and nothing is added.
    diagram.InvokeHelper(412, DISPATCH_METHOD, VT_BOOL, &shown, VTS_DISPATCH, a.m_lpDispatch);
    EXPECT_FALSE(shown) << "shown already";
    // Now both ends are shown: the association comes from B's associations, and the inherit
    // relation from B's own list, as B is the subclass.
    diagram.InvokeHelper(412, DISPATCH_METHOD, VT_BOOL, &shown, VTS_DISPATCH, b.m_lpDispatch);

    IDispatch* raw = nullptr;
    diagram.InvokeHelper(427, DISPATCH_METHOD, VT_DISPATCH, &raw, VTS_DISPATCH, a.m_lpDispatch);
    COleDispatchDriver view(raw);
    SHORT width = 0, height = 0;
    view.GetProperty(205, VT_I2, &width);
    view.GetProperty(204, VT_I2, &height);
    // The default class size from Options; the tests that run before this one must have put the
    // options back.
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 100);

    diagram.InvokeHelper(422, DISPATCH_METHOD, VT_DISPATCH, &raw, VTS_NONE);
    COleDispatchDriver relations(raw);
    // The diagram has four views by now, two classes and two relations; this collection holds just
    // the relations.
    ASSERT_EQ(Count(relations), 2) << "the association and the inherit relation, drawn by the tool";
    diagram.InvokeHelper(421, DISPATCH_METHOD, VT_BOOL, &shown, VTS_DISPATCH, association.m_lpDispatch);
    EXPECT_TRUE(shown);
    diagram.InvokeHelper(422, DISPATCH_METHOD, VT_DISPATCH, &raw, VTS_NONE);
    COleDispatchDriver left(raw);
    ASSERT_EQ(Count(left), 1);
    COleDispatchDriver remaining = Item(left, 1);
    // Compares element ids, so the check does not depend on both calls handing out the same
    // dispatch pointer.
    EXPECT_EQ(tool_->ElementOf(remaining.m_lpDispatch), tool_->ElementOf(inherit.m_lpDispatch));
}

TEST_F(MirrowToolTest, SavedModel_OpensAgainInAnotherToolEqual) {
    COleDispatchDriver model = NewModel();
    model.SetProperty(100, VT_BSTR, "OutputFileName");
    COleDispatchDriver root = Get(model, 417);
    COleDispatchDriver cls = Named(root, 421, "Order");
    cls.InvokeHelper(428, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_BSTR VTS_BSTR, "total", "Cost", "");
    const std::string path = settings_.file("order.mdl");
    app_.InvokeHelper(215, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_BOOL, path.c_str(), FALSE);
    app_.InvokeHelper(212, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    // Describes the first tool's model now, while tool_ still refers to that tool.
    const std::string saved = tool_->Describe(mirrowtool::CurrentModel(*tool_));
    // Keeps the first tool alive after the hook replaces tool_. Its address therefore cannot be
    // reused, and the comparison of pointers below means something.
    const std::shared_ptr<ToolServer> first = tool_;

    COleDispatchDriver second;
    ASSERT_TRUE(second.CreateDispatch("Mirrow.Application"));
    ASSERT_NE(tool_, first) << "each creation starts a tool of its own";
    IDispatch* raw = nullptr;
    second.InvokeHelper(210, DISPATCH_METHOD, VT_DISPATCH, &raw, VTS_BSTR, path.c_str());
    COleDispatchDriver opened(raw);
    ASSERT_NE(opened.m_lpDispatch, nullptr);
    // tool_ is now the second tool, so equal descriptions show that the contents went through the
    // file.
    EXPECT_EQ(tool_->Describe(mirrowtool::CurrentModel(*tool_)), saved);
    EXPECT_STREQ(Text(opened, 100), "OutputFileName");

    // Overwrites raw only; the model opened before stays held by its driver.
    second.InvokeHelper(210, DISPATCH_METHOD, VT_DISPATCH, &raw, VTS_BSTR, settings_.file("none.mdl").c_str());
    EXPECT_EQ(raw, nullptr) << "a file it cannot read opens no model";
    // Failures differ by call: opening an unreadable file answers null, while saving to a folder
    // that does not exist throws.
    EXPECT_THROW(second.InvokeHelper(215, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_BOOL,
                                     settings_.file("no/such/folder/x.mdl").c_str(), FALSE),
                 COleDispatchException);
}

TEST_F(MirrowToolTest, Version_IsTheOptionsUntilChanged) {
    EXPECT_STREQ(Text(app_, 231), "7.0");
    // The leading space must come back too: the text is kept as written, without trimming.
    app_.SetProperty(231, VT_BSTR, " 6.5");
    EXPECT_STREQ(Text(app_, 231), " 6.5");
    // The new options reach tools started from now on, so a second one is created to see them. The
    // two numbers are the default class width and height.
    mirrowtool::SetOptions({"8.1", 120, 100});
    COleDispatchDriver other;
    ASSERT_TRUE(other.CreateDispatch("Mirrow.Application"));
    EXPECT_STREQ(Text(other, 231), "8.1");
}

TEST_F(MirrowToolTest, Unregistered_CannotBeStarted) {
    UnregisterMirrowTool();
    COleDispatchDriver none;
    // Not a fatal assertion, so the registration below is restored even if this check fails.
    EXPECT_FALSE(none.CreateDispatch("Mirrow.Application"));
    // Registration is shared by the process; left out, the SetUp of a later test would fail to
    // create its application.
    RegisterMirrowTool();
    // The same driver is used again, which shows that a failed creation leaves it ready for
    // another try.
    EXPECT_TRUE(none.CreateDispatch("Mirrow.Application"));
}

}  // namespace
