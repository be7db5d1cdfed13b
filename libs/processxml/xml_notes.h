// XMLNotes: one notes text of the organisation or of a process while a document is exported or
// imported. A notes text is the notes XML of up to nine notes; the document carries one of them per
// object, the general note or (when the run chose the workflow description notes) note 4. Every
// notes object of a run is filed in the document root's Notes list, which is never written as a list.
#pragma once

#include "libs/processxml/xml_obj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// True when a notes text of the organisation holds a workflow description note (note 4), or when
// its texts cannot be read: only then has the export a choice to ask about.
bool OrganisationHasWorkflowNotes();

class XMLNotes : public XMLObj {
public:
    // Export: reads the organisation's notes text of that id and keeps the chosen note; files the
    // object. 0 when nothing was filed.
    int Load(int notesId);
    // Files the object under its parent's Notes list (a new id for an imported text, id 0). The id,
    // 0 when the text is empty or the parent has no Notes list.
    int AddNotes(int id, const std::string& text);
    // Writes the chosen note into a "Notes" element under `element`.
    void ExportTo(const IXMLDOMElement& element);
    // Reads a process's long text of that id and keeps every note (annotations), or only the chosen
    // one (a decision shape's notes). 0.
    int LoadProcessText(int id, bool onlyChosen = false);
    // The long-text chunk records (136 bytes: key 0, sequence number, 128 text bytes) of a text
    // stored as the object's note: wrapped as note -1 or note 4 of a notes text.
    std::vector<uint8_t> BuildChunks(const std::string& text, int* count) const;
    int StoreRecord() override;

    // Entry value: the note's position (0 the general note, i note i - 1); name: its plain text.
    const std::vector<std::unique_ptr<XMLEnumEntry>>& Entries() const { return entries_; }

private:
    // Keeps every note that is not empty (or only the one of the notes kind).
    void KeepNotes(const std::string& text, bool onlyChosen);

    std::vector<std::unique_ptr<XMLEnumEntry>> entries_;
};
