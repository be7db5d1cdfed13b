// The queue managers and nodes dialog (code 39) as a user meets it: the name limits of each kind,
// the queue manager's own name within its field, the node editor, the two note sections kept as one
// notes document, and a queue manager that a domain uses kept.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kQmName = 450, kQmManager = 2004, kQmNode = 2003, kQmSection = 2006, kQmNotes = 2005, kQmNext = 402,
              kQmOk = 407, kQmDelete = 404, kQmCancel = 2;

// A hook on the host window: sees every host message first; answering true keeps it from the host.
using QueueHostHook = std::function<bool(UINT message, uint8_t* block)>;
struct QueueHookState {
    WNDPROC previous = nullptr;
    QueueHostHook hook;
};
QueueHookState& QueueHook() {
    static QueueHookState state;
    return state;
}
LRESULT QueueHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = QueueHook();
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

class QueueManagersDialogTest : public FieldsFixture {
protected:
    void TearDown() override {
        unhookHost();
        FieldsFixture::TearDown();
    }
    void hookHost(QueueHostHook hook) {
        QueueHook().hook = std::move(hook);
        QueueHook().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(QueueHookedHostProc)));
    }
    void unhookHost() {
        if (!QueueHook().previous) return;
        SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(QueueHook().previous));
        QueueHook() = QueueHookState{};
    }
    // Runs the dialog of the kind; a dialog the driver left open is cancelled.
    void run(int32_t kind, const std::function<void(HWND)>& drive) {
        presenter_->onDialog(kind == 1 ? "QUEUE" : "NODE", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kQmCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(39, 0, kind);
    }
    // A record of table 92: key 0, name 4 (as typed), kind 40, note 41, operating system 45, queue
    // manager name 46, node 82.
    void addQueueRecord(int32_t key, const std::string& name, uint8_t kind, int32_t node = 0, uint8_t os = 0) {
        std::vector<uint8_t> r(110);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_text(r.data(), 4, 36, name);
        r[40] = kind;
        r[45] = os;
        bytes::store_text(r.data(), 46, 36, kind == 1 ? "QM" + name : "");
        bytes::store_i32(r.data(), 82, node);
        ASSERT_EQ(addOrgRecord(92, r), 0);
    }
    std::vector<std::vector<uint8_t>> rows(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    std::optional<std::vector<uint8_t>> named(const std::string& name, uint8_t kind) {
        for (auto& r : rows(92))
            if (bytes::load_text(r.data(), 4, 36) == name && r[40] == kind) return r;
        return std::nullopt;
    }
    static std::string noteText(int32_t key) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (!text) return "";
        std::string out = static_cast<const char*>(GlobalLock(text));
        GlobalUnlock(text);
        GlobalFree(text);
        return out;
    }
    static std::string textOf(HWND d, int id) {
        char text[512] = {};
        GetDlgItemTextA(d, id, text, sizeof text);
        return text;
    }
};

TEST_F(QueueManagersDialogTest, QueueManager_ChecksInOrder) {
    struct Case {
        const char* label;
        std::string name, manager;
        std::vector<std::string> boxes;  // empty: stored
    };
    const std::string missing = catalogueText(2), tooLong = catalogueText(211);
    const Case cases[] = {
        {"no name", "", "QMMAIN", {missing}},
        {"blank name", "   ", "QMMAIN", {missing}},
        {"33-character name", std::string(33, 'q'), "QMMAIN", {tooLong}},
        {"name of another queue manager", "Backup", "QMMAIN", {catalogueText(4)}},
        // The platform rules answer for the queue manager's own name; none longer than its field passes.
        {"no queue manager name", "Main", "", {"The text must not be empty."}},
        {"36-character queue manager name", "Main", std::string(36, 'Q'), {"The text is too long."}},
        {"name of a node, 35-character queue manager name", "Server1", std::string(35, 'Q'), {}},
        {"32-character name", std::string(32, 'q'), "QMMAIN", {}},
    };
    addQueueRecord(1, "Server1", 0);
    addQueueRecord(2, "Backup", 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        const size_t before = rows(92).size();
        run(1, [&](HWND d) {
            TypeInto(d, kQmName, c.name);
            TypeInto(d, kQmManager, c.manager);
            ClickItem(d, kQmNext);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        if (!c.boxes.empty()) {
            EXPECT_EQ(rows(92).size(), before);
            continue;
        }
        const auto r = named(c.name, 1);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(bytes::load_text(r->data(), 46, 36), c.manager);
        EXPECT_EQ(bytes::load_i32(r->data(), 82), 1);  // the only node, selected at open
        EXPECT_EQ((*r)[86], 0);
        // Trimmed, not padded: the bytes after the name are zero.
        for (size_t i = 4 + c.name.size(); i < 40; ++i) EXPECT_EQ((*r)[i], 0) << i;
    }
}

TEST_F(QueueManagersDialogTest, Node_EditsTheFirstNodeWithItsSystem) {
    addQueueRecord(3, "Alpha", 0, 0, 11);
    addQueueRecord(4, "Beta", 0, 0, 1);
    struct Case {
        int button;
        uint8_t stored;
    };
    const Case cases[] = {{1002, 1}, {1003, 2}, {1004, 3}, {1005, 4}, {1006, 5}, {1007, 11}, {1008, 6}};
    bool mainvaultShown = false, listHidden = false;
    run(0, [&](HWND d) {
        EXPECT_EQ(textOf(d, kQmName), "Alpha");
        mainvaultShown = IsDlgButtonChecked(d, 1007) == BST_CHECKED;
        listHidden = !IsItemVisible(d, 401) && !IsItemVisible(d, kQmManager) && !IsItemVisible(d, kQmNode);
    });
    EXPECT_TRUE(mainvaultShown);
    EXPECT_TRUE(listHidden);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        presenter_->clear();
        const std::string name = "A" + std::string(32, 'n');
        run(0, [&](HWND d) {
            TypeInto(d, kQmName, name);
            for (int id = 1002; id <= 1008; ++id) CheckDlgButton(d, id, id == c.button ? BST_CHECKED : BST_UNCHECKED);
            ClickItem(d, kQmOk);
        });
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        const auto r = named(name, 0);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(bytes::load_i32(r->data(), 0), 3);
        EXPECT_EQ((*r)[45], c.stored);
    }
    presenter_->clear();
    run(0, [&](HWND d) {
        TypeInto(d, kQmName, std::string(36, 'n'));
        ClickItem(d, kQmOk);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(211)});
}

// In node mode the operating-system label stands alone: the node combo's label, in the same place,
// goes with the combo.
TEST_F(QueueManagersDialogTest, Node_NoOtherLabelShowsOverTheOperatingSystemLabel) {
    addQueueRecord(3, "Alpha", 0, 0, 11);
    std::vector<std::string> over;
    bool osLabelShown = false;
    run(0, [&](HWND d) {
        HWND os = GetDlgItem(d, 820);
        osLabelShown = IsItemVisible(d, 820);
        RECT osRect{};
        GetWindowRect(os, &osRect);
        for (HWND w = GetWindow(d, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (w == os || !IsWindowVisible(w)) continue;
            RECT r{}, common{};
            GetWindowRect(w, &r);
            char text[64] = {};
            GetWindowTextA(w, text, sizeof text);
            if (IntersectRect(&common, &r, &osRect)) over.push_back(text);
        }
    });
    EXPECT_TRUE(osLabelShown);
    EXPECT_EQ(over, std::vector<std::string>{});
}

TEST_F(QueueManagersDialogTest, TwoNoteSections_StoredAsOneNotesDocument) {
    addQueueRecord(1, "Server1", 0);
    run(1, [&](HWND d) {
        TypeInto(d, kQmName, "Main");
        TypeInto(d, kQmManager, "QMMAIN");
        TypeInto(d, kQmNotes, "  Orders queue  ");
        ChooseComboEntry(d, kQmSection, 1);
        TypeInto(d, kQmNotes, "Runbook <1>");
        ClickItem(d, kQmOk);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const auto r = named("Main", 1);
    ASSERT_TRUE(r.has_value());
    const int32_t note = bytes::load_i32(r->data(), 41);
    ASSERT_NE(note, 0);
    const std::string stored = noteText(note);
    EXPECT_EQ(stored, "<Notes><Note-1>Orders queue</Note-1><Note6>Runbook &lt;1&gt;</Note6></Notes>");

    std::string description, documentation;
    run(1, [&](HWND d) {
        SelectListEntry(d, "Main");
        description = textOf(d, kQmNotes);
        ChooseComboEntry(d, kQmSection, 1);
        documentation = textOf(d, kQmNotes);
    });
    EXPECT_EQ(description, "Orders queue");
    EXPECT_EQ(documentation, "Runbook <1>");
}

// A queue manager whose add fails takes its notes back: Cancel leaves no note text; a second try
// stores the typed notes with the record.
TEST_F(QueueManagersDialogTest, AddFails_NoNoteTextIsLeft_TheNextTryStoresTheNotes) {
    for (const bool tryAgain : {false, true}) {
        SCOPED_TRACE(tryAgain ? "tried again" : "cancelled");
        int failures = 1;
        hookHost([&failures](UINT message, uint8_t* block) {
            // The first add to table 92 is refused with status 7.
            if (message != 2077 || bytes::load_i32(block, 0) != 1 || bytes::load_i32(block, 4) != 92 || failures == 0)
                return false;
            --failures;
            bytes::store_i32(block, 8, 7);
            return true;
        });
        size_t textsAfterTheFailedAdd = 99;
        const std::string name = tryAgain ? "Second" : "First";
        run(1, [&](HWND d) {
            TypeInto(d, kQmName, name);
            TypeInto(d, kQmManager, "QM" + name);
            TypeInto(d, kQmNotes, "Orders queue");
            ClickItem(d, kQmNext);
            textsAfterTheFailedAdd = rows(57).size();
            if (tryAgain) ClickItem(d, kQmNext);
        });
        unhookHost();
        EXPECT_EQ(textsAfterTheFailedAdd, 0u);
        const auto r = named(name, 1);
        ASSERT_EQ(r.has_value(), tryAgain);
        if (!tryAgain) {
            EXPECT_TRUE(rows(57).empty()) << "no note text without its queue manager";
            continue;
        }
        const int32_t note = bytes::load_i32(r->data(), 41);
        ASSERT_NE(note, 0);
        EXPECT_EQ(noteText(note), "<Notes><Note-1>Orders queue</Note-1></Notes>");
    }
}

TEST_F(QueueManagersDialogTest, Delete_KeepsOneADomainUses) {
    addQueueRecord(2, "Used", 1);
    addQueueRecord(5, "Spare", 1);
    std::vector<uint8_t> domain(200);
    bytes::store_i32(domain.data(), 0, 7);
    bytes::store_text(domain.data(), 4, 9, "DOM1");
    domain[14] = 2;
    bytes::store_i32(domain.data(), 24, 2);
    ASSERT_EQ(addOrgRecord(90, domain), 0);
    struct Case {
        std::string name;
        std::vector<std::string> boxes;
        bool kept;
    };
    const Case cases[] = {
        {"Used", {catalogueText(1066)}, true},
        {"Spare", {catalogueText(173)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        presenter_->answer(IDOK);
        run(1, [&](HWND d) {
            SelectListEntry(d, c.name);
            ClickItem(d, kQmDelete);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(named(c.name, 1).has_value(), c.kept);
    }
    presenter_->clear();
    run(1, [&](HWND d) { ClickItem(d, kQmDelete); });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(20)});
}

TEST_F(QueueManagersDialogTest, LockRefusedAtOpen_EndsTheDialogAndGivesBackTheOthers) {
    hookHost([](UINT message, uint8_t* block) {
        // The lock of table 92 on its kind index is refused.
        if (message != 2061 || bytes::load_i32(block, 0) != 92 || bytes::load_i32(block, 4) != 2) return false;
        bytes::store_i32(block, 8, -1);
        return true;
    });
    // The dialog has ended: what is typed and confirmed stores nothing.
    run(1, [&](HWND d) {
        TypeInto(d, kQmName, "Lost");
        TypeInto(d, kQmManager, "QMLOST");
        ClickItem(d, kQmOk);
    });
    unhookHost();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(0, 1)});
    EXPECT_FALSE(named("Lost", 1).has_value());

    // The locks taken before the refused one were given back: the next run stores as usual.
    presenter_->clear();
    run(1, [&](HWND d) {
        TypeInto(d, kQmName, "Main");
        TypeInto(d, kQmManager, "QMMAIN");
        ClickItem(d, kQmOk);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_TRUE(named("Main", 1).has_value());
}

// A dialog ended from outside (EndDialog by another window, not its own Cancel or OK) keeps what
// Next stored: the table is written back as its own close writes it.
TEST_F(QueueManagersDialogTest, EndedFromOutside_KeepsWhatNextStored) {
    addQueueRecord(1, "Server1", 0);
    // Written to the organisation and closed, as a table stands until a dialog loads it.
    ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, 92, 0, 0, nullptr).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Close, 92, 0, 0, nullptr).status, 0);
    // Ended by another window while it runs: no Cancel or OK of its own comes.
    const auto endedFromOutside = [&](const std::function<void(HWND)>& drive) {
        presenter_->onDialog("QUEUE", [&](HWND dialog) {
            drive(dialog);
            EndDialog(dialog, 1);
        });
        callFields(39, 0, 1);
    };
    endedFromOutside([](HWND d) {
        TypeInto(d, kQmName, "Orders");
        TypeInto(d, kQmManager, "QMORDERS");
        ClickItem(d, kQmNext);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const auto stored = named("Orders", 1);
    ASSERT_TRUE(stored.has_value()) << "the record Next stored is lost";
    EXPECT_EQ(bytes::load_text(stored->data(), 46, 36), "QMORDERS");

    // Nothing stored: nothing is written, and the next run works as usual.
    presenter_->clear();
    endedFromOutside([](HWND) {});
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    run(1, [&](HWND d) {
        TypeInto(d, kQmName, "Main");
        TypeInto(d, kQmManager, "QMMAIN");
        ClickItem(d, kQmOk);
    });
    EXPECT_TRUE(named("Main", 1).has_value());
    EXPECT_TRUE(named("Orders", 1).has_value());
}

}  // namespace
