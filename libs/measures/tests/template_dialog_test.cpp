// The "Templates" dialog: the stored text of subject and body, a text without a carriage return,
// the template preselected after OK, and a delete the repository refuses.
#include "measure_dialog_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_client.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace template_dialog_test {

constexpr int kName = 450, kSubject = 451, kBody = 260, kList = 401, kNext = 402, kDelete = 404, kOk = 407;

// The host lists templates by their stored names, padded to 35 characters.
std::string Listed(const std::string& name) { return name + std::string(35 - name.size(), ' '); }

class TemplateDialog : public MeasureDialogFixture {
protected:
    // Opens the templates dialog from the measures dialog's "&Templates" button.
    void Run(const std::function<void(HWND)>& drive) {
        // The two dialogs nest: _Variable opens the measures dialog, whose handler clicks 305, and
        // the templates dialog runs inside that click. Both handlers must be set before _Variable
        // is called. Cancel in the outer one comes only after the inner has closed.
        presenter().onDialog("TEMPLATE", [&](HWND d) {
            drive(d);
            if (IsWindow(d)) Click(d, IDCANCEL);
        });
        presenter().onDialog("BUSMEASURE", [&](HWND d) {
            Click(d, 305);
            Click(d, IDCANCEL);
        });
        _Variable(0, host_, frame_);
    }
    // Table 6 is filtered by its first byte, and only records with 17 there count as templates.
    std::vector<TableRecord> Templates() {
        std::vector<TableRecord> out;
        for (const auto& r : Records(6))
            if (r[0] == 17) out.push_back(r);
        return out;
    }
    // Asks the host for the notes block of this key, copies the text out of the memory handle at
    // byte 261 and lets the host extract the plain text in that copy. A handle that cannot be
    // locked gives an empty text.
    std::string StoredText(int32_t key) {
        HostServiceClient host;
        host.setHostWindow(host_);
        std::array<uint8_t, 293> notes{};
        bytes::store_i32(notes.data(), 277, key);
        host.RequestLoadObjectNotes(notes.data());
        HGLOBAL h = static_cast<HGLOBAL>(bytes::load_u32(notes.data(), 261));
        const char* p = static_cast<const char*>(GlobalLock(h));
        std::string text = p ? std::string(p) : std::string();
        if (p) GlobalUnlock(h);
        // The host works in place on a buffer with a given size, so the terminator is added first
        // to be part of that size.
        text.push_back('\0');
        host.RequestExtractGeneralNoteText(text.data(), static_cast<int32_t>(text.size()));
        // The string still has its old length after the extraction; this cuts it at the first zero
        // byte.
        text = text.c_str();
        host.RequestFreeObjectNotes(notes.data());
        return text;
    }
};

TEST_F(TemplateDialog, StoresSubjectCarriageReturnBodyAndPreselectsTheConfirmedTemplate) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Late_Notice");
        SetDlgItemTextA(d, kSubject, "Order late");
        SetDlgItemTextA(d, kBody, "Please check the order.");
        Click(d, kOk);
    });
    EXPECT_TRUE(presenter().boxes().empty()) << Texts()[0];
    const auto stored = Templates();
    ASSERT_EQ(stored.size(), 1u);
    // The 36-byte name field holds 35 characters padded with blanks: 11 of the name and 24 spaces.
    // Listed pads to the same 35.
    EXPECT_EQ(bytes::load_text(stored[0].data(), 5, 36), std::string("Late_Notice") + std::string(24, ' '));
    EXPECT_EQ(StoredText(bytes::load_i32(stored[0].data(), 50)), "Order late\rPlease check the order.");
    // The first run ended with OK, so its template is selected here. This run ends with the Cancel
    // from Run, which is why the next one starts empty.
    Run([&](HWND d) {
        EXPECT_EQ(Text(d, kName), "Late_Notice");
        EXPECT_EQ(Text(d, kSubject), "Order late");
        EXPECT_EQ(SendDlgItemMessageA(d, kList, LB_GETCURSEL, 0, 0), 0);
    });
    Run([&](HWND d) { EXPECT_EQ(Text(d, kName), ""); });  // after Cancel nothing is preselected
}

TEST_F(TemplateDialog, ATextWithoutCarriageReturnIsAllBody) {
    HostServiceClient host;
    host.setHostWindow(host_);
    std::array<uint8_t, 293> notes{};
    const char text[] = "Just a body";
    // sizeof counts the terminator: 11 characters and a zero byte make 12, and the same length
    // goes into the block at 265.
    HGLOBAL h = GlobalAlloc(GHND, sizeof text);
    std::memcpy(GlobalLock(h), text, sizeof text);
    GlobalUnlock(h);
    bytes::store_u32(notes.data(), 261, h);
    bytes::store_i32(notes.data(), 265, static_cast<int32_t>(sizeof text));
    bytes::store_i32(notes.data(), 273, 1);
    host.RequestSaveObjectNotes(notes.data());
    // Saving leaves the key of the stored text at byte 277. It has to be read before the block is
    // freed, since the template record needs it to refer to the text.
    const int32_t textKey = bytes::load_i32(notes.data(), 277);
    host.RequestFreeObjectNotes(notes.data());
    TableRecord r(69, 0);
    r[0] = 17;
    bytes::store_i32(r.data(), 1, 40);
    bytes::store_padded(r.data(), 5, 36, "Plain");
    bytes::store_i32(r.data(), 50, textKey);
    ASSERT_EQ(Add(6, r), 0);
    Run([&](HWND d) {
        SelectListText(d, kList, Listed("Plain"));
        // The carriage return separates subject from body. With none in the text, the subject
        // stays empty and the whole text is shown as body.
        EXPECT_EQ(Text(d, kSubject), "");
        EXPECT_EQ(Text(d, kBody), "Just a body");
        Click(d, kNext);  // saving it again asks for a subject
        ASSERT_EQ(presenter().boxes().size(), 1u);
        EXPECT_EQ(presenter().boxes()[0].text, "A message template needs a subject. Type a subject first.");
    });
}

// Fails every delete in table 6 with status 14.
WNDPROC gTemplateHostProc = nullptr;
// Operation 3 on table 6 gets status 14 and never reaches the host, so the record stays.
// Everything else is forwarded. Unlike RefusingLinks it has no switch and refuses for as long as
// it is installed.
LRESULT CALLBACK RefusingDeletes(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 2077) {
        auto* block = reinterpret_cast<uint8_t*>(lp);
        if (bytes::load_i32(block, 0) == 3 && bytes::load_i32(block, 4) == 6) {
            bytes::store_i32(block, 8, 14);
            return 0;
        }
    }
    return CallWindowProcA(gTemplateHostProc, w, m, wp, lp);
}

TEST_F(TemplateDialog, ARefusedDeleteShowsMessageZeroWithTheStatus) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Keep");
        SetDlgItemTextA(d, kSubject, "S");
        Click(d, kNext);
        // Installed once the template Keep is saved and taken out again before the dialog closes.
        // The host's procedure is saved first because RefusingDeletes forwards to it.
        gTemplateHostProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(host_, GWLP_WNDPROC));
        SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingDeletes));
        SelectListText(d, kList, Listed("Keep"));
        // The answer has to be ready before the click, because the question is asked while the
        // click is being handled.
        presenter().answer(IDOK);
        Click(d, kDelete);
        SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gTemplateHostProc));
    });
    ASSERT_EQ(presenter().boxes().size(), 2u);  // the question, then the failure
    // Only the first 20 characters of catalogue text 0 are looked for, and the status is searched
    // for on its own in the next check.
    EXPECT_NE(presenter().boxes()[1].text.find(Catalogue(0).substr(0, 20)), std::string::npos) << presenter().boxes()[1].text;
    EXPECT_NE(presenter().boxes()[1].text.find("14"), std::string::npos);
    EXPECT_EQ(Templates().size(), 1u);
}

}  // namespace template_dialog_test
