// A process with two tasks and a sub-process behind the main program's host-services window, the
// scripted presenter, and helpers to read and write the measure tables and drive dialogs.
#pragma once

#include "libs/measures/measures.h"
#include "libs/tests/host_window_fixture.h"

#include "platform/testing/scripted_presenter.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using TableRecord = std::vector<uint8_t>;

class MeasureDialogFixture : public HostWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedPresenter& presenter() { return *presenter_; }
    // Every record of a table in key order.
    static std::vector<TableRecord> Records(int32_t table);
    static int32_t Add(int32_t table, const TableRecord& record);
    // A location header (key, name) with details of the given types.
    static void AddLocation(int32_t key, const std::string& name, const std::vector<uint8_t>& detailTypes,
                            uint8_t readOnly = 0);
    static void AddMeasure(int32_t key, const std::string& name, uint8_t type);
    static void AddCommand(int32_t key, int32_t measure, int32_t location, int32_t expression, int32_t master = 0);
    // Texts of the catalogue messages shown so far.
    std::vector<std::string> Texts() const;
    // The catalogue text of a message number.
    std::string Catalogue(int32_t number);

    static void Click(HWND d, int id);
    static void Check(HWND d, int id, bool on = true);
    static std::string Text(HWND d, int id);
    static void SelectListText(HWND d, int id, const std::string& text);
    static void SelectComboText(HWND d, int id, const std::string& text);

    int32_t process_ = 0;
    std::unique_ptr<ScriptedPresenter> presenter_;
};
