/*
 * Gives dialog tests a small process to work on and two ways to reach it: raw table records and
 * control messages. SetUp builds on the base fixture's host window, which then serves both the
 * library's requests and the catalogue lookups. The record helpers write at fixed byte offsets
 * straight into the tables, so a starting state does not depend on the dialogs under test, and
 * Records reads the outcome back. The control helpers change a control first and then send the
 * notification a user's action would cause, because the dialogs react to that notification.
 */
#include "measure_dialog_fixture.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_client.h"

#include <gtest/gtest.h>

#include <cstring>

void MeasureDialogFixture::SetUp() {
    HostWindowFixture::SetUp();
    presenter_ = std::make_unique<ScriptedPresenter>();
    process_ = newProcess("Order Handling");
    ASSERT_NE(process_, 0);
    ASSERT_EQ(addElement(1, "Check Order", 1), 0);
    ASSERT_EQ(addElement(2, "Ship Goods", 1), 0);
    ASSERT_EQ(addElement(3, "Billing", 4), 0);
    char none[500] = {};
    _Get_Measure_Syntax(0, host_, 0, none);  // the library's requests go to this host window
}

void MeasureDialogFixture::TearDown() {
    presenter_.reset();
    HostWindowFixture::TearDown();
}

std::vector<TableRecord> MeasureDialogFixture::Records(int32_t table) {
    std::vector<TableRecord> out;
    CopyRecordsInIndexOrder(table, 0, out);
    return out;
}

int32_t MeasureDialogFixture::Add(int32_t table, const TableRecord& record) {
    return WriteRepoRecordLocked(1, table, record.data());
}

void MeasureDialogFixture::AddLocation(int32_t key, const std::string& name, const std::vector<uint8_t>& detailTypes,
                                       uint8_t readOnly) {
    TableRecord header(100, 0);
    bytes::store_i32(header.data(), 0, key);
    bytes::store_padded(header.data(), 4, 36, name);
    header[40] = 255;
    bytes::store_i32(header.data(), 43, -1);
    bytes::store_i32(header.data(), 47, key);
    header[51] = readOnly;
    ASSERT_EQ(Add(105, header), 0);
    int32_t next = key * 100;
    for (uint8_t type : detailTypes) {
        // A detail starts as a copy of its header, so it shares the name, the read-only flag and
        // the owner key at offset 47; only its own key and type differ. Location 1 with two types
        // gets details 101 and 102.
        TableRecord detail = header;
        bytes::store_i32(detail.data(), 0, ++next);
        detail[40] = type;
        ASSERT_EQ(Add(105, detail), 0);
    }
}

void MeasureDialogFixture::AddMeasure(int32_t key, const std::string& name, uint8_t type) {
    TableRecord r(100, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_padded(r.data(), 4, 36, name);
    r[40] = type;
    ASSERT_EQ(Add(104, r), 0);
}

// A master of 0 marks the command as a master itself; a derived command has its master's key
// there. The name is copied without padding, so the zeros already in the record end it.
void MeasureDialogFixture::AddCommand(int32_t key, int32_t measure, int32_t location, int32_t expression, int32_t master) {
    TableRecord r(100, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, location);
    const std::string name = "COMMAND " + std::to_string(key);
    std::memcpy(r.data() + 8, name.data(), name.size());
    bytes::store_i32(r.data(), 45, -1);
    bytes::store_i32(r.data(), 53, measure);
    bytes::store_i32(r.data(), 57, expression);
    bytes::store_i32(r.data(), 65, master);
    ASSERT_EQ(Add(106, r), 0);
}

std::vector<std::string> MeasureDialogFixture::Texts() const {
    std::vector<std::string> out;
    for (const auto& b : presenter_->boxes()) out.push_back(b.text);
    return out;
}

std::string MeasureDialogFixture::Catalogue(int32_t number) {
    // A second presenter catches the box this lookup raises, so the test's own presenter does not
    // count it and checks on the number of boxes stay valid.
    ScriptedPresenter probe;
    HostServiceClient host;
    host.setHostWindow(host_);
    host.RequestShowCatalogError(frame_, number, 0);
    return probe.boxes().empty() ? std::string() : probe.boxes()[0].text;
}

void MeasureDialogFixture::Click(HWND d, int id) {
    // SendMessage returns only after the dialog has handled the click, so a test can check the
    // results on the next line.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(d, id)));
}

void MeasureDialogFixture::Check(HWND d, int id, bool on) {
    // CheckDlgButton sets the state without notifying the dialog, so the click follows, once the
    // new state can be read.
    CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED);
    Click(d, id);
}

std::string MeasureDialogFixture::Text(HWND d, int id) {
    char text[4200] = {};
    GetDlgItemTextA(d, id, text, sizeof text);
    return text;
}

void MeasureDialogFixture::SelectListText(HWND d, int id, const std::string& text) {
    const LRESULT at = SendDlgItemMessageA(d, id, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // The search ignores case, so entries that differ only in case are not told apart. A failed
    // assertion leaves this helper only; the calling test goes on.
    ASSERT_GE(at, 0) << text;
    SendDlgItemMessageA(d, id, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE of its own; without this message the dialog would not
    // load the selected entry.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(d, id)));
}

void MeasureDialogFixture::SelectComboText(HWND d, int id, const std::string& text) {
    const LRESULT at = SendDlgItemMessageA(d, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(at, 0) << text;
    SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // As with the list box, selecting by message does not notify the dialog, so the change is
    // announced by hand.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(d, id)));
}
