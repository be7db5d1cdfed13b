// Fixture of the host-services tests: an organisation, a parent window standing for the frame,
// the host-services window under it, and a library-side client bound to it. Blocks are built in
// byte vectors and passed by address, as a library does; the tests state the protocol's offsets as
// numbers rather than through the shared layouts, which the services use themselves.
#pragma once

#include "app/frame/host_services.h"
#include "app/testing/organisation_fixture.h"
#include "shared/hostclient/host_block_layouts.h"
#include "shared/hostclient/host_client.h"

#include <cstdint>
#include <string>
#include <vector>

// A host string by id, as a library reads it into its 32-byte buffer.
inline std::string ShortString(const HostServiceClient& client, int32_t id) {
    char text[32] = "";
    return client.RequestLoadShortString(id, text);
}

class HostServicesTest : public OrganisationFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends the message with the block's address in lParam.
    LRESULT send(UINT message, std::vector<uint8_t>& block, WPARAM wParam = 0);
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam);
    // A zeroed block of the layout's size, with `spare` canary bytes (0xA5) behind it.
    static std::vector<uint8_t> block(hblock::Size size, size_t spare = 0);
    // The same for a block whose size a test states as the protocol's number.
    static std::vector<uint8_t> block(uint32_t bytes, size_t spare = 0) { return block(hblock::Size{bytes}, spare); }

    // A combo box (or list box when `list`) child of the frame with the control id.
    HWND addControl(int id, bool list = false);
    // The texts and item data of a combo box's entries.
    static std::vector<std::string> comboTexts(HWND combo);
    static std::vector<LRESULT> comboData(HWND combo);

    HWND frame_ = 0;
    HWND host_ = 0;
    HostServiceClient client_;
};
