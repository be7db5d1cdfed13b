// How an exporter reports an element the model server refused: the server's message and the names
// the line asks for, or the line for an empty message; counted once as an error.
#pragma once

#include "libs/plimgate/plim_export.h"

template <class... Names>
void LogRefusal(CPlimExport& run, const COleDispatchException* e, const char* withMessage, const char* withoutMessage,
                const Names&... names) {
    CString text;
    if (e) {
        text = ToolErrorText(*e);
        text.Trim();
    }
    if (text.IsEmpty()) {
        run.Error(withoutMessage, static_cast<const char*>(CString(names))...);
    } else {
        run.Error(withMessage, static_cast<const char*>(text), static_cast<const char*>(CString(names))...);
    }
}
