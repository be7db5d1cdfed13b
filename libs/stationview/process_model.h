// CProcessModel: one process read for the station view: an element object per element record, a
// phi object per drawn use of a phi, a link object per connector, the Initial and Final Task with
// the implicit links to and from them, and a local grid with the arrangement of the diagram.
//
// The records come in a ProcessSource, filled from the repository through the host (or by a test);
// loading reads only that.
#pragma once

#include "libs/stationview/station_elements.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CKitGrid;
class CKitShape;
class CStationModel;

namespace diagram_record {  // the host's diagram array (53-byte records)
constexpr size_t size = 53;
constexpr size_t x1 = 0;
constexpr size_t y1 = 4;
constexpr size_t x2 = 8;
constexpr size_t y2 = 12;
constexpr size_t grid_step = 16;  // record 0
constexpr size_t kind = 20;
constexpr size_t highlight = 22;
constexpr size_t object_id = 31;
constexpr int32_t first_connector = 35;
constexpr uint8_t phi_kind = 6;
constexpr uint8_t connector_kind = 7;
}  // namespace diagram_record

// A phi use with what its phi type gave: whether the type was found, and its 32 x 32 four-bit
// picture (empty when it has none or it could not be read).
struct PhiUseSource {
    PhiUseRecordBytes record{};
    bool typeFound = false;
    std::vector<uint8_t> pixels;
};

// An organisation unit (table 2) that an element names: its name (trailing blanks cut) and colour.
struct OrgUnitSource {
    std::string name;
    COLORREF colour = RGB(255, 255, 255);
};

struct ProcessSource {
    // The status of each read (0 when it succeeded); a failed read ends loading as the records stand.
    int32_t elementStatus = 0;
    int32_t phiStatus = 0;
    int32_t linkStatus = 0;
    std::vector<ElementRecordBytes> elements;
    std::vector<PhiUseSource> phiUses;
    std::vector<std::vector<uint8_t>> connectors;  // 137 bytes each
    std::vector<std::string> choiceTexts;          // by state number, from table 47 (unused slots empty)
    std::map<int32_t, OrgUnitSource> units;        // by key: the units the elements name that could be read
    std::vector<uint8_t> diagram;                  // the diagram array, 53 bytes a record
    int32_t lastConnector = 0;                     // index of the last connector record
};

class CProcessModel : public CProcessElement {
public:
    CProcessModel(CStationModel* owner, const ElementRecordBytes& record, CProcessModel* enclosing);
    ~CProcessModel() override;

    int32_t processId() const;
    // Loading (elements, Initial and Final Task, phis, connectors, implicit links, event 21).
    int32_t Load(const ProcessSource& source);
    // The local grid from the diagram's shapes.
    void PlaceFromDiagram(const ProcessSource& source);
    // A phi of the model (kept by it); the next free use id.
    CPhiElement* AddPhi(std::unique_ptr<CPhiElement> phi);
    int32_t NextPhiId() const;
    CProcessElement* ElementNumbered(int32_t number) const;

    // A link of this model; it joins the element lists of its ends.
    CElementLink* AddLink(CProcessElement* from, CProcessElement* to, CPhiElement* phi, int32_t id, int32_t state,
                          int32_t implicit);
    // The next id for a link the model adds.
    int32_t NextLinkId() const;

    CStationModel* view;
    CProcessModel* enclosing;
    bool openedHere = false;
    bool loaded = false;  // its process was read (a nested one that could not be opened was not)
    // Laying into the view's model grid: done, and the cell its local grid's top left goes to.
    bool laidIn = false;
    int32_t originRow = 0, originColumn = 0, minimumRow = 0, minimumColumn = 0;
    std::vector<std::unique_ptr<CProcessElement>> elements;
    std::vector<std::unique_ptr<CPhiElement>> phis;
    std::vector<std::unique_ptr<CElementLink>> links;
    std::vector<std::unique_ptr<CKitShape>> pictureShapes;  // the phis' pictures
    CProcessElement* initialTask = nullptr;
    CProcessElement* finalTask = nullptr;
    std::unique_ptr<CKitGrid> localGrid;

private:
    void loadPhis(const ProcessSource& source);
    void loadLinks(const ProcessSource& source);
    void addImplicitLinks();
    void carryDecisionPhisBack();
};

// A made-up element record: the number, a blank-padded name and the kind.
ElementRecordBytes MadeUpElementRecord(int32_t number, const std::string& name, uint8_t kind);
