// A fixture with the repository started, an organisation, and the main program's host-services
// window under a small frame, as the libraries meet it at run time.
#pragma once

#include "app/testing/organisation_fixture.h"

class HostWindowFixture : public OrganisationFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND frame_ = 0;
    HWND host_ = 0;
};
