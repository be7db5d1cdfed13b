// One note of a long text of the repository, through a library's host window: the general note or
// a numbered note, extracted by the host from the notes text and trimmed of blanks on both sides.
#pragma once

#include "shared/hostclient/host_client.h"

#include <cstdint>
#include <string>

// note -1 is the general note, 0 to 2 the numbered notes. Empty when there is no such long text.
std::string ReadHostNoteText(const HostServiceClient& host, int32_t textKey, int32_t note);
