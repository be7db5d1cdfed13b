// The stored form of a diagram object, as the control's diagram section holds it inside the host's
// archive: a common head (ids, colours, texts, OID, name, kind), then a link's ends, heads and route
// or a shape's rectangle, connection rule, connection points and parts. Fields a form does not hold
// keep the values of a new object when read. Every count is checked before it fills an array.
#include "controls/flowdiagram/archive_exchange.h"
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flowdiagram.h"

#include "platform/mfc/archive.h"
#include "platform/win32/memory.h"

#include <cstring>

IMPLEMENT_SERIAL(CNode, CObject, 10)

namespace {

constexpr int kStoredRoutePoints = 9;

void exchangeText(CArchive& ar, TextEntry& t) {
    ExchangeDword(ar, t.anchorX);
    ExchangeDword(ar, t.anchorY);
    ExchangeDword(ar, t.distance);
    ExchangeRect(ar, t.rect);
    ExchangeString(ar, t.text);
    ExchangeDword(ar, t.colour);
    ExchangeWord(ar, t.position);
    ExchangeWord(ar, t.alignment);
    ExchangeDword(ar, t.editable);
    SerializeLogFont(ar, t.font);
}

}  // namespace

CNode::~CNode() {
    if (addressToken_) ReleaseAddressToken(addressToken_);
}

DWORD CNode::AddressToken() const {
    if (!addressToken_) addressToken_ = MakeAddressToken(this);
    return addressToken_;
}

void CNode::Serialize(CArchive& ar) {
    const bool storing = ar.IsStoring();
    ExchangeWord(ar, m_id);
    ExchangeWord(ar, m_shapeIndex);
    ExchangeDword(ar, m_lineColor);
    ExchangeDword(ar, m_penStyle);
    ExchangeDword(ar, m_penWidth);
    ExchangeDword(ar, m_fillColor);
    ExchangeDword(ar, m_fillBackColor);
    ExchangeWord(ar, m_shadow);
    ExchangeWord(ar, m_textCount);
    ExchangeDword(ar, m_modelOid);
    ExchangeString(ar, m_name);
    ExchangeQword(ar, m_kind);
    if (!storing && m_textCount > kNodeTextCount) return ar.Fail(CArchiveException::generic);
    for (int i = 0; i < m_textCount && !ar.HasFailed(); ++i) exchangeText(ar, m_texts[i]);

    if (IsLink()) {
        ExchangeWord(ar, m_fromId);
        ExchangeWord(ar, m_toId);
        ExchangeWord(ar, m_fromPort);
        ExchangeWord(ar, m_toPort);
        ExchangeWord(ar, m_straight);
        ExchangeWord(ar, m_startHead);
        ExchangeWord(ar, m_endHead);
        ExchangeDword(ar, m_routeCount);
        ExchangeDword(ar, m_routeReserved);
        for (int i = 0; i < kStoredRoutePoints; ++i) ExchangePoint(ar, m_route[i]);
        if (!storing && !ar.HasFailed() && (m_routeCount < 2 || m_routeCount > kRoutePointCount))
            ar.Fail(CArchiveException::generic);
        return;
    }
    ExchangeRect(ar, m_rect);
    ExchangeWord(ar, m_shapeWord);
    ExchangeWord(ar, m_pattern);
    ExchangeDword(ar, m_lastPort);
    ExchangeWord(ar, m_partCount);
    ExchangeWord(ar, m_memoryValue);
    ExchangePoint(ar, m_route[0]);
    ExchangeQword(ar, m_inKinds);
    ExchangeQword(ar, m_outKinds);
    ExchangeWord(ar, m_inSides);
    ExchangeWord(ar, m_outSides);
    if (!storing && (m_lastPort < -1 || m_lastPort >= kConnectionPointCount || m_partCount > kNodeBlockCount))
        return ar.Fail(CArchiveException::generic);
    for (int i = 0; i <= m_lastPort && !ar.HasFailed(); ++i) ExchangePoint(ar, m_ports[i]);
    for (int i = 0; i < m_partCount && !ar.HasFailed(); ++i) {
        NodeBlock& part = m_parts[i];
        ExchangeRect(ar, part.rect);
        ExchangeWord(ar, part.extra);
        ExchangeWord(ar, part.partKind);
    }
    if (!storing && m_kind == shape_kind::kSequenceObject) {
        // The lifeline is the object's second part; its ends are not stored on their own.
        const RECT line = m_partCount > 1 ? m_parts[1].rect : m_rect;
        const int centre = (m_rect.left + m_rect.right) / 2;
        m_lifelineStart = POINT{centre, line.top};
        m_lifelineEnd = POINT{centre, line.bottom};
    }
}
