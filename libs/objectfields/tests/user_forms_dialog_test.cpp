// The user forms dialog (code 40 without an id) in a temporary organisation folder: the form files
// it makes, names, Duplicate, Delete and the Normal/Template lists; and the path and file-name
// routines it shares with the UML model links.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "libs/objectfields/library_files.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kFormName = 450, kFormFile = 451, kFormNext = 402, kFormOk = 407, kFormDelete = 404,
              kFormCancel = 2, kFormTemplate = 5588, kFormNormal = 5599, kFormDuplicate = 9877;

TEST(LibraryFilesTest, FileNameCodes_AndWindowsPathParts) {
    const struct {
        int32_t n;
        const char* code;
    } codes[] = {{0, "aaaaaa"}, {1, "aaaaab"}, {25, "aaaaaz"}, {26, "aaaaba"}, {26 * 26, "aaabaa"},
                 {26 * 26 * 26, "abaaaa"}, {26 * 26 * 26 * 26, "baaaaa"}, {26 * 26 * 26 * 26 * 26 - 1, "zzazzz"}};
    for (const auto& c : codes) EXPECT_EQ(GetFileNameCode(c.n), c.code) << c.n;

    const struct {
        const char* path;
        const char *drive, *folder, *name, *extension;
        bool rooted;
    } paths[] = {
        {"models\\sales.xml", "", "models\\", "sales", ".xml", false},
        {"C:\\forms\\order.rur", "C:", "\\forms\\", "order", ".rur", true},
        {"/tmp/org\\JQaaaaaa.rur", "", "/tmp/org\\", "JQaaaaaa", ".rur", true},
        {"name", "", "", "name", "", false},
        {"a.b\\c", "", "a.b\\", "c", "", false},
        {"..\\x.rur", "", "..\\", "x", ".rur", false},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        const WindowsPathParts parts = SplitWindowsPath(p.path);
        EXPECT_EQ(parts.drive, p.drive);
        EXPECT_EQ(parts.folder, p.folder);
        EXPECT_EQ(parts.name, p.name);
        EXPECT_EQ(parts.extension, p.extension);
        EXPECT_EQ(IsRootedWindowsPath(parts), p.rooted);
        EXPECT_EQ(JoinWindowsPath(parts), p.path);
    }
}

class UserFormsDialogTest : public FieldsFixture {
protected:
    void runForms(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("USERFORM", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kFormCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(40, 0);
    }
    void newForm(HWND d, const std::string& name, const std::string& file = "", int button = kFormNext) {
        TypeInto(d, kFormName, name);
        TypeInto(d, kFormFile, file);
        ClickItem(d, button);
    }
    // The stored user forms (kind 12), in key order.
    std::vector<std::vector<uint8_t>> forms() {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(44, 0);
        std::vector<std::vector<uint8_t>> rows, out;
        CopyRecordsInIndexOrder(44, 0, rows);
        host.RequestReleaseRepoTable(code, 44, 0);
        for (auto& r : rows)
            if (r.size() > 262 && r[260] == 12) out.push_back(r);
        return out;
    }
    static std::string formName(const std::vector<uint8_t>& r) { return bytes::load_trimmed(r.data(), 262, 21); }
    static std::string formFile(const std::vector<uint8_t>& r) { return bytes::load_text(r.data(), 4, 256); }
    // A stored form: key, name, file, template flag.
    void addForm(int32_t key, const std::string& name, const std::string& file, uint8_t isTemplate = 0) {
        std::vector<uint8_t> r(369);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_text(r.data(), 4, 256, file);
        r[260] = 12;
        r[261] = isTemplate;
        bytes::store_padded(r.data(), 262, 21, name);
        ASSERT_EQ(addOrgRecord(44, r), 0);
    }
    // The entries of list 401, trimmed, joined by "|".
    static std::string formListEntries(HWND d) {
        std::string out;
        const LRESULT n = SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[64] = {};
            SendDlgItemMessageA(d, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out += (i ? "|" : "") + bytes::load_trimmed(text, 0, sizeof text);
        }
        return out;
    }
};

TEST_F(UserFormsDialogTest, NewForms_GetAnEmptyFileEach_GeneratedOrGiven) {
    runForms([&](HWND d) {
        newForm(d, "Order Form");
        newForm(d, "Invoice Form");
        newForm(d, "Claim Form", "forms\\claim.txt");
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    const auto stored = forms();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(formName(stored[0]), "Order Form");
    const std::string first = formFile(stored[0]), second = formFile(stored[1]);
    EXPECT_EQ(first.size(), 12u);
    EXPECT_EQ(first.substr(first.size() - 10), "aaaaaa.rur");
    EXPECT_EQ(second.substr(second.size() - 10), "aaaaab.rur");
    EXPECT_TRUE(std::filesystem::is_regular_file(orgFolder() + first));
    EXPECT_EQ(std::filesystem::file_size(orgFolder() + first), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(orgFolder() + second));
    // A given file without a drive lies in the organisation folder, its folder made, the extension ".rur".
    EXPECT_EQ(formFile(stored[2]), orgFolder() + "forms\\claim.rur");
    EXPECT_TRUE(std::filesystem::is_regular_file(orgFolder() + "forms/claim.rur"));
}

TEST_F(UserFormsDialogTest, Names_CheckedOnNextAndOk) {
    addForm(1, "Order Form", "");
    const std::string long21(21, 'n'), long20(20, 'm');
    struct Case {
        std::string name;
        int button;
        std::string box;  // empty: stored
    };
    const Case cases[] = {
        {"", kFormNext, catalogueText(2)},
        {"   ", kFormOk, catalogueText(2)},
        {long21, kFormNext, "Sorry,you can not enter more than 20 bytes"},
        {long21, kFormOk, catalogueText(211)},
        {"Order Form", kFormNext, catalogueText(4)},
        {long20, kFormOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + std::to_string(c.button));
        presenter_->clear();
        const size_t before = forms().size();
        runForms([&](HWND d) { newForm(d, c.name, "", c.button); });
        if (!c.box.empty()) {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
            EXPECT_EQ(forms().size(), before);
        } else {
            EXPECT_TRUE(boxTexts().empty());
            ASSERT_EQ(forms().size(), before + 1);
            EXPECT_EQ(bytes::load_text(forms().back().data(), 262, 21), c.name);
        }
    }
}

TEST_F(UserFormsDialogTest, Duplicate_NeedsANewName_CopiesTheFile_KeyZeroStopsAt20) {
    addForm(1, "Order Form", "JQaaaaaa.rur");
    {
        std::ofstream(orgFolder() + "JQaaaaaa.rur") << "form body";
    }
    runForms([&](HWND d) {
        SelectListEntry(d, "Order Form");
        ClickItem(d, kFormDuplicate);
        // The form lost its key: an update now stops at 20, writes nothing and keeps the form shown.
        TypeInto(d, kFormName, "Order Copy");
        ClickItem(d, kFormNext);
        ClickItem(d, kFormDuplicate);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(4), catalogueText(20)}));
    const auto stored = forms();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(formName(stored[0]), "Order Form");
    EXPECT_EQ(formFile(stored[0]), "JQaaaaaa.rur");
    EXPECT_EQ(formName(stored[1]), "Order Copy");
    // The copy's file: the next free generated name, as a full path.
    EXPECT_EQ(formFile(stored[1]), orgFolder().substr(0, orgFolder().size() - 1) + "\\JQaaaaab.rur");
    std::ifstream copy(orgFolder() + "JQaaaaab.rur");
    std::string body;
    std::getline(copy, body);
    EXPECT_EQ(body, "form body");
}

TEST_F(UserFormsDialogTest, Delete_RemovesTheFileOnlyInsideTheOrganisationFolder) {
    const std::filesystem::path outside =
        std::filesystem::path(orgFolder()).parent_path().parent_path() / ("g5c_outside_" + std::to_string(::getpid()) + ".rur");
    { std::ofstream(outside) << "x"; }
    addForm(1, "Inside", "JQaaaaaa.rur");
    addForm(2, "Outside", "..\\" + outside.filename().string());
    addForm(3, "Made Here", orgFolder() + "forms\\made.rur");
    std::filesystem::create_directories(orgFolder() + "forms");
    { std::ofstream(orgFolder() + "JQaaaaaa.rur") << "x"; }
    { std::ofstream(orgFolder() + "forms/made.rur") << "x"; }
    presenter_->answer(IDOK);
    presenter_->answer(IDOK);
    presenter_->answer(IDOK);
    runForms([&](HWND d) {
        for (const char* name : {"Inside", "Outside", "Made Here"}) {
            SelectListEntry(d, name);
            ClickItem(d, kFormDelete);
        }
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>(3, catalogueText(173)));
    EXPECT_TRUE(forms().empty());
    EXPECT_FALSE(std::filesystem::exists(orgFolder() + "JQaaaaaa.rur"));
    EXPECT_FALSE(std::filesystem::exists(orgFolder() + "forms/made.rur"));
    EXPECT_TRUE(std::filesystem::exists(outside));
    std::filesystem::remove(outside);
}

TEST_F(UserFormsDialogTest, NormalAndTemplate_ListedApart_TemplateFlagStored) {
    addForm(1, "Plain", "");
    addForm(2, "Pattern", "", 1);
    std::string normal, templates;
    runForms([&](HWND d) {
        normal = formListEntries(d);
        CheckRadioButton(d, kFormTemplate, kFormNormal, kFormTemplate);
        ClickItem(d, kFormTemplate);
        templates = formListEntries(d);
        newForm(d, "Pattern Two");
    });
    EXPECT_EQ(normal, "Plain");
    EXPECT_EQ(templates, "Pattern");
    ASSERT_EQ(forms().size(), 3u);
    EXPECT_EQ(forms()[2][261], 1);
}

}  // namespace
