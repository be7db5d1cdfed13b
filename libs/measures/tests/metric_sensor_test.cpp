// The data fields metrics dialog over a small tree of data fields (with a structure that holds
// itself) and the sensors dialog: default names, the checks of a save, an update in place and one
// whose writes fail, the layout by type and the data field handed over by the host's tree.
#include "measure_dialog_fixture.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace metric_sensor_test {

// Control numbers hold for one dialog only: 109 is the path here, while the sensors dialog below
// uses 109 for its field.
constexpr int kName = 450, kType = 102, kPath = 109, kTree = 1033, kList = 401, kAddUpdate = 402;

// Fills table 58 with data fields and table 59 with the members that tie them together. Order (1)
// holds Amount, Note, itself and Count in that order; Order_Information_Block (5) holds
// Customer_Delivery_Address. The dialogs' trees are built from these rows, so the labels used in
// the tests depend on them.
class FieldsFixture : public MeasureDialogFixture {
protected:
    void SetUp() override {
        // The base must run first: SetInputContainer only changes records of table 15 that already
        // exist, and none of them is written here.
        MeasureDialogFixture::SetUp();
        AddField(1, "Order", 4);
        AddField(2, "Amount", 1);
        AddField(3, "Note", 0);
        AddField(4, "Count", 1);
        AddField(5, "Order_Information_Block", 4);
        AddField(6, "Customer_Delivery_Address", 0);
        AddMember(1, 1, 2, 1);
        AddMember(2, 1, 3, 2);
        AddMember(3, 1, 1, 3);  // the structure holds itself
        AddMember(4, 1, 4, 4);
        AddMember(5, 5, 6, 1);
        // Elements 1 and 2 take fields 1 and 5 as their containers, and the tests then find these
        // two structures at the root of the tree.
        SetInputContainer(1, 1);
        SetInputContainer(2, 5);
    }
    // The name fills the 36 bytes from 4 to 39, so the type comes right after it at byte 40. Type
    // 4 is used for the structures, and type 1 is shown as INT. A failed ASSERT leaves only this
    // helper, and SetUp goes on.
    static void AddField(int32_t key, const std::string& name, uint8_t type) {
        TableRecord r(348, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = type;
        ASSERT_EQ(WriteRepoRecordLocked(1, 58, r.data()), 0);
    }
    // Four numbers in a row: key, structure, field and position. AddMember(4, 1, 4, 4) makes field
    // 4, Count, the fourth member of structure 1.
    static void AddMember(int32_t key, int32_t structure, int32_t field, int32_t position) {
        TableRecord r(222, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, structure);
        bytes::store_i32(r.data(), 8, field);
        bytes::store_i32(r.data(), 12, position);
        ASSERT_EQ(WriteRepoRecordLocked(1, 59, r.data()), 0);
    }
    // Reads the whole record, replaces the four bytes at 379 and writes it back with operation 2,
    // where the adding helpers use 1. All other bytes of the element stay as they were.
    static void SetInputContainer(int32_t element, int32_t field) {
        std::vector<std::vector<uint8_t>> found;
        ASSERT_TRUE(FindRecordsLocked(15, 1, element, found));
        ASSERT_EQ(found.size(), 1u);
        bytes::store_i32(found[0].data(), 379, field);
        ASSERT_EQ(WriteRepoRecordLocked(2, 15, found[0].data()), 0);
    }
};

// Returns an empty string when the item cannot be read, since the buffer starts zeroed. Labels of
// 128 characters or more would be cut, so they could not match in FindItem.
std::string ItemLabel(HWND tree, HTREEITEM item) {
    char text[128] = {};
    TVITEMA info{};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&info));
    return text;
}

// The item reached by the labels, each a child of the one before; 0 when one is missing.
HTREEITEM FindItem(HWND tree, const std::vector<std::string>& labels) {
    // No parent means the search starts at the root. An empty list of labels therefore returns 0,
    // the same as a missing item.
    HTREEITEM parent = 0;
    for (const std::string& label : labels) {
        // For {"Order", "Amount"} the first round walks the root items up to Order, and the second
        // starts at Order's first child. Among siblings with equal labels the first one wins.
        HTREEITEM item = static_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, static_cast<LPARAM>(parent)));
        while (item != 0 && ItemLabel(tree, item) != label)
            item = static_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, static_cast<LPARAM>(item)));
        if (item == 0) return 0;
        parent = item;
    }
    return parent;
}

// Selects the item as a user would, which makes the dialog take over path, type and name. The
// labels must not be empty, and a failed ASSERT ends only this helper, so the test goes on with
// the old selection.
void Pick(HWND d, const std::vector<std::string>& labels) {
    HWND tree = GetDlgItem(d, kTree);
    HTREEITEM item = FindItem(tree, labels);
    ASSERT_NE(item, 0u) << labels.back();
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item));
}

class MetricDialog : public FieldsFixture {
protected:
    // The handler has to be set before the entry is called, because the dialog runs inside that
    // call and drive works on it from there. If drive leaves the dialog open, Cancel closes it so
    // that the entry can return; an ASSERT that fails in drive leaves only drive, so this still
    // happens.
    void Run(const std::function<void(HWND)>& drive) {
        presenter().onDialog("METRIC", [&](HWND d) {
            drive(d);
            if (IsWindow(d)) Click(d, IDCANCEL);
        });
        _Manage_Sensors(0, host_, frame_);
    }
};

TEST_F(MetricDialog, TheTreeStopsAtAStructureOnItsOwnPath) {
    Run([&](HWND d) {
        HWND tree = GetDlgItem(d, kTree);
        EXPECT_NE(FindItem(tree, {"Order", "Amount"}), 0u);
        const HTREEITEM inner = FindItem(tree, {"Order", "Order"});
        // The inner Order must be listed as a member but have no children. Field 1 holds itself,
        // so a fill that went on below it would never end.
        ASSERT_NE(inner, 0u);
        EXPECT_EQ(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, static_cast<LPARAM>(inner)), 0);
        EXPECT_NE(FindItem(tree, {"Order_Information_Block", "Customer_Delivery_Address"}), 0u);
    });
}

TEST_F(MetricDialog, AFieldGivesPathTypeAndDefaultNameAndIsStoredWithItsLinks) {
    Run([&](HWND d) {
        Pick(d, {"Order", "Amount"});
        EXPECT_EQ(Text(d, kPath), "Order.Amount");
        EXPECT_EQ(Text(d, kType), "INT");
        EXPECT_EQ(Text(d, kName), "Order_Amount_IP");
        // The name is emptied before the next pick so that the default for the new path can be
        // seen in it.
        SetDlgItemTextA(d, kName, "");
        // With "_IP" the full path would need 52 characters, more than the 36 bytes of the name
        // field. The expected default keeps only the first part of the path: 23 characters plus 3
        // make 26.
        Pick(d, {"Order_Information_Block", "Customer_Delivery_Address"});  // a path of 49 characters
        EXPECT_EQ(Text(d, kName), "Order_Information_Block_IP");
        SetDlgItemTextA(d, kName, "");
        Pick(d, {"Order", "Amount"});
        Click(d, kAddUpdate);
        EXPECT_EQ(SendDlgItemMessageA(d, kList, LB_GETCOUNT, 0, 0), 1);
    });
    // The streamed text is evaluated only when the check fails, that is when at least one box
    // exists, so index 0 is valid there.
    EXPECT_TRUE(presenter().boxes().empty()) << Texts()[0];
    const auto metrics = Records(100);
    ASSERT_EQ(metrics.size(), 1u);
    // Byte 54 holds 4 for an activity's input field and byte 55 the data type, 1 for INT.
    EXPECT_EQ(metrics[0][54], 4);
    EXPECT_EQ(metrics[0][55], 1);
    EXPECT_EQ(metrics[0][53], 255);
    const auto links = Records(101);
    // One link is stored for each step of the path. Order.Amount gives step 0 with field 1 and
    // step 1 with field 2; the number at byte 20 of the second link is the key of the member row
    // that puts Amount into Order.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(bytes::load_i32(links[0].data(), 4), bytes::load_i32(metrics[0].data(), 0));
    EXPECT_EQ(bytes::load_i32(links[0].data(), 8), 0);
    EXPECT_EQ(bytes::load_i32(links[0].data(), 12), 1);
    EXPECT_EQ(bytes::load_i32(links[1].data(), 8), 1);
    EXPECT_EQ(bytes::load_i32(links[1].data(), 12), 2);
    EXPECT_EQ(bytes::load_i32(links[1].data(), 20), 1);
}

TEST_F(MetricDialog, StructuresAndChangedTypesAreRefused) {
    Run([&](HWND d) {
        // Order itself has type 4, a structure, which is no usable type for a metric, so the add
        // ends in message 1116 and stores nothing.
        Pick(d, {"Order"});
        Click(d, kAddUpdate);
        ASSERT_EQ(presenter().boxes().size(), 1u);
        EXPECT_EQ(presenter().boxes()[0].text, Catalogue(1116));
        SetDlgItemTextA(d, kName, "");
        Pick(d, {"Order", "Amount"});
        Click(d, kAddUpdate);
        // Choosing the stored metric in the list makes it the one being edited, so the following
        // clicks update it instead of adding another.
        SelectListText(d, kList, "Order_Amount_IP");
        EXPECT_EQ(Text(d, kPath), "Order.Amount");
        // Note has type 0 while the stored metric has type 1, so this update is refused with 1013.
        // Count below has type 1 like Amount and is accepted.
        Pick(d, {"Order", "Note"});
        Click(d, kAddUpdate);
        ASSERT_EQ(presenter().boxes().size(), 2u);
        EXPECT_EQ(presenter().boxes()[1].text, Catalogue(1013));
        Pick(d, {"Order", "Count"});  // the same type: the metric is re-pointed
        Click(d, kAddUpdate);
        EXPECT_EQ(presenter().boxes().size(), 2u);
    });
    const auto metrics = Records(100);
    ASSERT_EQ(metrics.size(), 1u);
    // The key is still 1 and there are still two links, so the metric was changed in place. Only
    // the field of the last step moved, from 2 (Amount) to 4 (Count).
    EXPECT_EQ(bytes::load_i32(metrics[0].data(), 0), 1);
    const auto links = Records(101);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(bytes::load_i32(links[1].data(), 12), 4);
}

// A window procedure cannot capture anything, so the host's own procedure and the switch for the
// refusal have to be globals.
WNDPROC gMetricHostProc = nullptr;
bool gRefuseLinks = false;
// Stands in front of the host's procedure. Message 2077 carries a block with the operation at 0,
// the table at 4 and the status at 8; operation 1 on table 101 gets status 14 and never reaches
// the host. The flag is cleared at once, so one write is refused and the later ones pass through
// again.
LRESULT CALLBACK RefusingLinks(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 2077 && gRefuseLinks) {
        auto* block = reinterpret_cast<uint8_t*>(lp);
        if (bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 101) {
            bytes::store_i32(block, 8, 14);
            gRefuseLinks = false;
            return 0;
        }
    }
    return CallWindowProcA(gMetricHostProc, w, m, wp, lp);
}

TEST_F(MetricDialog, AnUpdateWhoseWritesFailIsShownAndChangesNothing) {
    Run([&](HWND d) {
        Pick(d, {"Order", "Amount"});
        Click(d, kAddUpdate);
    });
    // Taken after the first run has stored the metric and before the failing update, as the state
    // that must still be there afterwards.
    const auto metricsBefore = Records(100);
    const auto linksBefore = Records(101);
    // The host's procedure must be saved before the new one is installed, since RefusingLinks
    // forwards every other message through it.
    gMetricHostProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(host_, GWLP_WNDPROC));
    SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingLinks));
    Run([&](HWND d) {
        SelectListText(d, kList, "Order_Amount_IP");
        SetDlgItemTextA(d, kName, "Renamed");
        Pick(d, {"Order", "Count"});
        // Armed just before the click, so that the write refused belongs to this update, and
        // disarmed after it in case no write used the refusal up.
        gRefuseLinks = true;
        Click(d, kAddUpdate);
        gRefuseLinks = false;
    });
    // The host gets its own procedure back before the records are read, so the checks do not pass
    // through RefusingLinks.
    SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gMetricHostProc));
    ASSERT_EQ(presenter().boxes().size(), 1u);
    EXPECT_NE(presenter().boxes()[0].text.find("14"), std::string::npos) << presenter().boxes()[0].text;
    EXPECT_EQ(Records(100), metricsBefore);
    auto linksAfter = Records(101);
    ASSERT_EQ(linksAfter.size(), linksBefore.size());
    // Compared from byte 4 on, because the first four bytes are the link's own key: a link may
    // come back under another key, but metric, step, field and the rest must be equal.
    for (size_t i = 0; i < linksAfter.size(); ++i)
        EXPECT_EQ(std::vector<uint8_t>(linksAfter[i].begin() + 4, linksAfter[i].end()), std::vector<uint8_t>(linksBefore[i].begin() + 4, linksBefore[i].end()));
}

// What the dialog asked of the host's table hold (messages 1924 and 1925), with the host's answers.
struct TableHold {
    UINT message;
    WPARAM table;
    LPARAM value;
    LRESULT answer;
};
WNDPROC gHoldHostProc = nullptr;
// Filled by RecordingHolds in order of arrival and kept between tests, so a test has to clear it
// before it starts.
std::vector<TableHold> gHolds;
LRESULT CALLBACK RecordingHolds(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // The host is called first, because its answer is part of what is recorded. The dialog gets
    // that answer unchanged, so the recording does not alter what it does.
    const LRESULT answer = CallWindowProcA(gHoldHostProc, w, m, wp, lp);
    if ((m == 1924 || m == 1925) && wp == 100) gHolds.push_back({m, wp, lp, answer});
    return answer;
}

UINT ItemState(HWND tree, HTREEITEM item) {
    TVITEMA info{};
    info.mask = TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    info.hItem = item;
    // Asks for all state bits, from which callers pick the bold one. The state stays 0 when the
    // item cannot be read, which looks the same as an item that is not bold.
    info.stateMask = 0xFFFF;
    SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&info));
    return info.state;
}

// Gives the normal picture and the one shown while selected. An item that cannot be read leaves
// (0, 0), which equals neither the structure pair (0, 1) nor the field pair (2, 2).
std::pair<int, int> ItemImages(HWND tree, HTREEITEM item) {
    TVITEMA info{};
    info.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    info.hItem = item;
    SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&info));
    return {info.iImage, info.iSelectedImage};
}

// While the dialog is open it holds table 100: its first request enters the table (1924, field 0),
// so that every read of the table meanwhile finds it held (answer 2); it lets the table go with the
// code it got when it closes (1925, field 0 in the low half, the code in the high half). Its tree
// shows the pictures 16 by 12 of a structure (closed, open) and of a field, and a listed metric's
// field is found, selected and marked in bold.
TEST_F(MetricDialog, HoldsTable100WhileOpen_ShowsPicturesAndMarksTheFoundField) {
    gHolds.clear();
    gHoldHostProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(host_, GWLP_WNDPROC));
    SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingHolds));
    Run([&](HWND d) {
        // Must stop here when nothing was recorded, since the lines below read the first entry.
        ASSERT_FALSE(gHolds.empty());
        EXPECT_EQ(gHolds[0].message, 1924u);
        EXPECT_EQ(LOWORD(gHolds[0].value), 0);
        EXPECT_TRUE(gHolds[0].answer == 0 || gHolds[0].answer == 1) << gHolds[0].answer;
        HWND tree = GetDlgItem(d, kTree);
        const HIMAGELIST images = static_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
        EXPECT_EQ(ImageList_GetImageCount(images), 3);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images, &cx, &cy);
        EXPECT_EQ(cx, 16);
        EXPECT_EQ(cy, 12);
        EXPECT_EQ(ItemImages(tree, FindItem(tree, {"Order"})), std::make_pair(0, 1));
        EXPECT_EQ(ItemImages(tree, FindItem(tree, {"Order", "Amount"})), std::make_pair(2, 2));
        // The inner Order has no children in the tree but still shows the structure pictures, so
        // the picture follows the type and not the children.
        EXPECT_EQ(ItemImages(tree, FindItem(tree, {"Order", "Order"})), std::make_pair(0, 1));
        Pick(d, {"Order", "Amount"});
        Click(d, kAddUpdate);
        SelectListText(d, kList, "Order_Amount_IP");
        const HTREEITEM found = FindItem(tree, {"Order", "Amount"});
        EXPECT_EQ(static_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), found);
        EXPECT_NE(ItemState(tree, found) & TVIS_BOLD, 0u);
        EXPECT_EQ(ItemState(tree, FindItem(tree, {"Order", "Note"})) & TVIS_BOLD, 0u);
        // Starts at 1 because entry 0 is the request that took the hold and was answered 0 or 1;
        // each later 1924 must find the table held.
        for (size_t i = 1; i < gHolds.size(); ++i) {
            if (gHolds[i].message == 1924) {
                EXPECT_EQ(gHolds[i].answer, 2) << "read " << i << " finds the table held";
            }
        }
    });
    SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gHoldHostProc));
    // At least two entries are needed, so that the first and the last are different messages: the
    // one that takes the hold and the one that lets it go.
    ASSERT_GE(gHolds.size(), 2u);
    EXPECT_EQ(gHolds.back().message, 1925u);
    EXPECT_EQ(LOWORD(gHolds.back().value), 0);
    // With an opening answer of 1 the closing value would be 0x00010000: low half 0 for the field,
    // high half 1 for the code. Both sides are cut to 16 bits because only half of the value
    // carries the code.
    EXPECT_EQ(static_cast<int16_t>(HIWORD(gHolds.back().value)), static_cast<int16_t>(gHolds[0].answer));
}

// A form with no usable data type is refused with 1116 before the missing field choice (1117): an
// empty form gives 1116; a form whose type still shows a chosen field's after the tree was filled
// again gives 1117.
TEST_F(MetricDialog, NoUsableTypeIsSaidBeforeNoFieldChosen) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Typed_Name");
        Click(d, kAddUpdate);
        Pick(d, {"Order", "Amount"});
        // CheckRadioButton only moves the mark and sends no command, so the click after it is what
        // makes the dialog react.
        CheckRadioButton(d, 1030, 1031, 1031);  // Output: the tree is filled again, the type stays INT
        Click(d, 1031);
        EXPECT_EQ(Text(d, kType), "INT");
        Click(d, kAddUpdate);
    });
    ASSERT_EQ(presenter().boxes().size(), 2u);
    EXPECT_EQ(presenter().boxes()[0].text, Catalogue(1116));
    EXPECT_EQ(presenter().boxes()[1].text, Catalogue(1117));
    EXPECT_TRUE(Records(100).empty());
}

constexpr int kSensorName = 101, kSensorType = 107, kReturnType = 108, kSensorField = 109, kSensorAdd = 201;

class SensorDialog : public FieldsFixture {
protected:
    // Runs the dialog's posted messages first: it lays out its parts once the platform has placed them.
    void Run(const std::function<void(HWND)>& drive) {
        presenter().onDialog("SENSOR", [&](HWND d) {
            MSG m;
            while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
            drive(d);
            if (IsWindow(d)) Click(d, IDCANCEL);
        });
        _Old_Sensors(0, host_, frame_);
    }
    // Both rectangles are in screen coordinates and the dialog's includes its border. A dialog
    // ending at 310 with a frame ending at 300 gives 10, the gap expected for the last frame of
    // each layout.
    static int BottomGap(HWND d, int frame) {
        RECT dialog{}, box{};
        GetWindowRect(d, &dialog);
        GetWindowRect(GetDlgItem(d, frame), &box);
        return dialog.bottom - box.bottom;
    }
    // What the host's data-field tree sends when the user picks Order.Amount.
    static void SendFieldChoice(HWND d) {
        // Two path steps: 24 bytes are two groups of three numbers, 90 bytes are two names of 45,
        // and 8 bytes hold the two handles. GHND clears the memory, so the names are terminated
        // and the third number of the first group is 0 without being written.
        HGLOBAL triples = GlobalAlloc(GHND, 24), names = GlobalAlloc(GHND, 90), pair = GlobalAlloc(GHND, 8);
        auto* t = static_cast<uint8_t*>(GlobalLock(triples));
        // The groups read field, array, member: {1, -1, 0} for Order and {2, 0, 1} for Amount, the
        // same values that the stored links carry.
        bytes::store_i32(t, 0, 1);
        bytes::store_i32(t, 4, -1);
        bytes::store_i32(t, 12, 2);
        bytes::store_i32(t, 16, 0);
        bytes::store_i32(t, 20, 1);
        GlobalUnlock(triples);
        auto* n = static_cast<uint8_t*>(GlobalLock(names));
        std::memcpy(n, "Order", 5);
        std::memcpy(n + 45, "Amount", 6);
        GlobalUnlock(names);
        auto* p = static_cast<uint8_t*>(GlobalLock(pair));
        // The handles are stored as 32-bit numbers, and each block is unlocked before the message
        // goes out, so the receiver can lock and free it.
        bytes::store_u32(p, 0, triples);
        bytes::store_u32(p, 4, names);
        GlobalUnlock(pair);
        // The three blocks belong to the dialog from here on, so they are not freed in this
        // helper.
        SendMessageA(d, 2261, 2, static_cast<LPARAM>(pair));
    }
};

TEST_F(SensorDialog, TypesPresetTheReturnTypeAndFitTheDialogToTheirPart) {
    Run([&](HWND d) {
        EXPECT_EQ(BottomGap(d, 130), 10);
        SelectComboText(d, kSensorType, "COUNT");
        EXPECT_EQ(Text(d, kReturnType), "INT");
        EXPECT_EQ(BottomGap(d, 131), 10);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kSensorField)));
        SelectComboText(d, kSensorType, "FIELD");
        // COUNT fixes its return type as INT, while FIELD has none until a field is chosen and
        // shows INVALID.
        EXPECT_EQ(Text(d, kReturnType), "INVALID");
        EXPECT_EQ(BottomGap(d, 133), 10);  // the tree's frame follows the field frame
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 9003)));
        // Button 205 brings back the layout the dialog opened with, in which frame 130 is the last
        // one.
        Click(d, 205);
        EXPECT_EQ(BottomGap(d, 130), 10);
    });
}

// Every shown control, the buttons at the right and the field tree included, lies inside the
// client area for each type, without the user resizing the window.
TEST_F(SensorDialog, EveryShownControlLiesInsideTheWindowForEachType) {
    Run([&](HWND d) {
        // The empty entry checks the dialog as it opens, before a type is chosen.
        const char* const types[] = {"", "COUNT", "FIELD", "ACTIVITY INPUT FIELD", "Business Measure"};
        for (const char* type : types) {
            SCOPED_TRACE(type);
            if (*type) SelectComboText(d, kSensorType, type);
            RECT client{};
            GetClientRect(d, &client);
            for (int id : {2, 205, 201, 203, 204, 302, 101, 107, 108, 109, 9003, 112, 130, 131, 132, 133, 103, 104}) {
                HWND control = GetDlgItem(d, id);
                // Each type shows only some of these controls, so a hidden or absent one is
                // skipped and not counted as a failure.
                if (!control || !IsWindowVisible(control)) continue;
                RECT box{};
                GetWindowRect(control, &box);
                POINT topLeft{box.left, box.top}, bottomRight{box.right, box.bottom};
                ScreenToClient(d, &topLeft);
                ScreenToClient(d, &bottomRight);
                EXPECT_GE(topLeft.x, 0) << id;
                EXPECT_GE(topLeft.y, 0) << id;
                // The right and bottom edges of a rectangle lie just outside it, so a control that
                // ends exactly at the client edge is still inside.
                EXPECT_LE(bottomRight.x, client.right) << id;
                EXPECT_LE(bottomRight.y, client.bottom) << id;
            }
        }
    });
}

TEST_F(SensorDialog, AddChecksTheFieldAndNamesOfOtherProcesses) {
    TableRecord elsewhere(128, 0);
    bytes::store_i32(elsewhere.data(), 0, 9);
    bytes::store_padded(elsewhere.data(), 17, 36, "Speed");
    elsewhere[54] = 4;
    elsewhere[55] = 1;
    ASSERT_EQ(Add(100, elsewhere), 0);  // a field metric whose links lie in another process
    Run([&](HWND d) {
        // The metric Speed exists but has no links here, so the name list does not offer it. Its
        // name is still taken, as the second add shows.
        EXPECT_EQ(SendDlgItemMessageA(d, kSensorName, CB_GETCOUNT, 0, 0), 0);
        SetDlgItemTextA(d, kSensorName, "Total");
        SelectComboText(d, kSensorType, "FIELD");
        // FIELD presets INVALID, so a return type is picked by hand and the missing field is what
        // the add objects to.
        SendDlgItemMessageA(d, kReturnType, CB_SETCURSEL, 1, 0);
        Click(d, kSensorAdd);
        SetDlgItemTextA(d, kSensorName, "Speed");
        // COUNT needs no field, which leaves the name Speed as the only reason for the second
        // refusal.
        SelectComboText(d, kSensorType, "COUNT");
        Click(d, kSensorAdd);
    });
    ASSERT_EQ(presenter().boxes().size(), 2u);
    EXPECT_EQ(presenter().boxes()[0].text, "No Field is selected");
    EXPECT_EQ(presenter().boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    EXPECT_EQ(presenter().boxes()[1].text, "Name is duplicated in another process");
    EXPECT_EQ(Records(100).size(), 1u);
}

TEST_F(SensorDialog, AFieldFromTheHostsTreeIsStoredWithItsLinks) {
    Run([&](HWND d) {
        SelectComboText(d, kSensorType, "ACTIVITY INPUT FIELD");
        // Taken before the choice allocates its three blocks; an equal count afterwards means the
        // dialog has freed all of them.
        const size_t blocks = GlobalLiveCount();
        SendFieldChoice(d);
        EXPECT_EQ(GlobalLiveCount(), blocks) << "the path's three blocks are the dialog's to free";
        EXPECT_EQ(Text(d, kSensorField), "Order.Amount");
        EXPECT_EQ(Text(d, kSensorName), "Order_Amount_IP");
        EXPECT_EQ(Text(d, kReturnType), "INT");
        EXPECT_EQ(_Old_Sensors(0, host_, frame_), 0);  // a second one does not open
        EXPECT_EQ(_Manage_Sensors(0, host_, frame_), 0);
        Click(d, kSensorAdd);
        EXPECT_EQ(SendDlgItemMessageA(d, kSensorName, CB_GETCOUNT, 0, 0), 1);
    });
    EXPECT_TRUE(presenter().boxes().empty()) << Texts()[0];
    // Both entries were called while this dialog was open and returned 0, so still only one dialog
    // has been shown.
    EXPECT_EQ(presenter().dialogsShown().size(), 1u);
    ASSERT_EQ(Records(100).size(), 1u);
    EXPECT_EQ(Records(100)[0][54], 4);
    EXPECT_EQ(Records(101).size(), 2u);
}

// Closing frees the slot at once: a sensors dialog opened right after comes up.
TEST_F(SensorDialog, TheHostClosesAnOpenSensorsDialog) {
    // The handler also runs for the second dialog. In the first, depth becomes 1 and the handler
    // closes it and opens another; in the second, depth is 2 and it returns at once, so Run
    // cancels that one and the nesting ends. Run's IsWindow check covers the dialog already closed
    // here.
    int depth = 0;
    Run([&](HWND) {
        if (++depth > 1) return;
        _CloseSensorsDlg();
        _Old_Sensors(0, host_, frame_);
    });
    EXPECT_EQ(presenter().dialogsShown().size(), 2u);
}

// The expressions dialog over the same fields: the hidden list 108 holds the process's tasks, then
// its sub-processes, and a chosen metric shows its type and, in edit 107, its element and path.
class EquationLists : public FieldsFixture {
protected:
    void Run(const std::function<void(HWND)>& drive) {
        presenter().onDialog("EQUATION", [&](HWND d) {
            drive(d);
            if (IsWindow(d)) Click(d, IDCANCEL);
        });
        _Equation(0, host_, frame_);
    }
    // An unknown list answers the count with a negative number, so the loop does not run and the
    // result is empty. LB_GETTEXT takes no buffer size, so the texts have to stay below 256
    // characters.
    static std::vector<std::string> ListTexts(HWND d, int id) {
        std::vector<std::string> out;
        const LRESULT n = SendDlgItemMessageA(d, id, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[256] = {};
            SendDlgItemMessageA(d, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
};

TEST_F(EquationLists, ActivitiesListAndTheChosenMetricsElementAndPath) {
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(15, 1, 1, found));
    ASSERT_EQ(found.size(), 1u);
    // Only element 1 gets these two characters, so its entry reads "Check Order_07:" while "Ship
    // Goods_:" and "Billing_:" have nothing between the underscore and the colon.
    std::memcpy(found[0].data() + 248, "07", 2);
    ASSERT_EQ(WriteRepoRecordLocked(2, 15, found[0].data()), 0);
    TableRecord metric(128, 0);
    bytes::store_i32(metric.data(), 0, 7);
    bytes::store_i32(metric.data(), 8, 1);  // the element "Check Order"
    bytes::store_padded(metric.data(), 17, 36, "Paid");
    metric[53] = 255;
    metric[54] = 4;  // an activity's input field
    metric[55] = 1;  // INT
    ASSERT_EQ(Add(100, metric), 0);
    const int32_t steps[][5] = {{1, 7, 0, 1, -1}, {2, 7, 1, 2, 0}};  // key, metric, step, field, array
    for (const auto& step : steps) {
        TableRecord link(90, 0);
        // The five numbers go to bytes 0, 4, 8, 12 and 16, which puts the step at 8 and the field
        // at 12.
        for (int i = 0; i < 5; ++i) bytes::store_i32(link.data(), static_cast<size_t>(4 * i), step[i]);
        bytes::store_i32(link.data(), 20, step[2] == 0 ? 0 : 1);  // the member "Amount" of "Order"
        ASSERT_EQ(Add(101, link), 0);
    }
    Run([&](HWND d) {
        EXPECT_EQ(ListTexts(d, 108), (std::vector<std::string>{"Check Order_07:", "Ship Goods_:", "Billing_:"}));
        SelectListText(d, 102, "Paid");
        // Put together from bytes 54 and 55 of the record: 4 gives the text before the arrow, 1
        // gives INT. The path in edit 107 comes from the two links, with the element's list text
        // in front.
        EXPECT_EQ(Text(d, 106), "ACTIVITY INPUT FIELD->INT");
        EXPECT_EQ(Text(d, 107), "Check Order_07:Order.Amount");
    });
}

}  // namespace metric_sensor_test
