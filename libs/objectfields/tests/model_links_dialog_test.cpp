// The UML model links dialog (code 40 with an id) in a temporary organisation folder: where a link's
// model file goes, the model library's refusal, the name checks, Delete and Open.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "outside/objvane/objvane.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kModelName = 450, kModelPath = 451, kModelNext = 402, kModelOk = 407, kModelDelete = 404,
              kModelCancel = 2, kModelOpen = 9876;

// The host's answers can be overridden: the hook returns true for a request it answered itself.
using ModelHostHook = std::function<bool(UINT message, uint8_t* block)>;
struct ModelHookState {
    WNDPROC previous = nullptr;
    ModelHostHook hook;
};
ModelHookState& ModelHook() {
    static ModelHookState state;
    return state;
}
LRESULT ModelHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = ModelHook();
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

class ModelLinksDialogTest : public FieldsFixture {
protected:
    void TearDown() override {
        ObjvaneRefuseOpenForTests(0);
        if (ModelHook().previous) {
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ModelHook().previous));
            ModelHook() = ModelHookState{};
        }
        FieldsFixture::TearDown();
    }
    void hookHost(ModelHostHook hook) {
        ModelHook().hook = std::move(hook);
        ModelHook().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ModelHookedHostProc)));
    }
    void runModels(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("MODELDLG", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kModelCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(40, 1);
    }
    void newModel(HWND d, const std::string& name, const std::string& path, int button = kModelNext) {
        TypeInto(d, kModelName, name);
        TypeInto(d, kModelPath, path);
        ClickItem(d, button);
    }
    std::vector<std::vector<uint8_t>> links() {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(95, 0);
        std::vector<std::vector<uint8_t>> rows;
        CopyRecordsInIndexOrder(95, 0, rows);
        host.RequestReleaseRepoTable(code, 95, 0);
        return rows;
    }
    static std::string linkPath(const std::vector<uint8_t>& r) { return bytes::load_text(r.data(), 4, 256); }
};

TEST_F(ModelLinksDialogTest, ModelFiles_PlacedInTheOrganisationFolder) {
    runModels([&](HWND d) {
        newModel(d, "Sales", "models\\sales.xml");
        newModel(d, "Blank", "");
        newModel(d, "Blank Two", "", kModelOk);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    const auto stored = links();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(bytes::load_text(stored[0].data(), 272, 21), "Sales               ");
    EXPECT_EQ(linkPath(stored[0]), orgFolder() + "models\\sales.kmd");
    EXPECT_TRUE(std::filesystem::is_directory(orgFolder() + "models"));
    EXPECT_TRUE(std::filesystem::is_regular_file(orgFolder() + "models/sales.kmd"));
    const std::string stem = orgFolder().substr(0, orgFolder().size() - 1) + "\\KM";
    EXPECT_EQ(linkPath(stored[1]), stem + "aaaaaa.kmd");
    EXPECT_EQ(linkPath(stored[2]), stem + "aaaaab.kmd");
    EXPECT_TRUE(std::filesystem::is_regular_file(orgFolder() + "KMaaaaaa.kmd"));
}

// A link whose add failed is added by the next try, not updated under the key it never got.
TEST_F(ModelLinksDialogTest, FailedAdd_TheNextTryAddsTheLink) {
    int failures = 1;
    hookHost([&](UINT message, uint8_t* block) {
        if (message == 2077 && bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 95 && failures > 0) {
            --failures;
            bytes::store_i32(block, 8, 7);
            return true;
        }
        return false;
    });
    runModels([&](HWND d) {
        newModel(d, "Sales", "");
        ClickItem(d, kModelNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 7)}));
    const auto stored = links();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_trimmed(stored[0].data(), 272, 21), "Sales");
}

TEST_F(ModelLinksDialogTest, ModelThatDoesNotOpen_NothingStored_NoMessage) {
    ObjvaneRefuseOpenForTests(1);
    std::string nameAfter;
    runModels([&](HWND d) {
        newModel(d, "Sales", "models\\sales.xml");
        nameAfter = ItemTextOf(d, kModelName);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(links().empty());
    EXPECT_EQ(nameAfter, "Sales");  // the entry stays for a correction
}

TEST_F(ModelLinksDialogTest, Names_LengthBoxOnNext_211OnOk_TakenName4) {
    const std::string long21(21, 'u');
    struct Case {
        std::string name;
        int button;
        std::string box;
    };
    const Case cases[] = {
        {long21, kModelNext, "Sorry,you can not enter more than 20 bytes"},
        {long21, kModelOk, catalogueText(211)},
        {"", kModelNext, catalogueText(2)},
        {"Sales", kModelNext, ""},
        {"Sales", kModelOk, catalogueText(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + std::to_string(c.button));
        presenter_->clear();
        const size_t before = links().size();
        runModels([&](HWND d) { newModel(d, c.name, "", c.button); });
        if (c.box.empty()) {
            EXPECT_TRUE(boxTexts().empty());
            EXPECT_EQ(links().size(), before + 1);
        } else {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
            EXPECT_EQ(links().size(), before);
        }
    }
}

TEST_F(ModelLinksDialogTest, Delete_KeepsTheModelFile_OpenWithoutAFile931) {
    runModels([&](HWND d) { newModel(d, "Sales", "models\\sales.xml"); });
    ASSERT_EQ(links().size(), 1u);
    presenter_->clear();
    presenter_->answer(IDOK);
    runModels([&](HWND d) {
        ClickItem(d, kModelOpen);
        SelectListEntry(d, "Sales");
        ClickItem(d, kModelDelete);
        ClickItem(d, kModelDelete);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(931), catalogueText(173), catalogueText(20)}));
    EXPECT_TRUE(links().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(orgFolder() + "models/sales.kmd"));
}

}  // namespace
