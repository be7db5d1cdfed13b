// What the modeller's tests share: the application started as the program starts it (main frame,
// templates, command line) on a clean platform, its documents by kind, diagram objects drawn in a
// document's control, and the model file's bytes.
#pragma once

#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"

#include "libs/umlmodel/tests/uml_test_support.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "platform/testing/temp_folder.h"

#include <memory>
#include <string>
#include <vector>

// Its members are public for the tables of cases, whose builders are functions of the fixture.
class ClassoraTest : public UmlModelTest {
public:
    void SetUp() override;
    void TearDown() override;

    // The application started with the command line; InitInstance's answer must be TRUE.
    CKorApp& Start(const std::string& commandLine = "");
    CKorApp& app() { return *app_; }
    // The program ended and made again, not yet started.
    void Restart();

    std::string file(const std::string& name) const { return folder_.file(name); }
    // The current model and documents saved to `name` in the temporary folder; the file's bytes.
    std::string SaveAs(const std::string& name);
    std::string Bytes(const std::string& path) const { return ReadWholeFile(path); }

    // The documents of a kind, in the order they were opened, and their titles.
    std::vector<CDiagramDoc*> Documents(int kind) const;
    std::vector<std::string> Titles(int kind) const;
    int Counts(int kind) { return app_->CountOf(kind); }
    // The title of the document whose frame is active in the main frame, or "".
    std::string ActiveTitle() const;
    // A diagram object of the kind placed at (x, y) in the document's control, bound to `oid`.
    CNode* Place(CDiagramDoc* document, ShapeKindFlags kind, int x, int y, LONG oid);
    // A link of the kind drawn between two objects as the user draws one; null when refused.
    CNode* Connect(CDiagramDoc* document, const CNode* from, const CNode* to, ShapeKindFlags kind);
    // The number of objects in the document's control.
    int NodeCount(CDiagramDoc* document) const;
    // A model with three classes, an association between two of them, drawn in "Main" with a note.
    void DrawClassesAndNote();
    // One document of each of the six kinds beside the default two.
    void OpenOneOfEachKind();

    std::vector<std::string> BoxTexts() const;
    // The model file opened after clearing the boxes, answering No to "Save changes"; the boxes
    // shown then, the question left out.
    int Open(const std::string& path);
    std::vector<std::string> Messages() const;

    TempFolder folder_;
    std::unique_ptr<CKorApp> app_;
};

// Little-endian int32 at `offset` of the bytes.
int32_t Int32At(const std::string& bytes, size_t offset);
