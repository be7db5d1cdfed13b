// Start-up: the default model, a model file named on the command line, a missing file.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "libs/umlmodel/umlmodel.h"

namespace {

using StartupTest = ClassoraTest;

TEST_F(StartupTest, WithoutArgument_TheDefaultModelWithMainAndCMain_CMainActive_NoFileName) {
    CKorApp& a = Start();
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(Titles(kComponentDocs), std::vector<std::string>{"CMain"});
    EXPECT_EQ(a.m_nClassDocs, 1);
    EXPECT_EQ(a.m_nComponentDocs, 1);
    EXPECT_EQ(a.m_nUseCaseDocs + a.m_nCollaborationDocs + a.m_nSequenceDocs + a.m_nStateActivityDocs, 0);
    EXPECT_EQ(ActiveTitle(), "CMain");
    EXPECT_TRUE(a.m_strModelFile.IsEmpty());
    ASSERT_NE(a.m_pModel, nullptr);
    EXPECT_NE(a.m_pModel->getRootCategory()->findClassDiagramAll("Main"), nullptr);
    EXPECT_NE(a.m_pModel->getRootComCat()->findComDiagramAll("CMain"), nullptr);
    EXPECT_EQ(Documents(kClassDocs)[0]->GetDiagram(), a.m_pModel->getRootCategory()->findClassDiagramAll("Main"));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StartupTest, QuotedModelFileOnTheCommandLine_IsOpened) {
    Start();
    DrawClassesAndNote();
    const std::string path = file("m.kmd");
    SaveAs("m.kmd");
    Restart();
    CKorApp& a = Start("\"" + path + "\"");
    EXPECT_EQ(std::string(a.m_strModelFile), path);
    EXPECT_NE(a.m_pModel->getRootCategory()->findClassAll(CString("Order")), nullptr);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(NodeCount(Documents(kClassDocs)[0]), 4);
    EXPECT_EQ(a.m_nClassDocs, 1);
    EXPECT_EQ(a.m_nComponentDocs, 1);
}

TEST_F(StartupTest, MissingModelFile_GivesTheDefaultModelKeepingThePath) {
    const std::string path = file("missing/m.kmd");
    CKorApp& a = Start("\"" + path + "\"");
    EXPECT_EQ(std::string(a.m_strModelFile), path);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(Titles(kComponentDocs), std::vector<std::string>{"CMain"});
    EXPECT_EQ(a.m_nClassDocs, 1);
    EXPECT_EQ(a.m_nComponentDocs, 1);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StartupTest, OtherExtension_IsIgnored) {
    folder_.write("m.txt", "x");
    CKorApp& a = Start(file("m.txt"));
    EXPECT_TRUE(a.m_strModelFile.IsEmpty());
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
}

}  // namespace
