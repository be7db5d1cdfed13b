// A model written as model XML and imported into a fresh model comes back whole: the package tree,
// names, stereotypes, documentation, every field, the order of parameters, relations, diagrams,
// sequence diagrams, state models with their transitions and actions, and the component view;
// the map takes every file OID to the new element's OID, and a second import makes new OIDs again.
#include "xml_import_fixture.h"

#include <algorithm>
#include <set>

namespace {

// The library names a new element with one blank; the name comes back as it was written, blank
// included.
std::string Structure(CMModel* model) { return DumpModelStructure(model); }

class XmlImportRoundTrip : public XmlImportTest {
protected:
    // The sample's structure and OIDs, and its model XML; the sample is closed afterwards.
    void writeSample() {
        SampleModel sample = BuildImportSample();
        ASSERT_TRUE(sample.model);
        original_ = Structure(sample.model);
        originalOids_ = AllOids(sample.model);
        path_ = written(sample.model, "sample.xml");
        sample.model->close();
    }
    std::string original_;
    std::vector<LONG> originalOids_;
    std::string path_;
};

TEST_F(XmlImportRoundTrip, WrittenAndImported_GivesTheSameModel) {
    writeSample();
    ASSERT_EQ(import(path_), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(Structure(model_), original_);

    // Spot checks of what the structure shows, stated as the test model builds them.
    CMClass* customer = classNamed("Customer");
    ASSERT_TRUE(customer);
    CMOperation* order = customer->getOperationAt(0);
    ASSERT_TRUE(order && order->getParametersCount() == 3);
    EXPECT_EQ(order->getParameterAt(0)->getName(), "item");
    EXPECT_EQ(order->getParameterAt(1)->getName(), "quantity");
    EXPECT_EQ(order->getParameterAt(2)->getName(), "when");
    EXPECT_EQ(order->getCondition(), 7);
    EXPECT_EQ(model_->getRootCategory()->getDocumentation(), "Orders and the parties that place them.\r\n");
}

TEST_F(XmlImportRoundTrip, EveryMapValueIsTheNewOidOfTheElementTheFileOidStoodFor) {
    writeSample();
    ASSERT_EQ(import(path_), 0);
    const std::vector<LONG> imported = AllOids(model_);
    ASSERT_EQ(imported.size(), originalOids_.size());
    EXPECT_EQ(map_->GetCount(), static_cast<INT_PTR>(originalOids_.size()));
    for (size_t i = 0; i < originalOids_.size(); ++i) {
        CString value;
        ASSERT_TRUE(map_->Lookup(std::to_string(originalOids_[i]).c_str(), value)) << originalOids_[i];
        EXPECT_EQ(value.str(), std::to_string(imported[i]));
    }
}

TEST_F(XmlImportRoundTrip, ImportedAgain_SameStructureWithNewOids) {
    writeSample();
    ASSERT_EQ(import(path_), 0);
    const std::string first = DumpModelStructure(model_);
    const std::vector<LONG> firstOids = AllOids(model_);
    ASSERT_EQ(import(path_), 0);
    EXPECT_EQ(DumpModelStructure(model_), first);
    const std::vector<LONG> secondOids = AllOids(model_);
    std::set<LONG> earlier(firstOids.begin(), firstOids.end());
    earlier.insert(originalOids_.begin(), originalOids_.end());
    EXPECT_TRUE(std::none_of(secondOids.begin(), secondOids.end(), [&](LONG oid) { return earlier.count(oid) != 0; }));
}

TEST_F(XmlImportRoundTrip, AssociationOfAClassWithItself_EachEndKeepsItsOwnFields) {
    writeSample();
    ASSERT_EQ(import(path_), 0);
    CMClass* customer = classNamed("Customer");
    ASSERT_TRUE(customer);
    CMCategory* sales = customer->getCategory();
    CMAssociation* referral = nullptr;
    for (int i = 0; i < sales->getAssociationsCount(); ++i) {
        CMAssociation* a = sales->getAssociationAt(i);
        if (a->getRoleA()->getClass() == customer && a->getRoleB()->getClass() == customer) referral = a;
    }
    ASSERT_TRUE(referral);
    EXPECT_EQ(referral->getRoleA()->getName(), "referrer");
    EXPECT_EQ(referral->getRoleA()->getCardinality(), "0..1");
    EXPECT_FALSE(referral->getRoleA()->getAggregate());
    EXPECT_EQ(referral->getRoleB()->getName(), "referred");
    EXPECT_EQ(referral->getRoleB()->getCardinality(), "*");
    EXPECT_TRUE(referral->getRoleB()->getAggregate());
}

TEST_F(XmlImportRoundTrip, EventActionComesBackAsAnEventActionWithItsEvent) {
    writeSample();
    ASSERT_EQ(import(path_), 0);
    ASSERT_TRUE(lifecycle());
    CMState* active = lifecycle()->FindState(CString("Active"));
    ASSERT_TRUE(active);
    std::vector<int> kinds;
    for (int i = 0; i < active->GetActionsCount(); ++i) kinds.push_back(active->GetActionAt(i)->GetActionType());
    EXPECT_EQ(kinds, (std::vector<int>{2, 1, 4, 3}));
    CMAction* remind = active->GetActionAt(2);
    EXPECT_EQ(remind->getName(), "remind");
    ASSERT_TRUE(remind->GetOnEvent());
    EXPECT_EQ(remind->GetOnEvent()->getName(), "timeout");
    EXPECT_EQ(remind->GetOnEvent()->GetCondition(), "idle > 5");
    ASSERT_TRUE(remind->GetSendEvent());
    EXPECT_EQ(remind->GetSendEvent()->getName(), "reminded");
}

TEST_F(XmlImportRoundTrip, ReferencesOfLanesAndObjectInstancesResolveToTheImportedElements) {
    writeSample();
    ASSERT_EQ(import(path_), 0);
    ASSERT_TRUE(orderFlow());
    CMObjectInst* order = orderFlow()->FindObjectInst(CString("Order"));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->GetClass(), classNamed("Invoice"));
    ASSERT_TRUE(order->GetState());
    EXPECT_EQ(order->GetState()->getName(), "Open");
    EXPECT_EQ(order->GetMultipleInstances(), 1);
    CMSwimLane* desk = orderFlow()->FindSwimLane(CString("Sales Desk"));
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->GetClass(), classNamed("Clerk"));
}

}  // namespace
