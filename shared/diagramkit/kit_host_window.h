// A kit window that talks to the main program: it keeps the host-services window and runs
// repository requests through message 1224 in the host window's block (a host window without one
// gets a zeroed 20-byte block; without a host window a request answers status 1 and echoes itself).
#pragma once

#include "shared/diagramkit/kit_window.h"
#include "shared/hostclient/host_client.h"

class CKitHostWindow : public CKitWindow {
public:
    CKitHostWindow(CKitWindow* parent, HINSTANCE instance, HWND hostWindow);

    HWND hostWindow() const { return host_.hostWindow(); }
    void setHostWindow(HWND window) { host_.setHostWindow(window); }
    const HostServiceClient& hostClient() const { return host_; }
    HostRepoReply KitRepositoryRequest(const HostRepoRequest& request) const { return host_.SendHostRequest(request); }

private:
    HostServiceClient host_;
};
