// The model file: written, read and written again to the same bytes; its field order; old and
// damaged files; saving over a longer file; opening writes nothing.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/main_frame.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"

#include <cstdlib>
#include <functional>

namespace {

// Most tests here draw with the inherited fixture, save through SaveAs, which hands back the
// file's bytes, then read them back through Open, which gives 1 for a file taken and 0 for one
// refused. Titles, counts, node numbers and model dumps are then compared. The two helpers below
// give the tests that look inside a file the offset where the document part begins, and a full
// round trip.
class ModelFileTest : public ClassoraTest {
protected:
    // The length of the model part of the current model, as the model writes it.
    size_t ModelPartLength() {
        // The model is written alone into memory, so the length found is also the offset in a
        // saved file at which the layout number and the document counts begin. It holds only for
        // the model as it is now: a diagram added later moves that offset, and the length has to
        // be taken again.
        CMemFile memory;
        {
            CArchive ar(&memory, CArchive::store);
            app().m_pModel->Serialize(ar);
            // The archive buffers what it is given, so it is closed before the length is read;
            // otherwise the last bytes could be missing from the count.
            ar.Close();
        }
        const size_t length = static_cast<size_t>(memory.GetLength());
        // Detach hands the memory block over to the caller, and from then on the CMemFile no
        // longer releases it, hence the free here.
        std::free(memory.Detach());
        return length;
    }
    // The current model saved, read back and saved again: both files' bytes.
    std::pair<std::string, std::string> WrittenReadWritten() {
        const std::string first = SaveAs("first.kmd");
        EXPECT_EQ(Open(file("first.kmd")), 1);
        // The file is read again from the disk after opening. Without this, an opening that
        // rewrote the file could go unnoticed, because the comparison of the two saves would still
        // succeed.
        EXPECT_EQ(Bytes(file("first.kmd")), first) << "opening writes nothing";
        return {first, SaveAs("second.kmd")};
    }
};

TEST_F(ModelFileTest, WrittenReadAndWrittenAgain_GivesTheSameBytes) {
    struct Case {
        const char* name;
        std::function<void(ModelFileTest&)> build;
    };
    const Case cases[] = {
        {"the default model", [](ModelFileTest&) {}},
        {"three classes, an association and a note", [](ModelFileTest& t) { t.DrawClassesAndNote(); }},
        {"a document of each of the six kinds", [](ModelFileTest& t) { t.OpenOneOfEachKind(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a restarted program, so documents opened by one case cannot turn
        // up in the file of the next.
        Restart();
        Start();
        c.build(*this);
        const auto [first, second] = WrittenReadWritten();
        EXPECT_EQ(first, second);
        // Two empty strings are equal as well, so the size shows that something was really
        // written.
        EXPECT_GT(first.size(), 100u);
    }
}

TEST_F(ModelFileTest, ReadBack_KeepsDocumentsCountsAndObjects) {
    Start();
    DrawClassesAndNote();
    OpenOneOfEachKind();
    SaveAs("m.kmd");
    ASSERT_EQ(Open(file("m.kmd")), 1);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(Titles(kUseCaseDocs), std::vector<std::string>{"Cases"});
    EXPECT_EQ(Titles(kCollaborationDocs), std::vector<std::string>{"Talk"});
    EXPECT_EQ(Titles(kSequenceDocs), std::vector<std::string>{"Steps"});
    EXPECT_EQ(Titles(kStateActivityDocs), std::vector<std::string>{"Life"});
    EXPECT_EQ((Titles(kComponentDocs)), (std::vector<std::string>{"CMain", "Parts"}));
    // One count for each kind, in the order the file stores them. The last is 2 because the
    // default model's CMain stands beside the added Parts.
    const int expected[] = {1, 1, 1, 1, 1, 2};
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(Counts(kind), expected[kind]) << kind;
    EXPECT_EQ(NodeCount(Documents(kClassDocs)[0]), 4);
    // The pointers are compared, not the names: the document must show the very diagram object
    // that the reopened model owns, so that edits in the drawing reach the model.
    EXPECT_EQ(Documents(kClassDocs)[0]->GetDiagram(), app().m_pModel->getRootCategory()->findClassDiagramAll("Main"));
    EXPECT_EQ(Documents(kStateActivityDocs)[0]->FirstView()->DiagramType(), 7);
    EXPECT_EQ(Documents(kCollaborationDocs)[0]->FirstView()->DiagramType(), 2) << "enhanced collaboration";
    EXPECT_EQ(Documents(kSequenceDocs)[0]->FirstView()->DiagramType(), 5) << "plain sequence";
    EXPECT_EQ(app().m_nCodePage, 1252);
    EXPECT_TRUE(app().m_bWritable);
}

// A model opened shows its first diagram in front, with its tab chosen: not the component diagram
// that the file happens to hold last.
TEST_F(ModelFileTest, Opened_TheFirstDiagramComesToTheFront_WithItsTab) {
    Start();
    OpenOneOfEachKind();
    // The state diagram is brought to the front before the save, so Main in front afterwards can
    // only be the work of opening the file.
    app().ShowDocument(Documents(kStateActivityDocs).at(0), TRUE);
    SaveAs("front.kmd");
    ASSERT_EQ(Open(file("front.kmd")), 1);
    EXPECT_EQ(ActiveTitle(), "Main");
    CTabCtrl* tabs = app().MainFrame()->m_wndTabs.TabControl();
    const int selected = tabs->GetCurSel();
    // GetCurSel gives -1 when no tab is chosen, and the text of such a tab cannot be asked for.
    ASSERT_GE(selected, 0);
    EXPECT_EQ(std::string(tabs->GetItemText(selected)), "Main");
}

TEST_F(ModelFileTest, FieldsStandInFileOrder) {
    Start();
    const size_t model = ModelPartLength();
    std::string bytes = SaveAs("default.kmd");
    // After the model part come the layout number (4 bytes) and six counts (6 x 4 = 24 bytes), so
    // the first document entry starts at model + 28. The code page takes the last four bytes of
    // the file.
    EXPECT_EQ(Int32At(bytes, model), 6000);
    const int32_t defaultCounts[] = {1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Int32At(bytes, model + 4 + 4 * i), defaultCounts[i]) << i;
    // TextBytes("Main") is five bytes long: one for the length and four for the letters.
    EXPECT_EQ(bytes.substr(model + 28, 5), TextBytes("Main"));
    EXPECT_EQ(Int32At(bytes, bytes.size() - 4), 1252);

    OpenOneOfEachKind();
    const LONG life = app().m_pModel->GetStateModelAt(0)->GetStateActivityDiagramAt(0)->getOID();
    // The added diagrams are part of the model too, so the offset measured for the default file no
    // longer fits and is taken anew.
    const size_t model2 = ModelPartLength();
    bytes = SaveAs("six.kmd");
    EXPECT_EQ(Int32At(bytes, model2), 6000);
    const int32_t counts[] = {1, 1, 1, 1, 1, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Int32At(bytes, model2 + 4 + 4 * i), counts[i]) << i;
    // Titles with their diagram data in the order of the kinds; the state diagram by its OID.
    size_t at = model2 + 28;
    // Each search begins where the entry before it ended, so entries in another order are not
    // found and stop the test. Main is found at model2 + 28 and moves the start to model2 + 33;
    // Cases then has to lie beyond model2 + 41, behind Main's diagram data, unless it follows
    // directly.
    for (const std::string& entry : {TextBytes("Main"), TextBytes("Cases"), TextBytes("Talk"), TextBytes("Steps"),
                                     Int32Bytes(life), TextBytes("CMain"), TextBytes("Parts")}) {
        const size_t found = bytes.find(entry, at);
        ASSERT_NE(found, std::string::npos);
        EXPECT_TRUE(found == at || found > at + 8) << "each entry after the data of the one before";
        at = found + entry.size();
    }
    EXPECT_EQ(bytes.substr(model2 + 28, 5), TextBytes("Main"));
    EXPECT_EQ(Int32At(bytes, bytes.size() - 4), 1252);
}

TEST_F(ModelFileTest, Layout5000_OpensWithoutComponentDocuments_AndIsSavedAs6000) {
    Start();
    DrawClassesAndNote();
    // The default component document is closed first, so its count in the file is 0 and no
    // component entry follows. Only then can the count be cut out below without leaving data that
    // the older layout has no place for.
    app().CloseDiagramDocument("CMain");
    ASSERT_EQ(app().m_nComponentDocs, 0);
    const size_t model = ModelPartLength();
    std::string bytes = SaveAs("new.kmd");
    ASSERT_EQ(Int32At(bytes, model), 6000);
    // The older layout: 5000 and no component count.
    bytes.replace(model, 4, Int32Bytes(5000));
    // The component count is the sixth: 4 bytes of layout number and 5 x 4 bytes of other counts
    // put it at model + 24. Writing 5000 over 6000 kept the length, so the offset still holds
    // here.
    bytes.erase(model + 24, 4);
    WriteWholeFile(file("old.kmd"), bytes);

    // The restart brings back a default model with its CMain document, so the empty list of
    // component documents below shows that opening closed it.
    Restart();
    Start();
    ASSERT_EQ(Open(file("old.kmd")), 1);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_TRUE(Titles(kComponentDocs).empty());
    EXPECT_EQ(app().m_nComponentDocs, 0);
    EXPECT_EQ(NodeCount(Documents(kClassDocs)[0]), 4);
    const std::string converted = SaveAs("converted.kmd");
    // The offset measured before the restart is used again. It fits only because reading the old
    // file gives back a model part of the same length.
    EXPECT_EQ(Int32At(converted, model), 6000);
    EXPECT_EQ(Int32At(converted, model + 24), 0) << "a component count";
    // A further round trip has to reproduce the converted file, so the step from 5000 to 6000
    // happens once and the result is stable.
    const auto [first, second] = WrittenReadWritten();
    EXPECT_EQ(first, converted);
    EXPECT_EQ(second, converted);
}

TEST_F(ModelFileTest, ClassTitleNamingNoDiagram_ClosesThatDocument_AndReadsTheLaterOnes) {
    Start();
    CMCategory* root = app().m_pModel->getRootCategory();
    CMClassDiagram* ghost = root->addClassDiagram("Ghost");
    app().OpenDiagramDocument(kClassDocs, "Ghost", TRUE)->AttachDiagram(ghost);
    app().OpenDiagramDocument(kClassDocs, "Late", TRUE)->AttachDiagram(root->addClassDiagram("Late"));
    // The diagram leaves the model while its document stays open, so the save writes an entry
    // titled Ghost between Main and Late. Late can be read back only if the reader also gets past
    // Ghost's diagram data; stopping there would lose Late and CMain.
    root->deleteClassDiagram(ghost);
    SaveAs("m.kmd");
    ASSERT_EQ(Open(file("m.kmd")), 1);
    EXPECT_EQ((Titles(kClassDocs)), (std::vector<std::string>{"Main", "Late"}));
    EXPECT_EQ(app().m_nClassDocs, 2);
    EXPECT_EQ(Titles(kComponentDocs), std::vector<std::string>{"CMain"});
    EXPECT_EQ(app().m_nComponentDocs, 1);
    // The first count after the layout number is that of the class documents. It must be 2, so the
    // dropped document is not counted in the next save either.
    EXPECT_EQ(Int32At(SaveAs("again.kmd"), ModelPartLength() + 4), 2);
}

TEST_F(ModelFileTest, FileEndingAfterTheComponentDocuments_Takes1252OnA1252System) {
    Start();
    std::string bytes = SaveAs("m.kmd");
    bytes.erase(bytes.size() - 4);
    WriteWholeFile(file("short.kmd"), bytes);
    // The code page is set to 0 beforehand, so the 1252 found later was set during opening and is
    // not left over from the start.
    app().m_nCodePage = 0;
    ASSERT_EQ(Open(file("short.kmd")), 1);
    EXPECT_EQ(app().m_nCodePage, 1252);
    EXPECT_TRUE(app().m_bWritable);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Titles(kComponentDocs), std::vector<std::string>{"CMain"});
}

TEST_F(ModelFileTest, DamagedFiles_AreRefused_TheCurrentModelAndTheFileStayAsTheyWere) {
    Start();
    DrawClassesAndNote();
    const size_t model = ModelPartLength();
    const std::string good = SaveAs("good.kmd");
    std::string random(3000, '\0');
    // The bytes come from a formula instead of a random generator, so a failure can be repeated.
    // They start with 13 and 151, since 7932 % 251 = 151, and stay between 0 and 250.
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The offsets place each kind of damage. Model + 10 ends in the middle of the second count (4
    // + 4 + 2), and model + 28 + 5 + 40 ends 40 bytes into the data behind the title Main. The
    // count of 100000 replaces the class count at model + 4. The PNG's length is passed as 29
    // because the string would otherwise end at its first zero byte.
    const Case cases[] = {
        {"cut inside the model part", good.substr(0, model / 2)},
        {"cut inside the counts", good.substr(0, model + 10)},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29)},
        {"random bytes", random},
        {"cut inside the diagram data", good.substr(0, model + 28 + 5 + 40)},
        {"a count larger than the file", good.substr(0, model + 4) + Int32Bytes(100000) + good.substr(model + 8)},
        {"an empty file", ""},
    };
    // This path belongs to no file of the test; it only has to come through every refused opening
    // unchanged.
    app().m_strModelFile = "/kept/path.kmd";
    // The model is compared by its contents, so the check does not depend on whether the same
    // object or an equal one is current after a refusal.
    const std::string before = DumpModelStructure(app().m_pModel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(file("bad.kmd"), c.bytes);
        EXPECT_EQ(Open(file("bad.kmd")), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid File's conetents"});
        EXPECT_EQ(Bytes(file("bad.kmd")), c.bytes);
        ASSERT_NE(app().m_pModel, nullptr);
        EXPECT_EQ(DumpModelStructure(app().m_pModel), before);
        EXPECT_EQ(std::string(app().m_strModelFile), "/kept/path.kmd");
        EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
        EXPECT_EQ(Titles(kComponentDocs), std::vector<std::string>{"CMain"});
        EXPECT_EQ(app().m_nClassDocs, 1);
        EXPECT_EQ(app().m_nComponentDocs, 1);
        // The cut and altered files get as far as the counts or the documents before they fail, so
        // nothing half read may stay counted.
        EXPECT_EQ(app().m_nUseCaseDocs + app().m_nCollaborationDocs + app().m_nSequenceDocs + app().m_nStateActivityDocs, 0);
        EXPECT_EQ(NodeCount(Documents(kClassDocs)[0]), 4);
    }
}

// The default model with the root package's state-model id naming no state model of the file.
TEST_F(ModelFileTest, PackageNamingAStateModelTheFileLacks_IsRefusedOnce_AndTheTreeIsBuilt) {
    Start();
    CMCategory* root = app().m_pModel->getRootCategory();
    const std::string good = SaveAs("default.kmd");
    // Version, empty file name, the root package's id at 5, its name "Root", empty stereotype and
    // documentation, then its state-model id at 16.
    ASSERT_EQ(Int32At(good, 5), root->getOID());
    ASSERT_EQ(good.substr(9, 5), TextBytes("Root"));
    // 4 bytes of version and 1 for the empty file name lead to the id at 5. Its 4 bytes lead to
    // the name at 9, whose 5 bytes lead to 14, and two empty texts of 1 byte each lead to 16.
    const size_t at = 16;
    const std::string before = DumpModelStructure(app().m_pModel);
    // The second id does exist in the file, but it is the package's own, so finding some object
    // under the id is not enough: it has to be a state model. Both values are fetched before the
    // loop starts, so root is not used after a file has been opened.
    for (const int32_t missing : {0x00BADBAD, root->getOID()}) {
        SCOPED_TRACE(missing);
        std::string bad = good;
        bad.replace(at, 4, Int32Bytes(missing));
        WriteWholeFile(file("bad.kmd"), bad);
        EXPECT_EQ(Open(file("bad.kmd")), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid File's conetents"});
        EXPECT_EQ(Bytes(file("bad.kmd")), bad);
        ASSERT_NE(app().m_pModel, nullptr);
        EXPECT_EQ(DumpModelStructure(app().m_pModel), before);
        // Building the tree walks the model that was kept, so a root item shows that the refused
        // file left it usable.
        app().MainFrame()->m_wndWorkspace.RebuildModelTree();
        EXPECT_TRUE(app().MainFrame()->m_wndWorkspace.Tree()->GetRootItem());
    }
}

TEST_F(ModelFileTest, SavingAShorterModelOverALongerFile_LeavesNoOldTail) {
    Start();
    DrawClassesAndNote();
    OpenOneOfEachKind();
    const std::string longer = SaveAs("m.kmd");
    app().OnNewModel();
    const std::string shorter = SaveAs("m.kmd");
    // Both saves go to the same path. Had the longer file only been overwritten from its start,
    // the old tail would have kept its full length, so the size is what gives a leftover away.
    EXPECT_LT(shorter.size(), longer.size());
    EXPECT_EQ(Int32At(shorter, shorter.size() - 4), 1252);
    EXPECT_EQ(Open(file("m.kmd")), 1);
}

TEST_F(ModelFileTest, CancelToSaveChanges_KeepsTheModel_AndSaveAsCancelledKeepsThePath) {
    Start();
    DrawClassesAndNote();
    SaveAs("m.kmd");
    NamedClass(app().m_pModel->getRootCategory(), "Invoice");  // a change since the save
    presenter_->clear();
    presenter_->answer(IDCANCEL);
    // The queued Cancel answers the question about the changes, and the opening must then give 0
    // without touching the current model.
    EXPECT_EQ(app().OpenModelFile(file("m.kmd").c_str()), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Save changes"});
    EXPECT_NE(app().m_pModel->getRootCategory()->findClassAll(CString("Order")), nullptr);
    presenter_->cancelFile();
    app().OnSaveModelAs();
    EXPECT_EQ(std::string(app().m_strModelFile), file("m.kmd"));
}

}  // namespace

namespace {

// "Save changes" is asked only when the model or its diagrams changed since the model was made,
// opened or saved: not on leaving a model just saved, opened, or made and left as it was. Each close
// is answered Cancel: a question keeps the model (2); without one the model is closed (7).
TEST_F(ModelFileTest, SaveChanges_IsAskedOnlyAfterAChange) {
    // The shown texts are cleared before each close, so what is found afterwards belongs to that
    // close alone. The Cancel is queued even where no question is expected: if one did come, the
    // result would be 2 instead of 7.
    auto close = [this] {
        presenter_->clear();
        presenter_->answer(IDCANCEL);
        return app().CloseModel(TRUE);
    };
    const std::vector<std::string> asked{"Save changes"};
    Start();
    EXPECT_EQ(close(), 7) << "the new model as it was made";
    EXPECT_TRUE(BoxTexts().empty());
    // A close that gives 7 has really closed the model, so a new one is made here, and the file is
    // opened again after the later ones.
    app().NewDefaultModel();
    DrawClassesAndNote();
    EXPECT_EQ(close(), 2) << "classes drawn";
    EXPECT_EQ(BoxTexts(), asked);
    SaveAs("m.kmd");
    EXPECT_EQ(close(), 7) << "right after the save";
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(Open(file("m.kmd")), 1);
    EXPECT_EQ(close(), 7) << "right after opening";
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(Open(file("m.kmd")), 1);
    // This change touches only the model and no drawing, while the note placed further down is a
    // change in a diagram. Each has to be enough to bring the question.
    NamedClass(app().m_pModel->getRootCategory(), "Invoice");
    EXPECT_EQ(close(), 2) << "a class added to the model";
    EXPECT_EQ(BoxTexts(), asked);
    SaveAs("m.kmd");
    Place(Documents(kClassDocs).at(0), shape_kind::kNote, 700, 400, 78);
    EXPECT_EQ(close(), 2) << "a note drawn";
    EXPECT_EQ(BoxTexts(), asked);
}

}  // namespace
