// File names in an organisation's records that are not plain file names of its folder, as a damaged
// or hostile file would bring them: opening the organisation for writing, Save As, and opening,
// saving, renaming and deleting a process each refuse them with one message, and no file outside
// the organisation's folder is read or written.
#include "app/documents/organisation_files.h"
#include "app/documents/process_file_ops.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr size_t kFileNameField = 128;  // table 45, byte 4
constexpr size_t kAttachedNameField = 256;  // table 44, byte 4
constexpr size_t kFormsAndFilling = 6;     // the forms of CraftedNamesTo and a name filling the field

// Folders side by side: "org" holds the organisation, "d" a file of the user's own.
class CraftedNamesTest : public OrganisationFixture {
protected:
    struct World {
        TempFolder root;
        World() {
            std::filesystem::create_directory(root.file("org"));
            std::filesystem::create_directory(root.file("d"));
            root.write("d/victim.txt", "the user's own file");
        }
        std::string org() const { return root.file("org") + "/"; }
        std::string outside() const { return root.file("d"); }
    };

    // One case of the forms below: its world, its name and the small organisation made in it.
    struct Case {
        World world;
        CraftedName crafted;
        SmallOrganisation small;
    };
    // Runs `check` once for each form, each in a world of its own with the small organisation made.
    template <typename Check>
    void forEachCase(Check check) {
        for (size_t i = 0; i < kFormsAndFilling; ++i) {
            Case one;
            one.crafted = namesOfVictim(one.world, kFileNameField)[i];
            one.small = createSmallOrganisation(one.world.org());
            SCOPED_TRACE(one.crafted.label);
            check(one);
        }
    }
    // Each form of a name that reaches d/victim.txt from the organisation's folder, and a name that
    // fills the whole field of `width` bytes without an end.
    static std::vector<CraftedName> namesOfVictim(const World& world, size_t width) {
        std::vector<CraftedName> names = CraftedNamesTo(world.outside(), "victim.txt");
        names.push_back({"filling the field", std::string(width, 'a')});
        return names;
    }
    static void storeFileName(int32_t id, const std::string& name) { ASSERT_TRUE(StoreRawProcessFileName(id, name)); }
    // The name as the messages show it: a control character as '?', no more than 80 characters.
    static std::string shown(std::string name) {
        std::replace(name.begin(), name.end(), '\0', '?');
        return name.size() > 80 ? name.substr(0, 80) + "..." : name;
    }
    // The one box shown, when it begins with `heading` and ends with the line of the name.
    void expectOneBox(const std::string& heading, const std::string& line) {
        ASSERT_EQ(boxTexts().size(), 1u);
        EXPECT_EQ(boxTexts()[0], heading + "\n" + line);
    }
};

// The record of "Order Handling" names d/victim.txt, and the backup that an interrupted save leaves
// (the prefix and the name from its sixth character) holds this very process: the open takes the
// record off the list with one message and puts nothing back over the user's file.
TEST_F(CraftedNamesTest, OpenForWriting_ARecordNamingAnOutsideFileIsTakenOffTheListWithOneMessage) {
    forEachCase([&](const Case& one) {
        const World& world = one.world;
        const CraftedName& c = one.crafted;
        const SmallOrganisation& small = one.small;
        const SmallProcess& first = small.processes[0];
        const SmallProcess& second = small.processes[1];
        storeFileName(first.id, c.name);
        ASSERT_EQ(SaveProcessList(), 0);
        const std::string tail = c.name.size() > 5 ? c.name.substr(5) : std::string();
        const bool backedUp = !tail.empty() && tail.find_first_of("/\\") == std::string::npos;
        if (backedUp) WriteBytes(world.org() + "PTEMP" + tail, FileBytes(world.org() + first.fileName));
        ASSERT_EQ(CloseOrganization(), 0);
        const auto outside = FolderContents(world.outside());
        presenter_->clear();

        ASSERT_EQ(OpenOrganization(world.org(), small.fileName, true), 0);
        EXPECT_EQ(FolderContents(world.outside()), outside);
        if (backedUp) {
            EXPECT_TRUE(Exists(world.org() + "PTEMP" + tail));
        }
        expectOneBox("These processes name files that are not plain file names in the organization's folder; they were "
                     "taken off the organization's list:",
                     "the process \"Order Handling\": \"" + shown(c.name) + "\"");
        std::string file;
        EXPECT_EQ(GetProcessFileName(file, first.id), 1);
        EXPECT_EQ(GetProcessFileName(file, second.id), 0);
        EXPECT_EQ(file, second.fileName);
        ASSERT_EQ(CloseOrganization(), 0);
    });
}

// Save As copies the linked files and the process files by the names the records hold: a linked
// file or a process file named outside the folder stops it with one message, before anything is
// read or written, and the new folder goes again.
TEST_F(CraftedNamesTest, SaveAs_ALinkedOrProcessFileNamedOutsideIsRefusedWithOneMessage) {
    for (const bool linked : {true, false}) {
        for (size_t i = 0; i < kFormsAndFilling; ++i) {
            World world;
            // "beside the old folder" and "beside the new folder" for the relative forms.
            world.root.write("d/sa_victim.txt", "beside the old folder");
            std::filesystem::create_directories(world.root.file("deep/d"));
            world.root.write("deep/d/sa_victim.txt", "beside the new folder");
            std::vector<CraftedName> names = CraftedNamesTo(world.outside(), "sa_victim.txt");
            names.push_back({"filling the field", std::string(linked ? kAttachedNameField : kFileNameField, 'a')});
            const CraftedName& c = names[i];
            SCOPED_TRACE(std::string(linked ? "linked file " : "process file ") + c.label);
            SmallOrganisation small = createSmallOrganisation(world.org());
            if (linked) {
                std::vector<uint8_t> attachment(369, 0);
                bytes::store_i32(attachment.data(), 0, 1);
                std::memcpy(attachment.data() + 4, c.name.data(), std::min(c.name.size(), kAttachedNameField));
                attachment[260] = 12;
                ASSERT_EQ(addOrgRecord(44, attachment), 0);
            } else {
                storeFileName(small.processes[0].id, c.name);
            }
            const auto before = FolderContents(world.root.path());
            const std::string newFolder = world.root.file("deep/new") + "/";
            std::filesystem::create_directory(newFolder);
            presenter_->clear();

            EXPECT_EQ(SaveOrganizationAs(newFolder, "COPY.ORG"), 1);
            EXPECT_EQ(FolderContents(world.root.path()), before);
            expectOneBox("The organization was not saved under the new name; a file name it holds is not a plain file "
                         "name in its folder:",
                         (linked ? "the attached file: \"" : "the process \"Order Handling\": \"") + shown(c.name) + "\"");
            EXPECT_EQ(Organisation().folder, world.org());
            ASSERT_EQ(CloseOrganization(), 0);
        }
    }
}

// A linked file with a plain name goes along with a Save As.
TEST_F(CraftedNamesTest, SaveAs_APlainLinkedFileIsCopied) {
    World world;
    createSmallOrganisation(world.org());
    world.root.write("org/plan.doc", "PLAN");
    std::vector<uint8_t> attachment(369, 0);
    bytes::store_i32(attachment.data(), 0, 1);
    bytes::store_text(attachment.data(), 4, kAttachedNameField, "plan.doc");
    attachment[260] = 12;
    ASSERT_EQ(addOrgRecord(44, attachment), 0);
    const std::string newFolder = world.root.file("new") + "/";
    std::filesystem::create_directory(newFolder);
    ASSERT_EQ(SaveOrganizationAs(newFolder, "COPY.ORG"), 0);
    EXPECT_EQ(FileBytes(newFolder + "plan.doc"), "PLAN");
    ASSERT_EQ(CloseOrganization(), 0);
}

// A process whose record names an outside file is neither opened nor saved there, and no save
// under another file name reaches one.
TEST_F(CraftedNamesTest, OpenAndSaveProcess_AStoredNameOutsideIsRefusedWithOneMessage) {
    forEachCase([&](const Case& one) {
        const World& world = one.world;
        const CraftedName& c = one.crafted;
        const SmallProcess& first = one.small.processes[0];
        const std::string line = "the process \"Order Handling\": \"" + shown(c.name) + "\"";
        const auto before = FolderContents(world.outside());

        storeFileName(first.id, c.name);
        presenter_->clear();
        EXPECT_EQ(OpenProcess(first.id, nullptr, true, true), 30);
        expectOneBox("The process was not opened; its file name is not a plain file name in the organization's folder:",
                     line);
        storeFileName(first.id, first.fileName);

        ASSERT_EQ(OpenProcess(first.id, nullptr, true, false), 0);
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(first.id, record.data()), 0);
        std::memset(record.data() + 4, 0, kFileNameField);
        std::memcpy(record.data() + 4, c.name.data(), std::min(c.name.size(), kFileNameField));
        ASSERT_EQ(WriteOpenProcessRecord(first.id, record.data()), 0);
        presenter_->clear();
        EXPECT_EQ(SaveProcess(first.id, true), 2);
        expectOneBox("The process was not saved; its file name is not a plain file name in the organization's folder:",
                     line);

        presenter_->clear();
        EXPECT_EQ(SaveProcessAsFile(c.name, "Copy"), 2);
        expectOneBox("The process was not saved; its file name is not a plain file name in the organization's folder:",
                     "the new file name: \"" + shown(c.name) + "\"");
        EXPECT_EQ(FolderContents(world.outside()), before);
        ASSERT_EQ(CloseProcess(first.id), 0);
        ASSERT_EQ(CloseOrganization(), 0);
    });
}

// A rename to a name outside the folder, too long for the record or cut by a NUL is refused; a
// record or a caller that names an outside file deletes nothing.
TEST_F(CraftedNamesTest, RenameAndDelete_ANameOutsideIsRefusedWithOneMessage) {
    World world;
    SmallOrganisation small = createSmallOrganisation(world.org());
    const SmallProcess& first = small.processes[0];
    const SmallProcess& second = small.processes[1];
    // The user's file holds a process of the same id, as a crafted file would make it.
    WriteBytes(world.outside() + "/victim.txt", FileBytes(world.org() + second.fileName));
    const auto before = FolderContents(world.root.path());

    std::vector<CraftedName> newNames = namesOfVictim(world, kFileNameField);
    newNames.push_back({"300 bytes", std::string(300, 'b')});
    newNames.push_back({"NUL", std::string("ab\0../d/victim.txt", 18)});
    for (const CraftedName& c : newNames) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        EXPECT_EQ(RenameProcessFile(first.fileName, c.name), 1);
        expectOneBox("The process file was not renamed; the name is not a plain file name in the organization's folder:",
                     "the new file name: \"" + shown(c.name) + "\"");
        EXPECT_EQ(FolderContents(world.root.path()), before);
    }
    for (const CraftedName& c : namesOfVictim(world, kFileNameField)) {
        SCOPED_TRACE(c.label);
        storeFileName(second.id, c.name);
        const std::string line = "the process \"Invoice Run\": \"" + shown(c.name) + "\"";
        presenter_->clear();
        EXPECT_EQ(DeleteProcessFileById(second.id), 1);
        expectOneBox("The process was not deleted; its file name is not a plain file name in the organization's folder:",
                     line);
        presenter_->clear();
        EXPECT_EQ(DeleteProcessFile(c.name), 1);
        expectOneBox("The process was not deleted; its file name is not a plain file name in the organization's folder:",
                     line);
        EXPECT_EQ(FolderContents(world.root.path()), before);
    }
    storeFileName(second.id, second.fileName);
    ASSERT_EQ(CloseOrganization(), 0);
}

}  // namespace
