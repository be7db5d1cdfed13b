// The two XML vocabularies of the integration server's tools program: Projects XML (read from the
// information answer, written for every save or edit request) and Results XML (read). Readers give
// a new owning list or none, with an error flag; builders give the request text or empty text.
#pragma once

#include "libs/integration/jy_components.h"

#include <string>

class CJyXmlCodec {
public:
    virtual ~CJyXmlCodec() = default;
    // Lists of CJyProject / CJyResult, owned by the caller; flag 0 when a list was made, else 1.
    CJyComponentList* ReadProjects(const std::string& text, int32_t* errorFlag) const;
    CJyComponentList* ReadResults(const std::string& text, int32_t* errorFlag) const;
    std::string BuildBusinessObjectsRequest(const CJyProject& project, const CJyComponentList& objects) const;
    std::string BuildBusinessModelRequest(const CJyProject& project, const CJyBusinessModel& model) const;
    std::string BuildCollaborationsRequest(const CJyProject& project, const CJyComponentList& collaborations) const;
    std::string BuildCollaborationEditRequest(const CJyProject& project, const CJyCollaboration& collaboration) const;
};
