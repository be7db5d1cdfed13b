// An organisation written by the record-file layer for an import, from the system data file the build
// generates: the main program opens it, with the settings, calendars and classifications a new
// organisation starts with.
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_run.h"
#include "libs/processxml/tests/import_fixture.h"

#include "libs/tests/host_window_fixture.h"

#include "app/documents/organisation_files.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/window.h"

#include <filesystem>

namespace {

class WrittenOrganisationTest : public HostWindowFixture {};

TEST_F(WrittenOrganisationTest, OrganisationFileOfTheLayer_OpensInTheMainProgram) {
    SetXmlHost(host_);
    XMLOrg root;
    root.CreateLists();
    root.CreateTableFile(1252);
    ASSERT_NE(root.GetTableFile(), nullptr);
    ASSERT_EQ(root.GetTableFile()->loaded(), 1);
    std::filesystem::create_directory(orgFile("Imported"));
    root.GetTableFile()->SetOrganizationPath(orgFile("Imported/Imported.org"));
    ASSERT_EQ(root.WriteOrganisation(host_), 0);
    EXPECT_TRUE(presenter_->boxes().empty());

    // The classifications carry the main program's names.
    const std::string file = orgFolder_.read("Imported/Imported.org");
    const int32_t tables = bytes::load_i32(file.data(), 8);
    std::vector<std::string> names;
    for (int32_t i = 0; i < tables; ++i) {
        const char* e = file.data() + 36 + 20 * i;
        if (bytes::load_i32(e, 0) != 6) continue;
        for (int32_t r = 0; r < bytes::load_i32(e, 8); ++r)
            names.push_back(bytes::load_text(file.data() + bytes::load_i32(e, 16) + 69 * r, 5, 36));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Real Value Added", "Business Value Added", "No Value Added", "Quality Control",
                                               "Not Quality Control", "Potential Workflow", "Not Workflow", "Current Workflow"}));

    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(orgFile("Imported/"), "Imported.org", true), 0);
    uint8_t settings[416] = {};
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    EXPECT_EQ(bytes::load_i32(settings, 184), 1252);
    EXPECT_EQ(bytes::load_i32(settings, 3), 1);
    EXPECT_EQ(settings[410], 2);
}

TEST_F(WrittenOrganisationTest, NoSystemDataFile_NotLoaded_WritesNothing) {
    SetXmlHost(host_);
    XMLOrg root;
    root.CreateLists();
    auto missing = std::make_unique<CTableFile>(1252, TableFileOptions{orgFile("none.dat"), nullptr, host_});
    missing->SetOrganizationPath(orgFile("X.org"));
    root.SetTableFile(std::move(missing));
    EXPECT_EQ(root.WriteOrganisation(host_), 1);
    EXPECT_FALSE(std::filesystem::exists(orgFile("X.org")));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "could not open syfiles.dat");
    EXPECT_EQ(presenter_->boxes()[0].owner, host_);
}

// With every name of its kind taken, a process has no file to go to: the import stops with the one
// message that says so, and leaves no organisation whose process record names no file.
TEST_F(WrittenOrganisationTest, EveryProcessFileNameTaken_TheImportStopsAndWritesNothing) {
    SetXmlHost(host_);
    presenter_->onDialog("#102", [](HWND d) { SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0); });
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    ASSERT_TRUE(document.loadXML(ProcessXmlText("", "", ProcessWithConnectors("Order", {{"Receive", "Task", "Ship", "Task"}})).c_str()));
    XMLOrg root;
    const std::string base = orgFile("Full");
    for (const char* prefix : {"SPDWF", "BPDWF", "DECWF", "DESWF", "MIRWF", "PPDWF"})
        root.ProcessFileNames().byStart[base + "\\" + prefix].firstUntried = 11881376;
    EXPECT_EQ(root.Import(document, base + ".org"), 1);
    EXPECT_FALSE(std::filesystem::exists(base));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text.rfind("No new process file can be made in ", 0), 0u) << presenter_->boxes()[0].text;
}

}  // namespace
