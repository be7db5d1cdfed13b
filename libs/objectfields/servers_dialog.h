// The servers dialog (code 7 of _Call_fields, template "SERVER"): the organisation's servers, each
// with a name, a communication protocol and node, a delivery protocol and node and a database name;
// and the node-name rule that the application sheet shares.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Protocols of server and delivery nodes.
namespace server_protocol {
constexpr int32_t kAppc = 0;
constexpr int32_t kTcpIp = 1;
constexpr int32_t kLocal = 2;
}  // namespace server_protocol

// Runs the dialog modally over `owner` (`kind` travels in the high word of the init value). Returns 1.
int32_t RunServerDialog(HWND owner, int32_t kind);

// The node-name rule: 0 when the node text suits the protocol, else 1. `text` is a buffer of at
// least 70 bytes: the text is trimmed in place, and a text of 16 characters or fewer has its
// buffer zeroed after it up to byte 17. TCP/IP: four numbers from 0 to 255 joined by three dots;
// APPC: up to 8 capitals or digits, a dot, then capitals or digits; LOCAL: empty only; an empty
// node always suits.
int32_t ValidateServerNodeName(int32_t protocol, char* text);
// 1 when every character is an English letter or a digit and none is a lower-case letter, else 0.
int32_t IsUpperAlnumText(const char* text);
