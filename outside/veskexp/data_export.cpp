// The data export entry of Veskexp: the rows and columns of the table window named in the settings
// block, as the table shows them, asked of the host and written to a file the user names, as
// tab-delimited text or as a workbook (the result tables' own sheet export).
#include "outside/veskexp/veskexp.h"

#include "shared/hostclient/library_host.h"
#include "shared/sheetgrid/sheet_export.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

#include <string>
#include <vector>

namespace {

constexpr size_t kTableWindowAt = 16;
constexpr char kCaption[] = "Export Data";

HWND TableWindowOf(HGLOBAL settings) {
    const auto* b = settings && GlobalSize(settings) >= kDataExportSettingsBytes
                        ? static_cast<const uint8_t*>(GlobalLock(settings))
                        : nullptr;
    if (!b) return 0;
    const HWND table = static_cast<HWND>(bytes::load_u32(b, kTableWindowAt));
    GlobalUnlock(settings);
    return table;
}

// The texts of the host's block: `count` zero-ended texts, fewer when the block ends early.
std::vector<std::string> TextsOf(HGLOBAL block, size_t count) {
    std::vector<std::string> texts;
    const auto* b = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!b) return texts;
    const size_t size = GlobalSize(block);
    for (size_t at = 0; texts.size() < count && at < size;) {
        size_t end = at;
        while (end < size && b[end] != '\0') ++end;
        texts.emplace_back(b + at, end - at);
        at = end + 1;
    }
    GlobalUnlock(block);
    return texts;
}

}  // namespace

extern "C" void EXPORTFILES(HWND frame, HWND host, HGLOBAL settings) {
    const HWND table = TableWindowOf(settings);
    if (settings) GlobalFree(settings);
    if (host && !LibraryHost().hostWindow()) LibraryHost().setHostWindow(host);
    int32_t columns = 0, rows = 0;
    HGLOBAL block = table ? LibraryHost().RequestTableWindowTexts(table, &columns, &rows) : 0;
    const std::vector<std::string> texts =
        columns > 0 && rows >= 0 ? TextsOf(block, static_cast<size_t>(columns) * (static_cast<size_t>(rows) + 1))
                                 : std::vector<std::string>{};
    if (block) GlobalFree(block);
    if (texts.empty()) {
        MessageBoxA(frame, "There is no table to export: open a table view first.", kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (rows == 0) {
        MessageBoxA(frame, "The table has no rows to export.", kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const size_t width = static_cast<size_t>(columns);
    const std::vector<std::string> headings(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(width));
    const auto cell = [&](int32_t row, int32_t column, std::string* text) {
        const size_t at = static_cast<size_t>(row) * width + static_cast<size_t>(column - 1);
        if (at >= texts.size()) return false;
        *text = texts[at];
        return true;
    };
    ExportTableToSheet(frame, headings, cell, rows, columns);
}
