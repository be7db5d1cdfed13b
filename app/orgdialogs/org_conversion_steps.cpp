// The locale question of a converted organisation (dialog 149) and the currency rename in the system
// data file.
#include "app/orgdialogs/org_conversion_steps.h"

#include "app/base/code_page_support.h"
#include "app/documents/organisation_files.h"
#include "shared/xmlencoding/code_page_locales.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/recordfiles/container_io.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Settles the code page a converted organisation is read in, and patches the first currency of the
// system data file. ChooseConvertedCodePage registers the template, resets the shared choice and
// opens the dialog; each radio click goes through ShowLocaleChoice, which records the choice, and
// the caller reads it back once the dialog has ended. RenameFirstSysFilesCurrency stands apart
// from this: it loads the whole file, changes the record and its directory entry in memory, and
// writes the file back only if those bytes differ.
constexpr int kCurrentLocaleButton = 1014;
constexpr int kLatinLocaleButton = 1003;
constexpr int kLocaleText = 1016;
constexpr int kLocaleChoiceCurrent = 1;
constexpr int kLocaleChoiceLatin = 2;

// Keeps the choice outside the dialog procedure, so that it can be read after the dialog is gone.
// Being static, it would carry over to the next opening if the caller did not reset it.
int& LocaleChoiceValue() {
    static int choice = kLocaleChoiceLatin;
    return choice;
}

void RegisterLocaleTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {.id = 0, .kind = "Button", .caption = "Choose Locale", .style = BS_GROUPBOX, .x = 7, .y = 7, .cx = 266, .cy = 42},
        {.id = kCurrentLocaleButton, .kind = "Button", .caption = "Current System Locale",
         .style = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, .x = 14, .y = 18, .cx = 250, .cy = 10},
        {.id = kLatinLocaleButton, .kind = "Button", .caption = "Default Latin Locale - US, Western Europe -",
         .style = BS_AUTORADIOBUTTON, .x = 14, .y = 32, .cx = 250, .cy = 10},
        {.id = kLocaleText, .kind = "Static", .caption = "", .x = 7, .y = 55, .cx = 266, .cy = 40},
        {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 114, .y = 100, .cx = 52,
         .cy = 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Select Locale of the Converted Organization";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    dialog.cx = 280;
    dialog.cy = 121;
    RegisterDialogTemplate(0, MAKEINTRESOURCE(149), dialog);
    registered = true;
}

// Records the choice and shows its explanation in one step, so that the text on screen matches the
// value that will be returned.
void ShowLocaleChoice(HWND dialog, int choice) {
    LocaleChoiceValue() = choice;
    std::string text;
    if (choice == kLocaleChoiceLatin) {
        text = "The default locale is Latin Locale - US, Western Europe -If you choose this option, The Organization will be "
               "opened as Read Only Organization And Changes can not be saved";
    } else {
        text = "Your Current Locale is ";
        // When there is no locale name for the system's page the pointer is null, and the sentence
        // ends without one.
        if (const char* name = CodePageLocaleName(static_cast<int32_t>(GetACP()))) text += name;
        text += "\nIf you choose this option, The Organization will be opened normally, Latin Locale - US, Western Europe - "
                "data will not be affected.";
    }
    SetDlgItemTextA(dialog, kLocaleText, text.c_str());
}

INT_PTR SelectLocaleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // CheckRadioButton takes the lowest and the highest id of the group, so 1003 is passed
        // before 1014 although button 1014 stands first in the dialog.
        CheckRadioButton(dialog, kLatinLocaleButton, kCurrentLocaleButton, kLatinLocaleButton);
        ShowLocaleChoice(dialog, kLocaleChoiceLatin);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kLatinLocaleButton: ShowLocaleChoice(dialog, kLocaleChoiceLatin); return TRUE;
        case kCurrentLocaleButton: ShowLocaleChoice(dialog, kLocaleChoiceCurrent); return TRUE;
        // OK goes through WM_CLOSE, so the button and the closing of the window end the dialog in
        // one place.
        case IDOK: SendMessageA(dialog, WM_CLOSE, 0, 0); return TRUE;
        default: return FALSE;
        }
    case WM_CLOSE:
        EndDialog(dialog, LocaleChoiceValue());
        return TRUE;
    default:
        return FALSE;
    }
}


}  // namespace

int32_t ChooseConvertedCodePage(HWND owner) {
    const int32_t system = static_cast<int32_t>(GetACP());
    // Only a supported page other than 1252 leaves something to ask. If 1250 is the system's page
    // and supported, the user gets 1250 or 1252; on a 1252 system no dialog appears.
    if (system == 1252 || IsSupportedCodePage() == 0) return 1252;
    RegisterLocaleTemplate();
    // The result is taken from this value and not from what DialogBoxParamA returns, so a dialog
    // that does not open yields 1252.
    LocaleChoiceValue() = kLocaleChoiceLatin;
    DialogBoxParamA(0, MAKEINTRESOURCE(149), owner, SelectLocaleDlgProc, 0);
    return LocaleChoiceValue() == kLocaleChoiceCurrent ? system : 1252;
}

std::string SystemDataFilePath() { return RepoSysFilesPath(); }

int32_t RenameFirstSysFilesCurrency(const std::string& path) {
    ContainerReader reader;
    if (!reader.open(path) || reader.size() > 0x7FFFFFFF) return 1;
    std::vector<uint8_t> file(static_cast<size_t>(reader.size()));
    // The loop below loads directory entries straight from the buffer, so a file shorter than the
    // directory is refused first.
    if (file.size() < static_cast<size_t>(kSysFilesHeaderEntries * kContainerDirEntrySize) ||
        !reader.read(0, file.data(), reader.size()))
        return 1;
    for (int32_t i = 0; i < kSysFilesHeaderEntries; ++i) {
        uint8_t* at = file.data() + i * kContainerDirEntrySize;
        ContainerDirEntry entry = LoadDirEntry(at);
        if (entry.table != records::currency_record::table.number) continue;
        // The whole room the header names must lie in the file before a byte of it is changed.
        const int64_t room = RecordSpaceBytes(entry.capacity, static_cast<int32_t>(records::currency_record::size.bytes));
        // A capacity below 1 leaves no first record to change, and an offset inside the directory
        // would let the new name overwrite the entries.
        if (entry.capacity < 1 || room < 0 || entry.offset < kSysFilesHeaderEntries * kContainerDirEntrySize ||
            !reader.fits(entry.offset, room))
            return 1;
        uint8_t* first = file.data() + entry.offset;
        const size_t recordBytes = records::currency_record::size.bytes;
        // Taken before the change, so that the comparison below can tell whether anything has to
        // be written.
        const std::vector<uint8_t> was(first, first + recordBytes), entryWas(at, at + kContainerDirEntrySize);
        const char name[] = "US Dollar(United States) - English";
        bytes::store_padded(first, records::currency_record::name.offset, records::currency_record::name.width, name);
        bytes::store_i32(first, records::currency_record::locale_id.offset, 1033);
        entry.recordSize = static_cast<int32_t>(recordBytes);
        StoreDirEntry(at, entry);
        // A file renamed before (by an earlier upgrade) is left as it is.
        if (std::equal(was.begin(), was.end(), first) && std::equal(entryWas.begin(), entryWas.end(), at)) return 0;
        return WriteFileAtomically(path.c_str(), file.data(), file.size()) ? 0 : 1;
    }
    return 1;
}
