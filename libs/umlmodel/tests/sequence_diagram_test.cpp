// Sequence diagrams: the order of messages, the operations a message may name, and what deleting
// objects, classes and operations does to the objects and messages of a diagram.
#include "uml_test_support.h"

namespace {

using SequenceDiagrams = UmlModelTest;

// A diagram of the root with objects of class K (two of them) and one standing for no class.
struct Flow {
    // Members are initialised in the order they are declared, so each line may use only what
    // stands above it: the class needs the root, the objects need the diagram, the class and their
    // names.
    CMModel* model = CMModel::newModel();
    CMCategory* root = model->getRootCategory();
    CMClass* k = NamedClass(root, "K");
    CMOperation* run = k->addOperation("run");
    CMScenarioDiagram* d = root->addScenarioDiagram("Flow", 2);
    CString firstName{"first"}, secondName{"second"}, freeName{"free"};
    CMScenarioObject* first = d->addScenarioObject(k, &firstName);
    CMScenarioObject* second = d->addScenarioObject(k, &secondName);
    CMScenarioObject* free = d->addScenarioObject(nullptr, &freeName);
    RecordingObserver atD;
    // The observer joins after the three objects are made, so adding them leaves no notes and a
    // test that uses a fresh Flow starts with an empty list.
    Flow() { d->addObserver(&atD); }
};

TEST_F(SequenceDiagrams, MovingAMessageKeepsTheOthersInOrder) {
    // The target is the position the message has after the move. Moving 3 to 1 takes it out of 0 1
    // 2 3, leaving 0 1 2, and puts it back at index 1: 0 3 1 2. With four messages the targets 4
    // and -1 are out of range, give -1 and change nothing.
    struct Case {
        int message;
        int target;
        int result;
        std::vector<int> order;
    } cases[] = {
        {3, 1, 1, {0, 3, 1, 2}},
        {0, 2, 2, {1, 2, 0, 3}},
        {1, 4, -1, {0, 1, 2, 3}},
        {1, -1, -1, {0, 1, 2, 3}},
        {2, 2, 2, {0, 1, 2, 3}},
        {0, 3, 3, {1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        Flow f;
        std::vector<CMMessage*> m;
        for (int i = 0; i < 4; ++i) m.push_back(f.d->addMessage(f.first, f.free));
        f.atD.notes.clear();
        EXPECT_EQ(f.d->setMsgSeqNo(m[c.message], c.target), c.result) << c.message << " to " << c.target;
        std::vector<int> order;
        for (int i = 0; i < f.d->getMessagesCount(); ++i) {
            // Turns each message back into the index at which it was created. A message not in m
            // would give 4, which no expected order contains.
            order.push_back(static_cast<int>(std::find(m.begin(), m.end(), f.d->getMessageAt(i)) - m.begin()));
        }
        EXPECT_EQ(order, c.order) << c.message << " to " << c.target;
        EXPECT_TRUE(f.atD.notes.empty()) << "moving tells nobody";
        // Each row builds its own model, so it is closed before the next row makes another.
        f.model->close();
    }
}

TEST_F(SequenceDiagrams, ObjectsAndMessagesAreAddedWithNotice) {
    Flow f;
    EXPECT_EQ(f.first->getType(), 2);
    // An object that stands for a class has type 2 and one without a class has type 1.
    EXPECT_EQ(f.free->getType(), 1);
    EXPECT_EQ(f.free->getClass(), nullptr);
    // A name is required: a null one gives no object, even with a valid class.
    EXPECT_EQ(f.d->addScenarioObject(f.k, nullptr), nullptr);
    CMMessage* m = f.d->addMessage(f.first, f.second);
    EXPECT_EQ(f.atD.notes.back(), (Note{10, 1, m}));
    EXPECT_EQ(m->getSeqNo(), 0);
    EXPECT_EQ(f.first->getSndMsgAt(0), m);
    EXPECT_EQ(f.second->getRcvMsgAt(0), m);
    CMScenarioObject stranger;
    EXPECT_EQ(f.d->addMessage(f.first, &stranger), nullptr) << "an object of no diagram of this one";
    EXPECT_EQ(f.d->findScenarioObject(&f.secondName), f.second);
    // Both first and second stand for K; the search by class gives the one added first.
    EXPECT_EQ(f.d->findScenarioObject(f.k), f.first);
    // The cast picks the overload that takes a class. A null class matches nothing, not even the
    // object whose own class is null.
    EXPECT_EQ(f.d->findScenarioObject(static_cast<const CMClass*>(nullptr)), nullptr);
}

TEST_F(SequenceDiagrams, OperationsOfAnotherClassAreRefusedByAnObjectOfAClass) {
    Flow f;
    CMClass* other = NamedClass(f.root, "Other");
    CMOperation* foreign = other->addOperation("foreign");
    CMMessage* m = f.d->addMessage(f.free, f.first);
    // The receiver stands for K and the operation belongs to Other, so the call leaves the field
    // null.
    m->setReceiverOperation(foreign);
    EXPECT_EQ(m->getReceiverOperation(), nullptr);
    m->setReceiverOperation(f.run);
    EXPECT_EQ(m->getReceiverOperation(), f.run);
    m->setSenderOperation(foreign);
    EXPECT_EQ(m->getSenderOperation(), foreign) << "an object of no class takes any operation";
    // Null is not refused like a foreign operation: it clears the one that was set.
    m->setReceiverOperation(nullptr);
    EXPECT_EQ(m->getReceiverOperation(), nullptr);
}

TEST_F(SequenceDiagrams, DeletingAnObjectDeletesItsMessagesAfterTellingOfIt) {
    Flow f;
    CMMessage* out1 = f.d->addMessage(f.first, f.second);
    CMMessage* out2 = f.d->addMessage(f.first, f.free);
    CMMessage* in = f.d->addMessage(f.free, f.first);
    CMMessage* kept = f.d->addMessage(f.second, f.free);
    f.atD.notes.clear();
    // After the deletion this pointer and those of the three messages serve only as addresses to
    // compare with the notes.
    CMScenarioObject* first = f.first;
    f.d->deleteScenarioObject(first);
    // The object is told first, then its messages, sent ones before the received one. The message
    // kept joins the other two objects, so it has no note.
    EXPECT_EQ(f.atD.notes, (std::vector<Note>{{5, 3, first}, {10, 3, out1}, {10, 3, out2}, {10, 3, in}}));
    ASSERT_EQ(f.d->getMessagesCount(), 1);
    EXPECT_EQ(f.d->getMessageAt(0), kept);
    EXPECT_EQ(f.second->getRcvMsgsCount(), 0);
    EXPECT_EQ(f.free->getSndMsgsCount(), 0);
}

TEST_F(SequenceDiagrams, AMessageToItselfGoesOnce) {
    Flow f;
    CMMessage* loop = f.d->addMessage(f.free, f.free);
    f.atD.notes.clear();
    f.d->deleteScenarioObject(f.free);
    // The message is in both the sent and the received list of the object, yet there are two notes
    // in all: one for the object and one for the message.
    EXPECT_EQ(f.atD.notes.size(), 2u);
    EXPECT_EQ(f.atD.notes.back(), (Note{10, 3, loop}));
}

TEST_F(SequenceDiagrams, DeletingAClassInTheModelDeletesEveryObjectStandingForIt) {
    Flow f;
    f.d->addMessage(f.first, f.second);
    f.d->addMessage(f.free, f.second);
    // Both messages have second as an end, so they go with it, although the sender of one of them
    // stands for no class and stays.
    f.root->deleteClass(f.k);
    ASSERT_EQ(f.d->getScenarioObjectsCount(), 1);
    EXPECT_EQ(f.d->getScenarioObjectAt(0), f.free);
    EXPECT_EQ(f.d->getMessagesCount(), 0);
}

TEST_F(SequenceDiagrams, AnOperationUsedOnBothSidesIsClearedAndToldOnce) {
    Flow f;
    CMMessage* both = f.d->addMessage(f.first, f.second);
    both->setSenderOperation(f.run);
    both->setReceiverOperation(f.run);
    CMMessage* untouched = f.d->addMessage(f.second, f.first);
    f.atD.notes.clear();
    f.k->deleteOperation(f.run);
    EXPECT_EQ(both->getSenderOperation(), nullptr);
    EXPECT_EQ(both->getReceiverOperation(), nullptr);
    // Two fields are cleared but the message is told once. The message untouched names no
    // operation, so it gets no note.
    EXPECT_EQ(f.atD.notes, (std::vector<Note>{{10, 2, both}}));
    EXPECT_EQ(untouched->getSeqNo(), 1);
}

TEST_F(SequenceDiagrams, ChangedClassIsToldAsEachObjectStandingForIt) {
    Flow f;
    f.root->ChangeClassName(f.k, "Renamed");
    // The object free stands for no class and is not told of the new name.
    EXPECT_EQ(f.atD.notes, (std::vector<Note>{{5, 2, f.first}, {5, 2, f.second}}));
}

TEST_F(SequenceDiagrams, UpdateMessageListsAppendsWithoutEmptying) {
    Flow f;
    CMMessage* m = f.d->addMessage(f.first, f.first);
    // addMessage has already put the message in both lists of the object, so this call adds a
    // second entry to each and the counts go from 1 to 2.
    f.first->updateMessageLists();
    EXPECT_EQ(f.first->getSndMsgsCount(), 2);
    EXPECT_EQ(f.first->getRcvMsgsCount(), 2);
    EXPECT_EQ(f.first->getSndMsgAt(1), m);
    // Taking the sender away deletes the message from the diagram, so m is not used after this
    // line.
    m->resetSender();
    EXPECT_EQ(f.d->getMessagesCount(), 0);
    EXPECT_EQ(f.first->getSndMsgsCount(), 0) << "a deleted message leaves no entry, however often listed";
    EXPECT_EQ(f.first->getRcvMsgsCount(), 0);
}

}  // namespace
