// The host link of the tree dialogs, their message box and string table, and the table locks.
#include "libs/trees/tree_host.h"

#include "libs/trees/trees.h"
#include "platform/win32/presenter.h"

#include <map>

// Carries the tree dialogs' requests to the host and supplies the texts and the message box they
// show. A CHostLink sends through its own client, bound to one host window, while the error box,
// the exported getter and the TreeTableLock made without a link use the library-wide client, whose
// window the dialog exports set before they build a dialog. TreeTableLock asks for its lock on
// construction and hands back the code it got on destruction, so the lock follows the object's
// scope.
extern "C" HWND ArborellHostWindow() { return LibraryHost().hostWindow(); }

CHostLink::CHostLink(HWND host) { client_.setHostWindow(host); }
CHostLink::~CHostLink() = default;

HostRepoReply CHostLink::SendRequest(int32_t operation, int32_t table, int32_t argument, int32_t indexField,
                                     uint32_t keyOrRecord) const {
    return client_.SendHostRequest(HostRepoRequest{operation, table, argument, indexField, keyOrRecord});
}

int32_t CHostLink::LockTable(int32_t table, int32_t keyField) const { return client_.RequestLockRepoTable(table, keyField); }

int32_t CHostLink::ReleaseTable(int32_t code, int32_t table, int32_t keyField) const {
    return client_.RequestReleaseRepoTable(code, table, keyField);
}

int ShowTreeErrorBox(HWND owner, const std::string& text, const char*, UINT style) {
    const HostServiceClient& host = LibraryHost();
    std::string caption;
    if (host.RequestGetHostValue(6) != 0) caption = "Zelt Kestrelle Error";
    // Tested last, so this caption replaces the first when both conditions hold; 4307 passes, 4306
    // does not.
    if (host.RequestGetHostValue(13) > 4306) caption = "Norvik Velmora Kestrelle Error";
    return MessageBoxA(owner, text.c_str(), caption.c_str(), style);
}

// Reads exactly width bytes from the offset, so the record must hold them all. The cut at the zero
// comes before the trimming, so bytes after it never count.
std::string TrimmedRecordText(const uint8_t* record, size_t offset, size_t width) {
    std::string text(reinterpret_cast<const char*>(record) + offset, width);
    text = text.substr(0, text.find('\0'));
    const size_t first = text.find_first_not_of(' ');
    // A blank or empty field ends here, so the search below is sure to find a character. Two
    // blanks, AB and one blank give first 2, last 3 and length 2.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TreeString(int id) {
    static const std::map<int, std::string> strings = {
        {2, "Cannot save data structures, the file could not be opened."},
        {3, "Some data fields could not be deleted. Save aborted."},
        {4, "Failed to write data structures to file. Save aborted"},
        {5, "Failed to save file."},
        {6, "New Drenn Name is invalid. Old value is restored.\n Max Length 36 Character and can't start with numeric value."},
        {8, "Repeated Drenn Name"},
        {9, "Recursive structures has been detected and adjusted"},
        {10, "Invalid global container\n\t Fields within global container struct can't be an array."},
        {11, "Invalid global container\n\t Fields within global container structure shoudn't be duplicated."},
        {12, "Do you want to save changes?"},
        {14, "Recursive loop has been detected and adjusted"},
        {17, "New System Manager name is invalid. Old value is restored.\n Max Length 80 Byte and can't start with numeric value."},
        {18, "Repeated System Manager Name"},
        {19, "Repeated Resource Name"},
        {20, "Repeated Drenn Name\nSwitch mode to Drenn mode to solve the repetition."},
        {21, "Repeated System Manager Name\nSwitch mode to Drenn mode to solve the repetition."},
        {22, "Available Number is not a valid number.\n Max Available Number = 99,999.\n Old value will be restored"},
        {23, "Array Number is not a valid number.\n Max Array Number = 99,999.\n Old value will be restored"},
    };
    auto it = strings.find(id);
    return it == strings.end() ? std::string() : it->second;
}

TreeTableLock::TreeTableLock(int32_t table, int32_t field)
    : client_(LibraryHost()), table_(table), field_(field), code_(client_.RequestLockRepoTable(table, field)) {}

// Keeps a reference to the link's client, so the link must outlive the lock. code_ must stay
// declared after client_, since its initialiser calls through it.
TreeTableLock::TreeTableLock(const CHostLink& link, int32_t table, int32_t field)
    : client_(link.Client()), table_(table), field_(field), code_(client_.RequestLockRepoTable(table, field)) {}

TreeTableLock::~TreeTableLock() {
    // 0 is a valid code, so only a negative one skips the release.
    if (code_ >= 0) client_.RequestReleaseRepoTable(code_, table_, field_);
}
