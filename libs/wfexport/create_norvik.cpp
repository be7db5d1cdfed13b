// The workflow definition export entry: builds the export view in the MDI child, runs its start
// (loading, validation, the first layout) and checks the current process for the integration
// server.
#include "libs/wfexport/wfexport.h"

#include "libs/wfexport/export_view.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_model_records.h"

#include <array>

namespace {

namespace pr = records::process_record;

constexpr uint8_t kFirstRelease = 12;
constexpr uint8_t kLastRelease = 17;
constexpr int32_t kIntegrationServerCode = 20;
constexpr int32_t kOtherProcessCode = 21;

}  // namespace

// Gives 0 when the process validates, 1 when the window cannot be made or validation fails, and
// the child's instance handle when the child belongs to another module.
extern "C" int32_t _Create_Norvik(HINSTANCE instance, HWND host, HWND child, HGLOBAL drawingSettings, int32_t target,
                                  uint8_t option) {
    LibraryHost().setHostWindow(host);
    // A child that the main program made without naming an instance is its own.
    const auto childInstance = static_cast<HINSTANCE>(GetWindowLongA(child, GWL_HINSTANCE));
    if (childInstance != 0 && childInstance != instance) {
        if (drawingSettings != 0) GlobalFree(drawingSettings);  // nobody else would
        return static_cast<int32_t>(childInstance);
    }
    // Both bounds count: 12 and 17 pass through, while 11 and 18 become 0. The check comes before
    // the cast, so a large value cannot wrap into the range.
    const uint8_t targetByte = target >= kFirstRelease && target <= kLastRelease ? static_cast<uint8_t>(target) : 0;
    auto* view = new CKvlExportView(child, host, drawingSettings, targetByte, option);
    if (view->toolBar->rememberedState != KitButtonDisabled) {
        for (int32_t button : {kvl_button::Generate, kvl_button::Print, kvl_button::Exit})
            view->SetButton(button, KitButtonDisabled);
        view->toolBar->rememberedState = kvl_button::WaitingForLayouts;
    }
    view->CreateKitWindow();
    // The view is deleted only on this path; the later return of 1 leaves it in place.
    if (view->window == 0) {
        delete view;
        return 1;
    }
    view->StartRoutine();

    const HostServiceClient& client = view->hostClient();
    const int32_t current = client.RequestCurrentProcessId();
    // Starts zeroed, so bytes the request does not fill read as 0.
    std::array<uint8_t, kvl_view::ProcessRecordBlock> record{};
    client.RequestReadOpenProcessRecord(current, record.data());
    int32_t code = kOtherProcessCode;
    // Generate is disabled for this kind even if validation then succeeds; the code is used only
    // when it fails.
    if (record[pr::diagram_kind.offset] == kvl_view::IntegrationServerProcess) {
        view->SetButton(kvl_button::Generate, KitButtonDisabled);
        code = kIntegrationServerCode;
    }
    // A result of 0 means valid. Otherwise the message gets the code and the trimmed process name
    // from the record.
    if (ValidateJyProcessC(current, host, 0) == 0) return 0;
    MsgValidationError(code, bytes::load_trimmed(record.data(), pr::name.offset, pr::name.width).c_str(), host);
    view->SetButton(kvl_button::IntegrationServer, KitButtonDisabled);
    return 1;
}
