// _com_error: the exception that carries a failed HRESULT out of code that reports failures by
// throwing (the model XML writer), with the text of its error information when the failing call
// gave one.
#pragma once

#include "platform/com/oleauto.h"

#include <exception>
#include <string>

class _com_error : public std::exception {
public:
    explicit _com_error(HRESULT hr, std::string description = std::string());
    ~_com_error() override;

    HRESULT Error() const noexcept { return hr_; }
    // The system's text for the HRESULT ("Invalid pointer", ...; "Unknown error 0x8000FFFF" else).
    const char* ErrorMessage() const noexcept { return message_.c_str(); }
    // What the failing call said about the failure; empty when it said nothing.
    const std::string& Description() const noexcept { return description_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    HRESULT hr_;
    std::string message_;
    std::string description_;
};

// Throws _com_error for the HRESULT.
[[noreturn]] void _com_issue_error(HRESULT hr);
