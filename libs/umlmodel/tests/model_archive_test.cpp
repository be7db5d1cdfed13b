// The model part of the model file: the bytes of an empty model, opening and its refusals (version
// conflict, every cut of a valid file, a path that cannot be read), version 5 files, the round trip
// of a full model with every OID and reference, and the OID counter after a load.
#include "uml_test_support.h"

#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/sample_model.h"

#include <filesystem>

namespace {

class ModelArchive : public UmlModelTest {
protected:
    std::string path(const char* name) const { return folder_.file(name); }
    // Keeps the texts in the order the boxes came. Comparing the result with a one-element vector
    // therefore checks the wording and also that exactly one box was shown.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }
    // The sample saved under `name`, the model closed again; the file's bytes.
    std::string savedSample(const char* name) {
        SampleModel s = BuildSampleModel();
        s.model->saveAs(path(name).c_str());
        // Closing comes before the return because a caller that opens a model while another is
        // current gets null.
        s.model->close();
        return ReadWholeFile(path(name));
    }
    TempFolder folder_;
};

// Builds the expected file for a model with nothing in it but its two root packages. The package
// tree is written in three passes, so the root's record stands three times, each time followed by
// the counts of that pass, the subpackage count last. The component package is written once, at
// the end.
std::string EmptyModelBytes(const std::string& path, int32_t rootOid, int32_t componentsOid) {
    // Eleven bytes: four for the OID, five for "Root" with its length byte, and one for each of
    // the two empty texts.
    const std::string root = Int32Bytes(rootOid) + TextBytes("Root") + TextBytes("") + TextBytes("");
    const std::string zero = Int32Bytes(0);
    return Int32Bytes(6) + TextBytes(path) +
           root + zero + zero + zero + zero +         // state model; classes, use cases, packages
           root + zero + zero + zero +                // generalizations, associations, packages
           root + zero + zero + zero + zero +         // class, use-case, sequence diagrams; packages
           zero +                                     // state models
           Int32Bytes(componentsOid) + TextBytes("Root Component") + TextBytes("") + TextBytes("") +
           zero + zero + zero + zero;                 // components, packages, dependencies, diagrams
}

TEST_F(ModelArchive, NewModelSavedAsIsTheLayoutByteForByte) {
    CMModel* model = CMModel::newModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->getIsNew());
    EXPECT_EQ(model->getVersion(), 6);
    EXPECT_EQ(model->getRootCategory()->getName(), "Root");
    EXPECT_EQ(model->getRootComCat()->getName(), "Root Component");
    const std::string file = path("empty.kmd");
    model->saveAs(file.c_str());
    const std::string bytes = ReadWholeFile(file);
    // The 123 is everything but the path's characters: 4 for the version, 1 for the path's length
    // byte, 27 + 23 + 27 for the three passes, 4 for the state-model count and 37 for the
    // component package. It holds while the path is short enough for a one-byte length.
    EXPECT_EQ(bytes.size(), 123 + file.size());
    EXPECT_EQ(bytes, EmptyModelBytes(file, model->getRootCategory()->getOID(), model->getRootComCat()->getOID()));
    EXPECT_FALSE(model->getIsNew());
    EXPECT_EQ(model->getFileName(), file.c_str());
}

TEST_F(ModelArchive, OneModelAtATime) {
    CMModel* first = CMModel::newModel();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(CMModel::newModel(), nullptr);
    // No file stands at this path. With no model open the call would create one there, so the null
    // comes from the model that is already current.
    EXPECT_EQ(CMModel::openModel(path("any.kmd").c_str(), 1), nullptr);
    EXPECT_EQ(CMModel::getCurrentModel(), first);
    first->close();
    EXPECT_EQ(CMModel::getCurrentModel(), nullptr);
    EXPECT_NE(CMModel::newModel(), nullptr);
}

TEST_F(ModelArchive, OpenGivesTheModelWithIsNewClearAndTheFileName) {
    const std::string file = path("empty.kmd");
    CMModel* saved = CMModel::newModel();
    saved->saveAs(file.c_str());
    const std::string dump = DumpModel(saved);
    saved->close();
    CMModel* model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->getIsNew());
    EXPECT_FALSE(model->getIsChanged());
    EXPECT_EQ(model->getFileName(), file.c_str());
    EXPECT_EQ(model->getPhase(), 2);
    EXPECT_EQ(DumpModel(model), dump);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(ModelArchive, MissingFileBecomesANewModelSavedThere) {
    const std::string file = path("fresh.kmd");
    CMModel* model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->getIsNew()) << "the write went through Serialize";
    EXPECT_EQ(model->getFileName(), file.c_str());
    EXPECT_EQ(ReadWholeFile(file).size(), 123 + file.size());
}

TEST_F(ModelArchive, FileThatExistsButCannotBeReadGivesNullAndIsNeverOverwritten) {
    // A folder stands in for the unreadable file: the path exists, yet it cannot be read as a
    // file, whatever rights the test runs with.
    const std::string folder = path("a folder.kmd");
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/inside");
    EXPECT_EQ(CMModel::openModel(folder.c_str(), 1), nullptr);
    EXPECT_EQ(CMModel::getCurrentModel(), nullptr);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Invalid File's conetents"});
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
    presenter_->clear();
    EXPECT_EQ(CMModel::openModel(folder.c_str(), 0), nullptr);
    EXPECT_TRUE(presenter_->boxes().empty()) << "no message unless asked for";
}

TEST_F(ModelArchive, VersionZeroIsAConflict) {
    const std::string file = path("old.kmd");
    // The file ends after the version and the path. A cut file gives the other message, so the
    // conflict message here shows that the version is judged before the rest is read.
    WriteWholeFile(file, Int32Bytes(0) + TextBytes(file));
    EXPECT_EQ(CMModel::openModel(file.c_str(), 1), nullptr);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Version Conflict!."});
    EXPECT_EQ(CMModel::getCurrentModel(), nullptr);
    EXPECT_EQ(ReadWholeFile(file), Int32Bytes(0) + TextBytes(file)) << "left as it was";
}

TEST_F(ModelArchive, EveryCutOfAValidFileIsRefusedAndLeavesNoModel) {
    const std::string whole = savedSample("whole.kmd");
    ASSERT_GT(whole.size(), 500u);
    const std::string file = path("cut.kmd");
    // Starts at 0, so an empty file is refused too, unlike a missing one, and ends with the file
    // that lacks just its last byte.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        WriteWholeFile(file, whole.substr(0, cut));
        presenter_->clear();
        EXPECT_EQ(CMModel::openModel(file.c_str(), 1), nullptr) << "cut at " << cut;
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Invalid File's conetents"}) << "cut at " << cut;
        // Stops the test here, since a model left open would make each later open return null for
        // the wrong reason.
        ASSERT_EQ(CMModel::getCurrentModel(), nullptr) << "cut at " << cut;
    }
    WriteWholeFile(file, whole);
    EXPECT_NE(CMModel::openModel(file.c_str(), 1), nullptr) << "the whole file opens";
}

TEST_F(ModelArchive, Version5FileHasNoComponentPackageAndIsSavedAs6) {
    const std::string file = path("v5.kmd");
    CMModel* model = CMModel::newModel();
    model->saveAs(file.c_str());
    const LONG rootOid = model->getRootCategory()->getOID();
    model->close();
    std::string bytes = ReadWholeFile(file);
    bytes.replace(0, 4, Int32Bytes(5));
    // The 37 bytes are 4 for the OID, 15 for "Root Component" with its length byte, 2 for the
    // empty texts and 16 for the four counts.
    bytes.resize(bytes.size() - 37);  // the component package's record
    WriteWholeFile(file, bytes);

    model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getVersion(), 6);
    EXPECT_EQ(model->getRootComCat()->getName(), "Root Component");
    model->save();
    // The root keeps the OID from the file, but the component package's OID is read from the
    // loaded model: the version 5 file held none, so loading had to give it one.
    EXPECT_EQ(ReadWholeFile(file), EmptyModelBytes(file, rootOid, model->getRootComCat()->getOID()));
}

TEST_F(ModelArchive, FullModelRoundTripsWithEveryOidAndReference) {
    const std::string file = path("sample.kmd");
    SampleModel s = BuildSampleModel();
    s.model->saveAs(file.c_str());
    const std::string dump = DumpModel(s.model);
    const std::string first = ReadWholeFile(file);
    s.model->close();

    CMModel* model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(DumpModel(model), dump);
    model->save();
    // Saving what was loaded must give the same bytes, which also covers anything written that the
    // dump leaves out.
    EXPECT_EQ(ReadWholeFile(file), first);

    // A few references by hand, besides the dump.
    CMCategory* sales = model->getRootCategory()->findCategory("Sales");
    ASSERT_NE(sales, nullptr);
    CMClass* customer = sales->findClass("Customer");
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->getRolesCount(), 3) << "both ends of the self-association and one of billed";
    EXPECT_EQ(customer->getGeneralizationAt(0)->getSuperClass()->getName(), "Party");
    EXPECT_EQ(customer->getSpecializationAt(0)->getDrivedClass()->getName(), "Vip Customer");
    CMUseCase* placeOrder = sales->findUseCase("Place Order");
    CTypedPtrArray<CPtrArray, CMDiagram*> attached;
    placeOrder->getDiagramsList(&attached);
    ASSERT_EQ(attached.GetSize(), 2);
    EXPECT_EQ(attached.GetAt(0)->getName(), "Use Cases");
    EXPECT_EQ(attached.GetAt(1)->getName(), "Ordering");
    CMScenarioDiagram* ordering = sales->findScenarioDiagram("Ordering");
    // Compares addresses: the loaded message must point at the operation held by the class, not at
    // a copy with equal fields.
    EXPECT_EQ(ordering->getMessageAt(0)->getReceiverOperation(), customer->getOperationAt(0));
    EXPECT_EQ(customer->GetStateModel()->GetOwner(), customer);
    EXPECT_EQ(customer->GetStateModel()->GetLocalStereotype(), "lifecycle");
}

TEST_F(ModelArchive, EachPackageBaseRecordStandsThreeTimes) {
    const std::string bytes = savedSample("sample.kmd");
    CMModel* model = CMModel::openModel(path("sample.kmd").c_str(), 1);
    // OID and name together form the searched bytes, since the OID by itself can also stand where
    // another element refers to Billing. Loading keeps OIDs, so the reopened model gives the value
    // that was saved.
    const std::string billing =
        Int32Bytes(model->getRootCategory()->findCategory("Billing")->getOID()) + TextBytes("Billing");
    size_t count = 0;
    for (size_t at = bytes.find(billing); at != std::string::npos; at = bytes.find(billing, at + 1)) ++count;
    EXPECT_EQ(count, 3u);
}

TEST_F(ModelArchive, ReadingConsumesCounterValuesAndMovesThePastEveryOidRead) {
    UseClock(1000000);
    const std::string file = path("early.kmd");
    SampleModel s = BuildSampleModel();
    s.model->saveAs(file.c_str());
    const size_t elements = AllOids(s.model).size();
    s.model->close();

    // A later run whose clock lies beyond every OID of the file: loading draws one value per element.
    UmlModelResetForTests();
    UseClock(2000000000);
    CMModel* model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    // Elements built by the load draw values before taking the OIDs of the file. With 40 elements
    // they would use 2000000000 to 2000000039, so the next element, made here, would get
    // 2000000040.
    EXPECT_EQ(CMModelElement().getOID(), 2000000000 + static_cast<LONG>(elements));
    model->close();

    // A run whose clock lies before the file's OIDs: the next OID is above every OID read.
    UmlModelResetForTests();
    UseClock(500);
    model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    const std::vector<LONG> read = AllOids(model);
    // With the clock at 500 the values drawn while loading lie far below the file's, which start
    // from 1000000. If the counter stayed there, later elements could in time get an OID that a
    // loaded one already has.
    const LONG next = model->getRootCategory()->addNewClass(nullptr, 0)->getOID();
    for (LONG oid : read) EXPECT_GT(next, oid);
}

TEST_F(ModelArchive, SaveWritesTheWholeModelPartAndLeavesNoOldTail) {
    const std::string file = path("shrinking.kmd");
    SampleModel s = BuildSampleModel();
    s.model->saveAs(file.c_str());
    const size_t before = ReadWholeFile(file).size();
    // Deleting a package and a class makes the new content shorter than the old file, the case in
    // which old bytes could remain at the end.
    s.sales->deleteCategory(s.billing);
    s.root->deleteClass(s.party);
    s.model->save();
    const std::string after = ReadWholeFile(file);
    EXPECT_LT(after.size(), before);
    const std::string dump = DumpModel(s.model);
    s.model->close();
    CMModel* model = CMModel::openModel(file.c_str(), 1);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(DumpModel(model), dump);
    model->saveAs(file.c_str());
    EXPECT_EQ(ReadWholeFile(file), after);
}

TEST_F(ModelArchive, SaveOfANewModelOrToAMissingOrReadOnlyFileDoesNothing) {
    const std::string file = path("kept.kmd");
    CMModel* model = CMModel::newModel();
    model->save();  // new: never saved
    EXPECT_FALSE(std::filesystem::exists(file));
    model->saveAs(file.c_str());
    const std::string saved = ReadWholeFile(file);
    // Gives the model something the file lacks, so a save that went through would change the
    // bytes; the flag set next would show it as well.
    model->getRootCategory()->addNewClass(nullptr, 0);
    model->setIsChanged(true);

    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    model->save();
    EXPECT_EQ(ReadWholeFile(file), saved);
    EXPECT_TRUE(model->getIsChanged()) << "nothing was saved";

    model->saveAs(path("no folder/x.kmd").c_str());
    EXPECT_EQ(model->getFileName(), file.c_str()) << "a path that cannot be written changes nothing";

    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    std::filesystem::remove(file);
    model->save();
    EXPECT_FALSE(std::filesystem::exists(file)) << "save creates no file";
}

TEST_F(ModelArchive, FileMovedElsewhereKeepsItsStoredFileName) {
    const std::string first = path("first.kmd");
    CMModel* model = CMModel::newModel();
    model->saveAs(first.c_str());
    model->close();
    const std::string second = path("second.kmd");
    std::filesystem::rename(first, second);
    model = CMModel::openModel(second.c_str(), 1);
    ASSERT_NE(model, nullptr);
    // The name is read from the file's own content, not from the path given to openModel, so it
    // still names the place where nothing stands now.
    EXPECT_EQ(model->getFileName(), first.c_str());
}

}  // namespace
