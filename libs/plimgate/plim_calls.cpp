// The model server's shared calls; each raises the server's error as the driver throws it.
#include "libs/plimgate/plim_calls.h"

#include "shared/bridgekit/bridge_progress.h"

int PlimCount(ToolObject& collection) { return GetToolShort(collection, plim_dispid::Count); }

ToolObject PlimMember(ToolObject& collection, int index) {
    IDispatch* result = nullptr;
    if (!IsNone(collection)) {
        collection.InvokeHelper(plim_dispid::Member, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_I2, index);
    }
    return ToolObject(result);
}

ToolObject PlimCreate(ToolObject& collection, int kind, int position) {
    IDispatch* result = nullptr;
    if (!IsNone(collection)) {
        collection.InvokeHelper(plim_dispid::Create, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_I2 VTS_I2, kind,
                                position);
    }
    return ToolObject(result);
}

ToolObject PlimAppend(ToolObject& collection, int kind) { return PlimCreate(collection, kind, PlimCount(collection) + 1); }

bool PlimWithdraw(ToolObject& collection, ToolObject& made) {
    if (IsNone(collection) || IsNone(made)) return true;
    try {
        collection.InvokeHelper(plim_dispid::Remove, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH, made.m_lpDispatch);
    } catch (const COleDispatchException&) {
        return false;
    }
    return true;
}

void PlimAppendMember(ToolObject& collection, ToolObject& member) {
    const int position = PlimCount(collection) + 1;
    collection.InvokeHelper(plim_dispid::Create, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH VTS_I2,
                            member.m_lpDispatch, position);
}

void PlimShowStep(const char* stage, const CString& name, int index, int count) {
    SetProgressText(stage);
    StepProgress(name);
    SetProgressRange(static_cast<short>(index), static_cast<short>(count));
}

ToolObject PlimFace(ToolObject& base, const char* face) { return CallTool(base, plim_dispid::FaceOfBase, face); }

ToolObject PlimTypedFace(ToolObject& typed, const char* face) { return CallTool(typed, plim_dispid::FaceOfTyped, face); }

CString PlimId(ToolObject& base) { return GetToolText(base, plim_dispid::Id); }

int PlimKind(ToolObject& base) { return GetToolShort(base, plim_dispid::Kind); }
