// A host window for Norrow that knows one integration-server application, key 5, whose
// collaboration attachment (table 44, kind 5) has the note "verb=Submit;collab=OrderCollab";
// Norrow asks it while the object lives, and the previous host comes back afterwards.
#pragma once

#include "platform/win32/window.h"

class CollaborationHost {
public:
    CollaborationHost();
    ~CollaborationHost();
    CollaborationHost(const CollaborationHost&) = delete;
    CollaborationHost& operator=(const CollaborationHost&) = delete;

private:
    HWND window_ = 0;
    HWND previous_ = 0;
};
