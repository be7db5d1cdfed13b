// Steps several object dialog tests take alike: choosing a combo entry as a user would, and laying a
// shape into the current diagram.
#pragma once

#include "app/diagram/model/diagram_model.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Selects the entry of combo `comboId` whose item data is `data` and tells the dialog of the change.
// False when no entry has that data.
inline bool PickComboEntryByData(HWND dialog, int comboId, int32_t data) {
    HWND combo = GetDlgItem(dialog, comboId);
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != data) continue;
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), static_cast<LPARAM>(combo));
        return true;
    }
    return false;
}

// Adds a diagram element of the kind over the rectangle, bound to the object key.
inline void AddDiagramShape(uint8_t kind, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t object) {
    namespace de = diagram_element;
    std::vector<uint8_t> e(de::kBytes, 0);
    bytes::store_i32(e.data(), de::kLeft, left);
    bytes::store_i32(e.data(), de::kTop, top);
    bytes::store_i32(e.data(), de::kRight, right);
    bytes::store_i32(e.data(), de::kBottom, bottom);
    e[de::kKind] = kind;
    bytes::store_i32(e.data(), de::kObjectId, object);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, kDiagramTable, 1, 0, e.data()).status, 0);
}
