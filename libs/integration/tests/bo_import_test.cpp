// The import of business objects: structures exported from one organisation read back into a
// second one through the import dialog, existing structures kept unless switched to Overwrite, and
// the records the writer makes (types, unique names, flag notes).
#include "libs/integration/bo_export.h"
#include "libs/integration/bo_import.h"
#include "libs/integration/integration.h"
#include "libs/integration/jy_tools_exchange.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/schema_names.h"

#include "fake_repository_host.h"
#include "standin_fixture.h"
#include "structure_fixture.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fixture;

std::string TextOf(const std::vector<uint8_t>& record, size_t offset) {
    return std::string(reinterpret_cast<const char*>(record.data()) + offset);
}

const std::vector<uint8_t>* FindBySmName(const std::string& name) {
    for (const auto& record : Repository().tables[58])
        if (TextOf(record, 166) == name) return &record;
    return nullptr;
}

std::vector<const std::vector<uint8_t>*> MembersOf(int32_t structure) {
    std::vector<const std::vector<uint8_t>*> out;
    for (const auto& record : Repository().tables[59])
        if (bytes::load_i32(record.data(), 4) == structure) out.push_back(&record);
    return out;
}

class BoImportTest : public StandInDialogTest {
protected:
    // Exports Line and Order of the fixture organisation into the stand-in's project.
    void exportFixture() {
        PutStructureFixture();
        CJyToolsExchange exchange;
        CJyComponentList* projects = nullptr;
        ASSERT_EQ(exchange.GetProjects(&projects), 0);
        ExportStructToJy(kLine, 2, projects->At<CJyProject>(0), host_);
        ExportStructToJy(kOrder, 2, projects->At<CJyProject>(0), host_);
        DeleteComponentList(projects);
        ASSERT_TRUE(presenter_->boxes().empty());
    }
    static void Click(HWND dialog, int row, int column, UINT code = NM_CLICK) {
        HWND list = GetDlgItem(dialog, 1002);
        int x = 2;
        for (int i = 0; i < column; ++i) x += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = list;
        click.hdr.idFrom = 1002;
        click.hdr.code = code;
        click.iItem = row;
        click.ptAction = {x, 2};
        SendMessageA(dialog, WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&click));
    }
    static int RowImage(HWND dialog, int row, int column) {
        LVITEMA item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = column;
        SendDlgItemMessageA(dialog, 1002, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    }
    static std::string RowText(HWND dialog, int row, int column) {
        char text[128] = "";
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendDlgItemMessageA(dialog, 1002, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
};

TEST_F(BoImportTest, ExportedStructuresImportIntoASecondOrganisation_ExistingOnesKeptUnlessOverwritten) {
    exportFixture();
    // The second organisation already has LineBO, with a member of its own.
    Repository().tables.clear();
    PutDataField(50, "OldLine", 4, "LineBO");
    PutDataField(51, "Old", 0, "Old");
    PutMember(300, 50, 51, 1, "Old");
    const std::vector<uint8_t> oldLine = Repository().tables[58][0];

    presenter_->onDialog("#1001", [&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1003)));
        SendDlgItemMessageA(dialog, 1000, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), 0);
        // The rows by dependency: OrderBO, with LineBO (kept) folded below it.
        ASSERT_EQ(SendDlgItemMessageA(dialog, 1002, LVM_GETITEMCOUNT, 0, 0), 1);
        EXPECT_NE(RowText(dialog, 0, 0).find("OrderBO"), std::string::npos);
        EXPECT_EQ(RowImage(dialog, 0, 1), 4);  // new
        Click(dialog, 0, 1);  // a new business object cannot be kept
        EXPECT_EQ(RowImage(dialog, 0, 1), 4);
        Click(dialog, 0, 0);  // OrderBO chosen, with the LineBO below it
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1003)));
        SendMessageA(dialog, WM_COMMAND, 1003, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CallImportBOs(0, owner_, host_), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u) << presenter_->boxes()[0].text;
    EXPECT_EQ(presenter_->boxes()[0].text, "Business Objects Imported");

    // LineBO stayed as it was, with its own member.
    EXPECT_EQ(Repository().tables[58][0], oldLine);
    ASSERT_EQ(MembersOf(50).size(), 1u);
    // OrderBO is a new structure with the members A and Line.
    const std::vector<uint8_t>* order = FindBySmName("OrderBO");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ((*order)[40], 4);
    EXPECT_EQ((*order)[121], 0);
    const auto members = MembersOf(bytes::load_i32(order->data(), 0));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(TextOf(*members[0], 61), "A");
    EXPECT_EQ(bytes::load_i32(members[0]->data(), 12), 1);
    EXPECT_EQ(TextOf(*members[1], 61), "Line");
    EXPECT_EQ(Repository().writtenBack, (std::vector<int32_t>{59, 58, 117}));
    EXPECT_EQ(Repository().hostValues[2], 1);
}

// xmllint's verdict on the instance against the schema; its messages when it refuses.
std::string Validate(const std::string& schema, const std::string& instance, const std::string& folder) {
    const std::string out = folder + "/xmllint.out";
    const std::string command = "xmllint --noout --schema '" + schema + "' '" + instance + "' > '" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return status == 0 ? std::string() : "xmllint " + std::to_string(status) + ": " + said;
}

// Order holds Line as an array of three; Line holds a date of no length. Exported (into a schema
// folder named in the Windows form), imported into a second organisation (Order read before Line)
// and exported again: Order's member is the imported Line, still an array; the server keeps
// OrderBO depending on LineBO, with the files' own paths; every schema written again compiles and
// takes an instance with two lines and their dates.
TEST_F(BoImportTest, NestedArrayAndDate_RoundTrip_KeepsTheNestingAndEverySchemaValidatesAnInstance) {
    PutStructureFixture();
    PutDataField(22, "Due", 9, "Due");
    PutMember(104, kLine, 22, 2, "Due");
    for (auto& member : Repository().tables[59])
        if (bytes::load_i32(member.data(), 0) == 101) bytes::store_i32(member.data(), 57, 3);
    std::string windowsFolder = xsd_;
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    WritePrivateProfileStringA("System Manager", "SchemaFolder", windowsFolder.c_str(), "norrow.ini");
    auto exportBoth = [this](int32_t line, int32_t order) {
        CJyToolsExchange exchange;
        CJyComponentList* projects = nullptr;
        ASSERT_EQ(exchange.GetProjects(&projects), 0);
        ExportStructToJy(line, 2, projects->At<CJyProject>(0), host_);
        ExportStructToJy(order, 2, projects->At<CJyProject>(0), host_);
        DeleteComponentList(projects);
    };
    exportBoth(kLine, kOrder);
    ASSERT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;

    // The server's project: OrderBO depends on LineBO; both paths are the files'.
    {
        CJyToolsExchange exchange;
        CJyComponentList* projects = nullptr;
        ASSERT_EQ(exchange.GetProjects(&projects), 0);
        CJyProject* project = projects->At<CJyProject>(0);
        CJyBusinessObject* order = project->FindBusinessObject("OrderBO");
        CJyBusinessObject* line = project->FindBusinessObject("LineBO");
        ASSERT_NE(order, nullptr);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(order->Dependencies.GetCount(), 1);
        EXPECT_EQ(order->Dependencies.GetAt(0)->Name, "LineBO");
        EXPECT_EQ(line->Dependencies.GetCount(), 0);
        for (const CJyBusinessObject* object : {order, line}) {
            EXPECT_EQ(object->Path.find('\\'), std::string::npos) << object->Path;
            EXPECT_TRUE(std::filesystem::exists(object->Path)) << object->Path;
        }
        DeleteComponentList(projects);
    }

    Repository().tables.clear();
    presenter_->onDialog("#1001", [&](HWND dialog) {
        SendDlgItemMessageA(dialog, 1000, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), 0);
        const int rows = static_cast<int>(SendDlgItemMessageA(dialog, 1002, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row)
            if (RowText(dialog, row, 0).find("OrderBO") != std::string::npos) Click(dialog, row, 0);
        SendMessageA(dialog, WM_COMMAND, 1003, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CallImportBOs(0, owner_, host_), 0);
    const std::vector<uint8_t>* order = FindBySmName("OrderBO");
    const std::vector<uint8_t>* line = FindBySmName("LineBO");
    ASSERT_NE(order, nullptr);
    ASSERT_NE(line, nullptr);
    const int32_t orderKey = bytes::load_i32(order->data(), 0);
    const int32_t lineKey = bytes::load_i32(line->data(), 0);
    std::vector<std::string> lineMembers;
    for (const auto* member : MembersOf(lineKey)) lineMembers.push_back(TextOf(*member, 61));
    EXPECT_EQ(lineMembers, (std::vector<std::string>{"Qty", "Due"}));
    const auto orderMembers = MembersOf(orderKey);
    ASSERT_EQ(orderMembers.size(), 2u);
    EXPECT_EQ(TextOf(*orderMembers[1], 61), "Line");
    EXPECT_EQ(bytes::load_i32(orderMembers[1]->data(), 8), lineKey) << "Order's Line is not the imported LineBO";
    EXPECT_EQ(bytes::load_i32(orderMembers[1]->data(), 57), 3);
    size_t structures = 0;
    for (const auto& record : Repository().tables[58]) structures += record[40] == 4 ? 1 : 0;
    EXPECT_EQ(structures, 2u);

    std::filesystem::remove_all(xsd_);
    presenter_->clear();
    exportBoth(lineKey, orderKey);
    ASSERT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;
    const std::string instance = work_.path() + "/order.xml";
    std::ofstream(instance) << "<?xml version=\"1.0\"?>\n"
                               "<o:OrderBO xmlns:o=\"" << BoNamespaceUri("OrderBO") << "\" xmlns:l=\"" << BoNamespaceUri("LineBO")
                            << "\" verb=\"Create\">"
                               "<o:A>First order</o:A><o:Line size=\"2\">"
                               "<l:LineBO verb=\"Create\"><l:Qty>4</l:Qty><l:Due>2024-01-31</l:Due></l:LineBO>"
                               "<l:LineBO verb=\"Create\"><l:Qty>5</l:Qty><l:Due>2024-02-01</l:Due></l:LineBO>"
                               "</o:Line></o:OrderBO>\n";
    EXPECT_EQ(Validate(xsd_ + "/OrderBO.xsd", instance, work_.path()), "");
    const std::string lineInstance = work_.path() + "/line.xml";
    std::ofstream(lineInstance) << "<?xml version=\"1.0\"?>\n<l:LineBO xmlns:l=\"" << BoNamespaceUri("LineBO")
                                << "\" verb=\"Create\"><l:Qty>4</l:Qty><l:Due>2024-01-31</l:Due></l:LineBO>\n";
    EXPECT_EQ(Validate(xsd_ + "/LineBO.xsd", lineInstance, work_.path()), "");
}

TEST_F(BoImportTest, OverwriteReplacesTheMembersOfTheExistingStructureAndKeepsItsKeyAndName) {
    exportFixture();
    Repository().tables.clear();
    PutDataField(50, "OldLine", 4, "LineBO");
    PutDataField(51, "Old", 0, "Old");
    PutMember(300, 50, 51, 1, "Old");
    presenter_->onDialog("#1001", [&](HWND dialog) {
        SendDlgItemMessageA(dialog, 1000, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), 0);
        Click(dialog, 0, 0, NM_DBLCLK);  // OrderBO unfolded: LineBO below it
        ASSERT_NE(RowText(dialog, 1, 0).find("LineBO"), std::string::npos);
        EXPECT_EQ(RowImage(dialog, 1, 1), 2);  // kept
        Click(dialog, 1, 1);  // LineBO: Overwrite
        EXPECT_EQ(RowImage(dialog, 1, 1), 3);
        Click(dialog, 1, 0);
        SendMessageA(dialog, WM_COMMAND, 1003, 0);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);  // the system menu writes nothing back
    });
    CallImportBOs(0, owner_, host_);
    const std::vector<uint8_t>* line = FindBySmName("LineBO");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(bytes::load_i32(line->data(), 0), 50);
    EXPECT_EQ(TextOf(*line, 4), "OldLine");
    const auto members = MembersOf(50);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(TextOf(*members[0], 61), "Qty");
    EXPECT_TRUE(Repository().writtenBack.empty());
}

TEST_F(BoImportTest, Writer_DateTypesUniqueNamesAndFlagNotes) {
    const struct {
        int32_t code;
        uint8_t type;
    } types[] = {{0, 3}, {1, 1}, {2, 2}, {3, 2}, {4, 0}, {5, 9}, {6, 0}, {7, 4}, {8, 9}, {9, 9}, {42, 0}};
    for (const auto& each : types) EXPECT_EQ(MapSchemaTypeToDataFieldType(each.code), each.type) << each.code;

    PutDataField(60, "When", 1, "When");  // an Int data field already named "When"
    CBoStructure stamp;
    stamp.BoName = "StampBO";
    stamp.MessageName = stamp.StructureName = "Stamp";
    stamp.OverwriteState = 2;
    for (int32_t code : {8, 9}) {
        auto field = std::make_unique<CBoField>();
        field->Order = code - 7;
        field->Name = field->MessageName = field->FieldName = code == 8 ? "When" : "At";
        field->SchemaTypeCode = code;
        field->Required = 1;
        field->ArrayFlag = 0;
        field->AppSpecificInfo = "x";
        stamp.Fields.push_back(std::move(field));
    }
    ASSERT_TRUE(WriteStructure(stamp));
    const std::vector<uint8_t>* when = nullptr;
    for (const auto& record : Repository().tables[58])
        if (TextOf(record, 166) == "When") when = &record;
    ASSERT_NE(when, nullptr);
    EXPECT_EQ((*when)[40], 9);                 // a Date data field
    // The Int "When" keeps its name; the new field's name is stored as the data fields dialog stores
    // names, blank-padded to 35 characters, so that its own search by name finds it.
    EXPECT_EQ(TextOf(*when, 4), "When1" + std::string(30, ' '));
    EXPECT_EQ(FindBySmName("At")->at(40), 9);
    EXPECT_EQ(FlagsNote(*stamp.Fields[0]), "<Note0>true</Note0><Note1>false</Note1><Note2>false</Note2>"
                                           "<Note3>One</Note3><Note4>x</Note4>");
    // A structure kept (state 0) is not written at all.
    const size_t records = Repository().tables[58].size();
    stamp.OverwriteState = 0;
    EXPECT_FALSE(WriteStructure(stamp));
    EXPECT_EQ(Repository().tables[58].size(), records);
}

TEST_F(BoImportTest, SchemaPathsOutsideTheSchemaFolderAreNotRead) {
    putProjects("<?xml version=\"1.0\"?>\n<Projects><Project Name=\"P\"><Components>"
                "<Component Type=\"BusinessObject\" Name=\"Evil\"><Path>" + xsd_ + "/../evil.xsd</Path></Component>"
                "</Components><Path>P</Path></Project></Projects>");
    std::ofstream(work_.path() + "/evil.xsd") << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                                                 "<xsd:element name=\"Evil\"/></xsd:schema>";
    presenter_->onDialog("#1001", [&](HWND dialog) {
        SendDlgItemMessageA(dialog, 1000, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), 0);
        Click(dialog, 0, 0);
        SendMessageA(dialog, WM_COMMAND, 1003, 0);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CallImportBOs(0, owner_, host_);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Import xsd failed");
    EXPECT_EQ(FindBySmName("Evil"), nullptr);
}

}  // namespace
