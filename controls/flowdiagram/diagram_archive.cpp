// The diagram section of the host's archive: the node map (a count, then per entry its 16-bit id and
// the object through the archive's class map), the template's settings (template value, grid width,
// snap, the control's grid-shown flag, name, background, the band and ruler blocks) and the 64 shape
// records. The host owns the archive; the section is written and read at its current position.
//
// Loading is all or nothing: the objects and the template are read aside and take their places
// only when the whole section read well; a damaged section leaves the diagram as it was.
#include "controls/flowdiagram/archive_exchange.h"
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"

#include "platform/mfc/archive.h"
#include "platform/win32/memory.h"

#include <memory>
#include <utility>
#include <vector>

void SerializeLogFont(CArchive& ar, LOGFONTA& font) {
    char raw[LOGFONT_BYTES];
    if (ar.IsStoring()) {
        LogFontToBytes(font, raw);
        ar.Write(raw, sizeof raw);
    } else if (ar.Read(raw, sizeof raw) == sizeof raw) {
        font = LogFontFromBytes(raw);
    }
}

void SerializeShapeDefinition(CArchive& ar, ShapeDefinition& shape) {
    for (uint16_t* word : {&shape.slot, &shape.active, &shape.geometry, &shape.commandId, &shape.spareValue,
                           &shape.lineStyle, &shape.lineWidth, &shape.startArrowHead, &shape.endArrowHead,
                           &shape.primitiveCount, &shape.textCount, &shape.pointCount, &shape.fillPattern})
        ExchangeWord(ar, *word);
    if (ar.IsLoading() && (shape.primitiveCount > kShapePrimitiveCount || shape.textCount > kShapeTextCount ||
                           shape.pointCount > kShapePointCount))
        return ar.Fail(CArchiveException::generic);
    ExchangeRect(ar, shape.defaultRect);
    ExchangeString(ar, shape.name);
    ExchangeDword(ar, shape.lineColour);
    ExchangeDword(ar, shape.fillColour);
    ExchangeDword(ar, shape.patternBackColour);
    for (POINT& p : shape.points) ExchangePoint(ar, p);
    ExchangeQword(ar, shape.kindFlags);
    for (NodeText& t : shape.texts) {
        ExchangeWord(ar, t.placement);
        ExchangeWord(ar, t.align);
        ExchangeRect(ar, t.rect);
        ExchangeString(ar, t.text);
        ExchangeDword(ar, t.color);
        ExchangeDword(ar, t.editable);
        SerializeLogFont(ar, t.font);
    }
    for (ShapePrimitive& p : shape.primitives) {
        for (int32_t* v : {&p.x2, &p.y2, &p.x1, &p.y1}) ExchangeDword(ar, *v);
        ExchangeWord(ar, p.partKind);
    }
    ExchangeWord(ar, shape.inSides);
    ExchangeWord(ar, shape.outSides);
    ExchangeQword(ar, shape.inShapesMask);
    ExchangeQword(ar, shape.outShapesMask);
}

namespace {

// Items 4 to 12 of the section: the template's settings and its shapes.
void exchangeTemplate(CArchive& ar, DiagramTemplate& diagram, BOOL& gridShown) {
    ExchangeWord(ar, diagram.templateValue);
    ExchangeDword(ar, diagram.gridWidth);
    ExchangeDword(ar, diagram.snapToGrid);
    ExchangeDword(ar, gridShown);
    ExchangeString(ar, diagram.name);
    ExchangeDword(ar, diagram.backgroundColour);
    ExchangeBlock(ar, diagram.bands, sizeof diagram.bands);
    ExchangeBlock(ar, diagram.ruler, sizeof diagram.ruler);
    if (ar.IsLoading() && !ar.HasFailed() &&
        (diagram.gridWidth < 1 || static_cast<uint16_t>(diagram.Bands().get(band_settings::count)) > band_settings::maxBands))
        return ar.Fail(CArchiveException::generic);
    for (ShapeDefinition& shape : diagram.shapes) {
        if (ar.HasFailed()) return;
        SerializeShapeDefinition(ar, shape);
    }
}

}  // namespace

DWORD CQz_FlowCtrl::MapToken() const {
    if (!mapToken_) mapToken_ = MakeAddressToken(&m_nodes);
    return mapToken_;
}

void CQz_FlowCtrl::DeleteAllNodes() {
    if (CMainView* view = View()) {
        view->m_selectedId = 0;
        view->m_selectedNode = nullptr;
        view->m_history.DiscardFrom(0);
    }
    for (const auto& [id, node] : m_nodes) delete node;
    m_nodes.RemoveAll();
}

void CQz_FlowCtrl::Serialize(CArchive& ar) {
    CMainView* view = View();
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_nodes.GetCount()));
        for (const auto& [id, node] : m_nodes) {
            ar << static_cast<WORD>(id);
            ar.WriteObject(node);
        }
        exchangeTemplate(ar, m_template, m_gridShown);
    } else {
        std::vector<std::pair<uint16_t, std::unique_ptr<CNode>>> read;
        const DWORD_PTR count = ar.ReadCount();
        for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
            WORD id = 0;
            ar >> id;
            const size_t before = ar.GetLoadedCount();
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CNode));
            // Only a new object is ours: a reference to one read before (here or elsewhere in the
            // host's archive) would put an object under two owners.
            if (object && ar.GetLoadedCount() == before) object = nullptr;
            if (!object) {
                ar.Fail(CArchiveException::badIndex);
                break;
            }
            read.emplace_back(id, static_cast<CNode*>(object));
        }
        auto scratch = std::make_unique<DiagramTemplate>(m_template);
        BOOL gridShown = m_gridShown;
        if (!ar.HasFailed()) exchangeTemplate(ar, *scratch, gridShown);
        if (ar.HasFailed()) return;  // the objects read aside go with `read`
        if (view) view->m_history.DiscardFrom(0);
        for (auto& [id, node] : read) {
            CNode* replaced = m_nodes.Find(id);
            if (view && view->m_selectedNode == replaced) {
                view->m_selectedId = 0;
                view->m_selectedNode = nullptr;
            }
            delete replaced;
            m_nodes.SetAt(id, node.release());
        }
        m_template = *scratch;
        m_gridShown = gridShown;
        for (const auto& [id, node] : m_nodes) node->SetView(view);
        // What was on the screen is not the diagram read.
        if (view && view->m_hWnd) view->Invalidate(TRUE);
    }
    if (view) {
        view->m_snap = m_template.snapToGrid;
        view->m_gridWidth = m_template.gridWidth;
    }
}
