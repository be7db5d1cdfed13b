// The connector-loop check of an imported document, and the shared modeless progress dialog
// (template 12002) that shows it and offers "Skip Validation".
#pragma once

#include "platform/win32/types.h"
#include "platform/xmldom/xmldom.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- Progress dialog ----
// The window the dialog is owned by, and that is disabled while the check runs (the main frame).
void SetProgressOwner(HWND owner);
HWND ProgressOwner();
// Opens the dialog or counts one more opener; the dialog's window.
HWND OpenProgressDialog();
// Counts one opener off; the last destroys the dialog.
void CloseProgressDialog();
// The dialog's window; 0 while it is closed.
HWND ProgressDialogWindow();
void SetProgressLine1(const std::string& text);
void SetProgressLine2(const std::string& text);
void SetProgressRange(int32_t low, int32_t high);
void SetProgressPosition(int32_t position);
// Set once the user asked to skip (the button, or closing the window); cleared when the dialog is
// made anew.
bool SkipRequested();

// ---- Connector-loop check ----
// One end of a connector: name (50), record number (3) and type (30), zero-padded; byte 254 first
// marks a field that could not be read, 255 the start of a search.
struct ConnectorEnd {
    static constexpr size_t kNameBytes = 50;
    static constexpr size_t kNumberBytes = 3;
    static constexpr size_t kTypeBytes = 30;
    static constexpr size_t kBytes = kNameBytes + kNumberBytes + kTypeBytes;
    uint8_t bytes[kBytes] = {};
    std::string Name() const;
    std::string Number() const;
    std::string Type() const;
    // All 83 bytes equal, ASCII letters without regard to case.
    bool operator==(const ConnectorEnd& other) const;
};

struct ConnectorPathEntry {
    ConnectorEnd source;
    ConnectorEnd target;
};

// Reads a connector's source (which 1) or target (2); true when any of the three fields was read.
bool ReadConnectorEnd(const IXMLDOMNode& connector, ConnectorEnd& end, int which);
// 1 when a process has a connector loop (its log written into the organisation's folder, the path
// without extension); 0 when none has one or the user skipped; -2 when the processes cannot be
// listed.
int CheckConnectorLoops(IXMLDOMDocument& document, const std::string& orgBase);
// The process name as one file-name component: separators and the characters files cannot hold
// become "_", and a name of only points or nothing becomes "_".
std::string SafeLogComponent(const std::string& name);
