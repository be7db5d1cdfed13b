// The export run against the model server's stand-in: the version check, the export folder and
// its log, names and stereotypes, classifiers and residences, the saved model, and how failures
// of the server are counted, logged and told.
#include "libs/plimgate/tests/plim_test_support.h"

#include "libs/plimgate/plim_export.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <regex>

namespace {

using toolserver::ElementId;

constexpr char kRule[] =
    "===============================================================================================";

TEST_F(PlimTest, Version_AcceptsTheSupportedServers_AndRefusesTheOthersBeforeAnyFolderIsMade) {
    struct Case {
        const char* version;
        const char* box;
    };
    const Case cases[] = {
        {"8.0.03.1", "Export completed successfully."},
        {"8.0.3.9", "Export completed successfully."},
        {"8.0.3", "Failed to initialize \"Plim ModelServer\".\n\nReason: Incompatible version of Plim."},
        {"8.1.0.0", "Failed to initialize \"Plim ModelServer\".\n\nReason: Incompatible version of Plim."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::filesystem::remove_all(ExportFolder());
        presenter_->clear();
        SetOptions([&](plimserver::Options& o) { o.version = c.version; });
        EXPECT_EQ(Export(), 0);
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(presenter_->boxes()[0].caption, "Plim Export");
        const bool accepted = std::string(c.box) == "Export completed successfully.";
        EXPECT_EQ(presenter_->boxes()[0].style & 0xF0, accepted ? 0x40u : 0x10u);
        EXPECT_EQ(std::filesystem::exists(ExportFolder()), accepted);
    }
}

TEST_F(PlimTest, ServerNotInstalled_SaysItCannotLoadIt) {
    UnregisterPlimServer();
    EXPECT_EQ(Export(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to load \"Plim ModelServer\"."});
    EXPECT_FALSE(std::filesystem::exists(ExportFolder()));
}

TEST_F(PlimTest, MissingArguments_DoNothing) {
    EXPECT_EQ(Plim_Export(0, nullptr, CString(target_.c_str()), &views_), 0);
    EXPECT_EQ(Plim_Export(0, model_, CString(""), &views_), 0);
    EXPECT_EQ(Plim_Export(0, model_, CString(target_.c_str()), nullptr), 0);
    EXPECT_EQ(started_, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(PlimTest, FolderAndLog_FollowTheRun) {
    Class(root_, "Order");
    // A clean run leaves the model file alone in its folder.
    Export();
    EXPECT_EQ(FolderEntries(ExportFolder()), std::vector<std::string>{"order.ext"});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Export completed successfully."});

    // The same again stops at the folder.
    presenter_->clear();
    Export();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to create folder: \"" + ExportFolder() + "/\""});
    EXPECT_EQ(FolderEntries(ExportFolder()), std::vector<std::string>{"order.ext"});

    // One error: the log has its line and the footer between two rules, the box counts it.
    std::filesystem::remove_all(ExportFolder());
    presenter_->clear();
    prepare_ = [](toolserver::ToolServer& s) { s.FailOn(52, "Name refused", "UMLClass"); };
    Export();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Export completed with 1 error(s)."});
    EXPECT_EQ(presenter_->boxes()[0].style & 0xF0, 0x30u);
    const std::string log = LogText();
    EXPECT_EQ(log.rfind("Error : Name refused - Export class 'Order' aborted.\n", 0), 0u) << log;
    EXPECT_NE(log.find(std::string("\n\n") + kRule + "\n\tExport to Plim using      : \t Plim ModelServer 8.0.03.1\n"),
              std::string::npos);
    // Start and finish in the long date-and-time form ("Tuesday, December 15, 2026 09:27:05").
    const std::regex longTime("\tExport to Plim started at : \t [A-Z][a-z]+day, [A-Z][a-z]+ [0-9]{2}, [0-9]{4} "
                              "[0-9]{2}:[0-9]{2}:[0-9]{2}\n");
    EXPECT_TRUE(std::regex_search(log, longTime)) << log;
    EXPECT_NE(log.find("\tExport to Plim finished at: \t "), std::string::npos);
    EXPECT_NE(log.find(std::string("\n\t1\terror(s) found.\n\t0\twarning(s) found.\n") + kRule + "\n"), std::string::npos);
    EXPECT_EQ(log.size() - log.rfind(kRule), sizeof kRule);

    // Without the "Default" profile the warning, counted during the set-up, reaches the log.
    std::filesystem::remove_all(ExportFolder());
    presenter_->clear();
    prepare_ = nullptr;
    SetOptions([](plimserver::Options& o) { o.defaultProfile = false; });
    Export();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Export completed successfully."});
    EXPECT_TRUE(LogHas("Warning : Some of Plim default profiles couldn't be loaded.\n")) << LogText();
    EXPECT_TRUE(LogHas("\t0\terror(s) found.\n\t1\twarning(s) found.\n"));
}

TEST_F(PlimTest, SetUp_TellsTheServersReasonOrItsOwn) {
    struct Case {
        const char* what;
        std::function<void(toolserver::ToolServer&)> prepare;
        std::function<void(plimserver::Options&)> options;
        const char* box;
    };
    const Case cases[] = {
        {"server error", [](toolserver::ToolServer& s) { s.FailOn(23, "No licence", "Application"); }, nullptr,
         "Failed to initialize \"Plim ModelServer\".\n\nReason: No licence"},
        {"server error without text", [](toolserver::ToolServer& s) { s.FailOn(23, "", "Application"); }, nullptr,
         "Failed to initialize \"Plim ModelServer\"."},
        {"another model", [](toolserver::ToolServer& s) { s.RefuseOn(3, "UMLModel"); }, nullptr,
         "Failed to initialize \"Plim ModelServer\".\n\nReason: Validation failure"},
        {"no appearance", nullptr, [](plimserver::Options& o) { o.appearanceProfile = false; },
         "Failed to initialize \"Plim ModelServer\".\n\nReason: Unable to load default Plim styles."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        prepare_ = c.prepare;
        plimserver::Options o;
        if (c.options) c.options(o);
        plimserver::SetOptions(o);
        Export();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_FALSE(std::filesystem::exists(ExportFolder()));
        // The server is shut down all the same.
        ASSERT_TRUE(server_);
        const auto& calls = server_->Calls();
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                                [](const toolserver::CallRecord& r) { return r.object == "Application" && r.dispid == 5; }));
    }
}

TEST_F(PlimTest, Names_LoseTheirColonsAndBlanks_AndKindNamesAreReservedWhole) {
    EXPECT_EQ(CPlimExport::MakeValidName("A::B:C"), "A_B_C");
    EXPECT_EQ(CPlimExport::MakeValidName("  Order:::Line  "), "Order__Line");
    EXPECT_TRUE(CPlimExport::IsReservedKindName(" usecase "));
    EXPECT_TRUE(CPlimExport::IsReservedKindName("Component"));
    EXPECT_TRUE(CPlimExport::IsReservedKindName("workspace"));
    EXPECT_FALSE(CPlimExport::IsReservedKindName("UseCases"));
    EXPECT_FALSE(CPlimExport::IsReservedKindName(""));

    // A package named A::B:C reaches the server as A_B_C; the saved model has it.
    Package(root_, "A::B:C");
    Export();
    const Saved saved = OpenSaved(SavedFile());
    EXPECT_NE(Named(saved, 114, "A_B_C"), 0);
    EXPECT_NE(Named(saved, 114, "Root"), 0);
    EXPECT_NE(Named(saved, 114, "Root Component"), 0);
}

// A run stopped after its set-up, for the stereotype requests.
class PlimStepsTest : public PlimTest {
protected:
    void Start() {
        run_ = std::make_unique<CPlimExport>(model_, CString(target_.c_str()), &views_, PlimStepsOnly{});
        ASSERT_EQ(run_->InitializeServer(), 0);
    }
    void TearDown() override {
        run_.reset();
        PlimTest::TearDown();
    }
    std::unique_ptr<CPlimExport> run_;
};

TEST_F(PlimStepsTest, Stereotypes_ReservedNamesAreFoundAgain_OthersAreMadeAnew) {
    Start();
    ToolObject first, second;
    ASSERT_EQ(run_->GetStereotype("class", "Class", true, first), 0);
    ASSERT_EQ(run_->GetStereotype("class", "Class", true, second), 0);
    EXPECT_TRUE(SameToolObject(first, second));
    EXPECT_EQ(GetToolText(first, 13), "_class");
    EXPECT_EQ(GetToolText(first, 11), "Class");
    // Another base class is another stereotype.
    ToolObject other;
    ASSERT_EQ(run_->GetStereotype("class", "Attribute", true, other), 0);
    EXPECT_FALSE(SameToolObject(first, other));

    ToolObject entity1, entity2;
    ASSERT_EQ(run_->GetStereotype("Entity", "Class", true, entity1), 0);
    ASSERT_EQ(run_->GetStereotype("Entity", "Class", true, entity2), 0);
    EXPECT_FALSE(SameToolObject(entity1, entity2));
    EXPECT_EQ(GetToolText(entity2, 13), "Entity");

    // A server failure inside is a plain 1.
    server_->FailOn(5, "Full", "Collection");
    ToolObject failed;
    EXPECT_EQ(run_->GetStereotype("Entity", "Class", true, failed), 1);
    EXPECT_TRUE(IsNone(failed));
}

TEST_F(PlimStepsTest, Stereotypes_WithoutTheDefaultProfile_FailWithOne) {
    SetOptions([](plimserver::Options& o) { o.defaultProfile = false; });
    Start();
    ToolObject result;
    EXPECT_EQ(run_->GetStereotype("Entity", "Class", true, result), 1);
    EXPECT_TRUE(IsNone(result));
    EXPECT_EQ(run_->Warnings(), 1);
}

TEST_F(PlimTest, StereotypesOfElements_AreAppliedOrWarned) {
    Class(root_, "Order", "Entity");
    Class(root_, "Line", "entity");
    Class(root_, "Plain", "   ");
    Export();
    Saved saved = OpenSaved(SavedFile());
    const ElementId order = Named(saved, 29, "Order");
    const ElementId line = Named(saved, 29, "Line");
    ASSERT_NE(order, 0);
    ASSERT_NE(line, 0);
    // The second is found in the element's stereotypes ignoring case, not made again.
    EXPECT_EQ(saved.reader->Object(order, "stereotype"), saved.reader->Object(line, "stereotype"));
    EXPECT_EQ(plimserver::ElementsOfKind(*saved.reader, saved.model, 143).size(), 1u);
    EXPECT_EQ(saved.reader->Object(Named(saved, 29, "Plain"), "stereotype"), 0);

    // Without a "Default" profile every stereotype is a warning and the class stays plain.
    std::filesystem::remove_all(ExportFolder());
    SetOptions([](plimserver::Options& o) { o.defaultProfile = false; });
    Export();
    EXPECT_TRUE(LogHas("Warning : Couldn't set stereotype of class \t'Order' \tto \t'Entity'.\n")) << LogText();
    EXPECT_TRUE(LogHas("\t0\terror(s) found.\n\t3\twarning(s) found.\n")) << LogText();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.");
}

TEST_F(PlimTest, Classifiers_TakeTheirKindAndFlags) {
    Class(root_, "Customer", "actor");
    CMClass* stored = Class(root_, "Clerk");
    CMClass* transient = Class(root_, "Basket");
    transient->setAbstract(true);
    CMClass* persistent = Class(root_, "Invoice");
    persistent->setPersistance(true);
    CString useCaseName("Order goods");
    root_->addUseCase(&useCaseName);
    // A stereotype " Actor" with its blank (as a model file may hold it) keeps the class a class.
    {
        CMemFile file;
        CArchive out(&file, CArchive::store);
        out << stored->getOID() << CString("Clerk") << CString(" Actor") << CString("");
        out.Close();
        file.SeekToBegin();
        CArchive in(&file, CArchive::load);
        stored->CMModelElement::Serialize(in);
    }
    ASSERT_EQ(stored->getStereoType(), " Actor");
    Export();
    Saved saved = OpenSaved(SavedFile());
    const ElementId actor = Named(saved, 7, "Customer");
    ASSERT_NE(actor, 0);
    EXPECT_EQ(saved.reader->Object(actor, "stereotype"), 0);
    const ElementId clerk = Named(saved, 29, "Clerk");
    ASSERT_NE(clerk, 0);
    // "Actor" names a kind of the server, so its stereotype is kept as "_Actor".
    const ElementId clerkStereotype = saved.reader->Object(clerk, "stereotype");
    EXPECT_EQ(saved.reader->Text(clerkStereotype, "name"), "_Actor");
    EXPECT_EQ(saved.reader->Text(clerkStereotype, "11"), "Class");
    EXPECT_EQ(saved.reader->Long(Named(saved, 29, "Basket"), "78"), 1);
    EXPECT_TRUE(saved.reader->Bool(Named(saved, 29, "Basket"), "74"));
    EXPECT_EQ(saved.reader->Long(Named(saved, 29, "Invoice"), "78"), 0);
    EXPECT_FALSE(saved.reader->Bool(Named(saved, 29, "Invoice"), "74"));
    const ElementId useCase = Named(saved, 175, "Order goods");
    ASSERT_NE(useCase, 0);
    EXPECT_TRUE(plimserver::ElementsOfKind(*saved.reader, saved.model, 16).empty());
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed successfully.");
}

TEST_F(PlimTest, Residences_OfAClassNotExported_AreAnErrorAndTheOthersKept) {
    CMClass* kept = Class(root_, "Order");
    CMCategory* refused = Package(root_, "Refused");
    CMClass* lost = Class(refused, "Lost");
    CString name("Billing");
    CMComElement* component = model_->getRootComCat()->addComElement(&name, 0);
    component->AddClass(lost);
    component->AddClass(kept);
    // The sub-package is refused, so its class is never made.
    prepare_ = [](toolserver::ToolServer& s) { s.FailOn(5, "No room", "Collection", 4); };
    Export();
    EXPECT_TRUE(LogHas("Error : No room - Export package 'Refused' aborted.\n")) << LogText();
    EXPECT_TRUE(LogHas("Error : Target not found. - Couldn't set class 'Lost' as resident in component 'Billing'.\n"))
        << LogText();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed with 2 error(s).");
    Saved saved = OpenSaved(SavedFile());
    const ElementId billing = Named(saved, 35, "Billing");
    ASSERT_NE(billing, 0);
    const auto& residences = saved.reader->List(billing, "62");
    ASSERT_EQ(residences.size(), 1u);
    EXPECT_EQ(saved.reader->Object(residences[0], "84"), Named(saved, 29, "Order"));
    EXPECT_EQ(saved.reader->Object(residences[0], "83"), billing);
}

TEST_F(PlimTest, Save_IsCheckedByItsResultAndItsFile) {
    struct Case {
        const char* what;
        std::function<void(toolserver::ToolServer&)> prepare;
        bool canSave;
        const char* line;
    };
    const Case cases[] = {
        {"cannot save", nullptr, false, "Error : Save failed.\n"},
        {"save answers FALSE", [](toolserver::ToolServer& s) { s.RefuseOn(11, "PlimModel"); }, true,
         "Error : Save failed.\n"},
        {"save raises", [](toolserver::ToolServer& s) { s.FailOn(11, "Disk full", "PlimModel"); }, true,
         "Error : Disk full\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(ExportFolder());
        presenter_->clear();
        prepare_ = c.prepare;
        SetOptions([&](plimserver::Options& o) { o.canSave = c.canSave; });
        Export();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to save the model."});
        EXPECT_EQ(presenter_->boxes()[0].style & 0xF0, 0x10u);
        EXPECT_FALSE(std::filesystem::exists(SavedFile()));
        EXPECT_EQ(LogText().rfind(c.line, 0), 0u) << LogText();
        EXPECT_TRUE(LogHas("\n\t1\terror(s) found.\n"));
    }
}

TEST_F(PlimTest, FailureOutsideEveryHandler_IsLogged_AndTheServerStillShutsDown) {
    Class(root_, "Order");
    // An error to write a footer for, a footer whose server name cannot be read, and a model that
    // refuses to close.
    prepare_ = [](toolserver::ToolServer& s) {
        s.FailOn(52, "Name refused", "UMLClass");
        s.FailOn(0, "Gone", "QvsServer");
        s.FailOn(12, "Busy", "PlimModel");
    };
    Export();
    EXPECT_TRUE(LogHas("\tExport to Plim using      : \t \n")) << LogText();
    EXPECT_TRUE(LogHas("\n\t1\terror(s) found.\n"));
    const auto& calls = server_->Calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const toolserver::CallRecord& r) { return r.object == "Application" && r.dispid == 5; }));
    EXPECT_EQ(FindWindowA(nullptr, "Exporting to Sorbeck Plim"), HWND{0});
}

TEST_F(PlimTest, Transaction_IsOpenedWithItsUndoInterval_AndCommittedBeforeTheSave) {
    Export();
    std::vector<std::string> order;
    for (const auto& call : server_->Calls()) {
        if (call.object == "Transaction" || (call.object == "PlimModel" && call.dispid == 11)) {
            order.push_back(call.object + " " + std::to_string(call.dispid));
        }
    }
    const std::vector<std::string> expected = {"Transaction 6", "Transaction 13", "Transaction 15", "Transaction 7",
                                               "PlimModel 11", "Transaction 10", "Transaction 4"};
    EXPECT_EQ(order, expected);
    const auto& calls = server_->Calls();
    auto interval = std::find_if(calls.begin(), calls.end(),
                                 [](const toolserver::CallRecord& r) { return r.object == "Transaction" && r.dispid == 6; });
    ASSERT_NE(interval, calls.end());
    EXPECT_EQ(interval->arguments, (std::vector<std::string>{"NewUndoInterval", "Main export processing", "1"}));
    // The model is named after the file.
    Saved saved = OpenSaved(SavedFile());
    EXPECT_EQ(saved.reader->Text(plimserver::RootOf(*saved.reader, saved.model), "name"), "order");
}

}  // namespace

namespace {

TEST(PlimExportLog, LinesBeforeThePath_AreHeldAndWrittenInOrder_AndNothingIsTruncated) {
    TempFolder folder;
    const std::string path = folder.file("run.log");
    CExportLog log;
    EXPECT_FALSE(log.WriteLine("Warning : first\n"));
    EXPECT_FALSE(log.Printf("Error : %s - %d\n", "second", 2));
    EXPECT_EQ(log.HeldLines(), 2u);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(log.SetPath(CString(("  " + path + " ").c_str())));
    EXPECT_EQ(std::string(log.Path()), path);
    EXPECT_EQ(log.HeldLines(), 0u);
    EXPECT_TRUE(log.WriteLine("third\n"));
    // A second log on the same file appends.
    CExportLog again;
    again.SetPath(CString(path.c_str()));
    EXPECT_TRUE(again.WriteLine("fourth"));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Warning : first\nError : second - 2\nthird\nfourth");
    // An empty path disables it again.
    EXPECT_FALSE(log.SetPath("   "));
    EXPECT_FALSE(log.Enabled());
    EXPECT_EQ(std::string(log.Path()), "");
    // A file that cannot be opened is a plain false.
    CExportLog nowhere;
    nowhere.SetPath(CString(folder.file("missing/folder/run.log").c_str()));
    EXPECT_FALSE(nowhere.WriteLine("lost\n"));
}

}  // namespace

namespace {

TEST_F(PlimTest, FailureOutsideTheGuardedCreation_EndsThePackagePhase_AndThePartlyFilledModelIsSaved) {
    Class(root_, "First", "Entity");
    Class(root_, "Second");
    CString name("Billing");
    model_->getRootComCat()->addComElement(&name, 0);
    prepare_ = [](toolserver::ToolServer& s) { s.FailOn(17, "No stereotypes", "UMLClass"); };
    Export();
    EXPECT_EQ(LogText().rfind("Error : No stereotypes\n", 0), 0u) << LogText();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Export completed with 1 error(s)."});
    Saved saved = OpenSaved(SavedFile());
    EXPECT_NE(Named(saved, 29, "First"), 0);
    EXPECT_EQ(Named(saved, 29, "Second"), 0);
    EXPECT_EQ(Named(saved, 35, "Billing"), 0);
}

}  // namespace

namespace {

TEST_F(PlimTest, ProgressWindow_ShowsTheRunUntilTheSave_AndClosesAfterIt) {
    Class(root_, "Order");
    std::vector<std::string> phases;
    prepare_ = [&](toolserver::ToolServer& s) {
        s.SetCallObserver([&](const toolserver::CallRecord& call) {
            const bool save = call.object == "PlimModel" && call.dispid == 11;
            const bool className = call.object == "UMLClass" && call.dispid == 52;
            if (!save && !className) return;
            const HWND window = FindWindowA(nullptr, "Exporting to Sorbeck Plim");
            char text[128] = "";
            if (window) GetDlgItemTextA(window, 100, text, sizeof text);
            phases.push_back(text);
        });
    };
    Export();
    EXPECT_EQ(phases, (std::vector<std::string>{"Exporting classes", "Saving Plim file ..."}));
    EXPECT_EQ(FindWindowA(nullptr, "Exporting to Sorbeck Plim"), HWND{0});
}

}  // namespace

namespace {

TEST_F(PlimTest, ComponentPackages_AreWalkedDepthFirst_WithTheirComponentsStereotyped) {
    CString subName("Services");
    CMComCat* sub = model_->getRootComCat()->addNewComCat(&subName);
    ASSERT_NE(sub, nullptr);
    CString componentName("Billing");
    CMComElement* billing = sub->addComElement(&componentName, 0);
    billing->setStereoType("Component");
    Export();
    Saved saved = OpenSaved(SavedFile());
    const ElementId services = Named(saved, 114, "Services");
    ASSERT_NE(services, 0);
    const ElementId component = Named(saved, 35, "Billing");
    ASSERT_NE(component, 0);
    // The component lies in its package; "Component" names a kind, so its stereotype is "_Component".
    const auto& owned = saved.reader->List(services, "80");
    EXPECT_NE(std::find(owned.begin(), owned.end(), component), owned.end());
    EXPECT_EQ(saved.reader->Text(saved.reader->Object(component, "stereotype"), "name"), "_Component");

    // Without the default profile the component's stereotype is a warning with its kind word.
    std::filesystem::remove_all(ExportFolder());
    SetOptions([](plimserver::Options& o) { o.defaultProfile = false; });
    Export();
    EXPECT_TRUE(LogHas("Warning : Couldn't set stereotype of component \t'Billing' \tto \t'Component'.\n")) << LogText();
}

}  // namespace
