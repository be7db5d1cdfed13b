// The phi types dialog (code 16): categories, colours shared only when the user insists, types in use
// kept, and the picture chosen in the host's bitmap library.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace phi_types_dialog_test {

// Works the phi types dialog through the scripted presenter and checks what ends up in table 11.
// SetUp stores three types, one red and two white, so that a colour clash can be brought about.
// Answers for the colour chooser and the message boxes are queued before run opens the dialog, as
// they are used up while the lambda is driving it. For the picture a small window plays the host's
// library and notes in a shared static what the dialog asks of it.
constexpr int kName = 450, kCategory = 701, kColour = 1320, kNext = 402, kDelete = 404, kCancel = 2;
// Win32 colour values keep red in the lowest byte, so 0x0000FF is red, and types() prints it as
// "0000FF".
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0x0000FF;

struct PictureAsked {
    WPARAM id = 0;
    int count = 0;
};
// A window procedure is a plain function with no test object at hand, so it leaves its findings in
// this static. The value outlives a test and has to be reset before use.
PictureAsked& Asked() {
    static PictureAsked asked;
    return asked;
}
LRESULT PictureWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Message 1224 brings the picture's id in wParam. Everything else must go to DefWindowProcA,
    // or the window could not even be created.
    if (m == 1224) {
        Asked().id = wp;
        ++Asked().count;
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

class PhiTypesDialogTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        // The only red type. Giving "Letter" this colour is what raises the question in the colour
        // test.
        addType(1, "Invoice", 1, kRed, 0);
        addType(2, "Letter", 0, kWhite, 0);
        addType(3, "Memo", 2, kWhite, 0);
    }
    // The handler closes the dialog itself if the lambda has left it open, so callFields can
    // return. Register it first, as callFields opens the dialog.
    void run(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("PHITYPE", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(16);
    }
    // A phi type: key 0, name 4, category 40, colour 41, bitmap 45.
    void addType(int32_t key, const std::string& name, uint8_t category, uint32_t colour, int32_t bitmap) {
        std::vector<uint8_t> r(65);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = category;
        bytes::store_u32(r.data(), 41, colour);
        bytes::store_i32(r.data(), 45, bitmap);
        ASSERT_EQ(addOrgRecord(11, r), 0);
    }
    // "name category colour bitmap" of each stored type, in key order.
    std::vector<std::string> types() {
        HostServiceClient host;
        host.setHostWindow(host_);
        // Lock, copy and release belong together: the release takes the code of this lock, and the
        // texts are built afterwards from the copies.
        const int32_t code = host.RequestLockRepoTable(11, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(11, 0, out);
        host.RequestReleaseRepoTable(code, 11, 0);
        std::vector<std::string> texts;
        for (auto& r : out) {
            char colour[16];
            // Six hexadecimal digits with leading zeros keep red readable as "0000FF" and not
            // "FF".
            std::snprintf(colour, sizeof colour, "%06X", bytes::load_u32(r.data(), 41));
            texts.push_back(bytes::load_trimmed(r.data(), 4, 36) + " " + std::to_string(r[40]) + " " + colour + " " +
                            std::to_string(bytes::load_i32(r.data(), 45)));
        }
        return texts;
    }
};

TEST_F(PhiTypesDialogTest, AnotherTypesColour_Asks169_CancelKeepsTheStoredOne_OkSharesIt) {
    // Answers are queued in pairs for two rounds: red is picked and the question cancelled, then
    // red is picked again and confirmed.
    presenter_->answerColor(kRed);
    presenter_->answer(IDCANCEL);
    presenter_->answerColor(kRed);
    presenter_->answer(IDOK);
    run([&](HWND d) {
        SelectListEntry(d, "Letter");
        ClickItem(d, kColour);
        ClickItem(d, kNext);
        // Selecting "Letter" again starts the second round from the stored record, which is still
        // white after the Cancel.
        SelectListEntry(d, "Letter");
        ClickItem(d, kColour);
        ClickItem(d, kNext);
        // Two white types need no question.
        TypeInto(d, kName, "Form");
        ClickItem(d, kNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(169), catalogueText(169)}));
    // "Letter" ends up red beside "Invoice", while "Form" shares white with "Memo" without a third
    // box. "Form" comes last because it has the newest key.
    EXPECT_EQ(types(), (std::vector<std::string>{"Invoice 1 0000FF 0", "Letter 0 0000FF 0", "Memo 2 FFFFFF 0",
                                                 "Form 0 FFFFFF 0"}));
}

TEST_F(PhiTypesDialogTest, ATypeInUse_Gives199AndStays_AnUnusedOneIsDeleted) {
    std::vector<uint8_t> phi(122);
    bytes::store_i32(phi.data(), 0, 1);
    bytes::store_padded(phi.data(), 4, 36, "Order form");
    // Offset 94 of a phi holds the key of its type. The 1 points to "Invoice", which puts that
    // type in use.
    bytes::store_i32(phi.data(), 94, 1);
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    presenter_->answer(IDOK);
    run([&](HWND d) {
        SelectListEntry(d, "Invoice");
        ClickItem(d, kDelete);
        SelectListEntry(d, "Memo");
        ClickItem(d, kDelete);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(199), catalogueText(173)}));
    // Only "Memo" has gone; "Invoice" survived its refused delete unchanged.
    EXPECT_EQ(types(), (std::vector<std::string>{"Invoice 1 0000FF 0", "Letter 0 FFFFFF 0"}));
}

TEST_F(PhiTypesDialogTest, Entries_CategoryNameAndPicture) {
    // Clears the static, so that the count and the id below come from this test alone.
    Asked() = PictureAsked{};
    WNDCLASSA wc{};
    wc.lpfnWndProc = PictureWindowProc;
    wc.lpszClassName = "PictureAskingWindow";
    RegisterClassA(&wc);
    // The window is never shown. It exists so that the dialog has a handle to send its picture
    // request to.
    const HWND library = CreateWindowExA(0, "PictureAskingWindow", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    std::string categories;
    run([&](HWND d) {
        // The position in this combo is the stored category: entry 1, "Electronic Document", is
        // chosen for "Fax" below and read back as "Fax 1".
        for (LRESULT i = 0; i < SendDlgItemMessageA(d, kCategory, CB_GETCOUNT, 0, 0); ++i) {
            char text[64] = {};
            SendDlgItemMessageA(d, kCategory, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            categories += std::string(text) + ";";
        }
        // A new type is a paper document unless another category is chosen.
        TypeInto(d, kName, "Note");
        // Message 1324 hands the dialog picture 7. The 1224 that follows carries a window handle,
        // and the dialog answers by sending 1224 with the id 7 to that window; so the same number
        // means a handle one way and an id the other way.
        SendMessageA(d, 1324, 7, 0);
        SendMessageA(d, 1224, static_cast<WPARAM>(library), 0);
        ClickItem(d, kNext);
        // "Fax" is entered straight after "Note" and must be stored with picture 0, which shows
        // that picture 7 is not carried over to the next type.
        TypeInto(d, kName, "Fax");
        ChooseComboEntry(d, kCategory, 1);
        ClickItem(d, kNext);
        TypeInto(d, kName, "memo");
        ClickItem(d, kNext);
        TypeInto(d, kName, "Memo");
        ClickItem(d, kNext);
        // The name field takes 36 bytes in the record; a name of 36 characters is refused with box
        // 3 and not stored.
        TypeInto(d, kName, std::string(36, 'x'));
        ClickItem(d, kNext);
    });
    // The window has to live until run is over, since the dialog sends to it while it is open.
    DestroyWindow(library);
    EXPECT_EQ(categories, "Paper Document;Electronic Document;Other;");
    EXPECT_EQ(Asked().count, 1);
    EXPECT_EQ(Asked().id, 7u);
    // Names are compared without regard to case.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(4), catalogueText(4), catalogueText(3)}));
    EXPECT_EQ(types(), (std::vector<std::string>{"Invoice 1 0000FF 0", "Letter 0 FFFFFF 0", "Memo 2 FFFFFF 0",
                                                 "Note 0 FFFFFF 7", "Fax 1 FFFFFF 0"}));
}

}  // namespace phi_types_dialog_test
