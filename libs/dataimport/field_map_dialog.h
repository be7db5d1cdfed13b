// The field-mapping step: the destination chosen among the twenty, source fields paired with its
// fields in two pick lists, the checks of Finish and the writing of the records.
#pragma once

#include "libs/dataimport/dec_list.h"
#include "libs/dataimport/destination_writer.h"
#include "libs/dataimport/import_source.h"

#include "platform/win32/types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace map_id {
constexpr int Template = 0;  // registered by name
constexpr int SourceName = 108;
constexpr int Destinations = 101;
constexpr int SourcePlace = 500;
constexpr int DestinationPlace = 501;
constexpr int TypeLabel = 104;
constexpr int TypeCombo = 103;
constexpr int Previous = 102;
}  // namespace map_id

class CFieldMapDialog {
public:
    CFieldMapDialog(CImportSource& source, const ImportDefaults& defaults) : source_(source), defaults_(defaults) {}
    // Runs "IDD_IMPORTDATADLG" modally: 1 Finish, 2 Cancel, 102 Previous.
    int32_t Run(HWND owner);
    INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    DecList* SourceList() { return sourceList_.get(); }
    DecList* DestinationList() { return destinationList_.get(); }
    CDestinationWriter* Writer() { return writer_.get(); }

private:
    bool Init(HWND dialog);
    void ChooseDestination();
    void ChooseType();
    void Finish();
    void End(int32_t result);

    CImportSource& source_;
    ImportDefaults defaults_;
    HWND dialog_ = 0;
    HWND owner_ = 0;
    std::unique_ptr<DecList> sourceList_;
    std::unique_ptr<DecList> destinationList_;
    std::unique_ptr<CDestinationWriter> writer_;
    int32_t destination_ = -1;
    std::vector<std::pair<std::string, int32_t>> phiTypes_;
};

// Dialog 120: the skip-record question; 104 "&Yes", 105 "Yes to &All", 2 "&Cancel".
int32_t AskSkipRecord(HWND owner, const std::string& message);
