// The pair that ties a tool element to a model element: the model element's OID in decimal and the
// tool element's unique identifier text (empty until the tool element exists). Exchanges keep their
// pairs in pointer arrays that they own.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"

class CMirrowRefIDs : public CObject {
public:
    CMirrowRefIDs(CString toolId, CString modelOid) : m_toolId(toolId), m_modelOid(modelOid) {}
    ~CMirrowRefIDs() override = default;

    CString m_toolId;
    CString m_modelOid;
};

// Deletes every pair of the array and empties it.
void DeleteRefIds(CPtrArray& pairs);
