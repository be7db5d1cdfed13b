// _com_error and the system texts of the HRESULTs it is thrown with.
#include "platform/com/com_error.h"

#include <cstdio>
#include <utility>

namespace {

std::string SystemText(HRESULT hr) {
    switch (hr) {
    case E_POINTER: return "Invalid pointer";
    case E_FAIL: return "Unspecified error";
    case E_OUTOFMEMORY: return "Ran out of memory";
    case E_INVALIDARG: return "The parameter is incorrect.";
    case E_ACCESSDENIED: return "Access is denied.";
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_UNEXPECTED: return "Catastrophic failure";
    default: break;
    }
    char text[40];
    std::snprintf(text, sizeof text, "Unknown error 0x%08X", static_cast<unsigned>(hr));
    return text;
}

}  // namespace

_com_error::_com_error(HRESULT hr, std::string description)
    : hr_(hr), message_(SystemText(hr)), description_(std::move(description)) {}

_com_error::~_com_error() = default;

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }
