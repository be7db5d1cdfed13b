// The table of numbered host services and its dispatcher (internal to the frame). Each service
// group file contributes its entries; HostServicesWndProc asks DispatchHostService first and sends
// every number it does not know to DefWindowProc.
#pragma once

#include "app/frame/host_services.h"
#include "platform/win32/types.h"
#include "shared/hostclient/host_call_blocks.h"

#include <cstddef>
#include <cstdint>
#include <span>

// What a service gets: the message's values and, where it takes an argument block, a view of it.
struct HostCall {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HostBlock block;
};

// How a service takes its arguments.
enum class HostArgs : uint8_t {
    Values,        // wParam/lParam only; the service's value is the result
    ValuesBlock,   // values, and lParam must address the block; the service's value is the result
    Block,         // lParam addresses the block; the result is DefWindowProc's (0)
    NoBlock,       // a block service that reads nothing; the result is DefWindowProc's (0)
};

using HostServiceFn = LRESULT (*)(HostCall& call);

struct HostServiceEntry {
    UINT number;
    HostArgs args;
    hblock::Size size;  // the block's layout size (0 for services without a block)
    HostServiceFn run;
};

// The size of the entries of services without a block.
inline constexpr hblock::Size kNoBlockSize{0};

// Runs the service of the number; false when the number is not served.
bool DispatchHostService(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The entries of each service group (host_services_*.cpp).
std::span<const HostServiceEntry> ProcessHostServices();
std::span<const HostServiceEntry> TextHostServices();
std::span<const HostServiceEntry> RecordHostServices();
std::span<const HostServiceEntry> DialogHostServices();
std::span<const HostServiceEntry> DrawingHostServices();
std::span<const HostServiceEntry> DiagramHostServices();
std::span<const HostServiceEntry> SettingHostServices();

// The address that a block field or an lParam value stands for, as a typed pointer.
template <class T>
T* HostAddress(void* address) {
    return static_cast<T*>(address);
}
inline void* LParamAddress(LPARAM lParam) { return reinterpret_cast<void*>(lParam); }
