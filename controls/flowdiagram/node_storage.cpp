// The stored form of a diagram object, as the control's diagram section and the clipboard hold it:
// a common head (ids, colours, counts, OID, name, kind, texts), then a link's ends, heads and
// route, or a shape's rectangle, connection rule, connection points and parts. Fields a form does
// not hold keep the values of a new object when read. A count read is checked before it is taken
// into the record, so a damaged or foreign record never overruns an array.
#include "controls/flowdiagram/archive_exchange.h"
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flowdiagram.h"

#include "platform/mfc/archive.h"
#include "platform/win32/memory.h"

#include <cstring>

IMPLEMENT_SERIAL(CNode, CObject, 10)

namespace {

constexpr int kStoredRoutePoints = 9;

void exchangeText(CArchive& ar, NodeText& t) {
    ExchangeDword(ar, t.x);
    ExchangeDword(ar, t.y);
    ExchangeDword(ar, t.height);
    ExchangeRect(ar, t.rect);
    ExchangeString(ar, t.text);
    ExchangeDword(ar, t.color);
    ExchangeWord(ar, t.placement);
    ExchangeWord(ar, t.align);
    ExchangeDword(ar, t.editable);
    SerializeLogFont(ar, t.font);
}

// A count exchanged through a scratch value: when loading, the field takes it only when it lies
// within [lowest, highest]; otherwise the archive fails with its format cause. False then.
template <class T, class Exchange>
bool exchangeCount(CArchive& ar, T& field, int64_t lowest, int64_t highest, Exchange exchange) {
    T value = field;
    exchange(ar, value);
    if (ar.IsStoring()) return true;
    if (ar.HasFailed()) return false;
    if (static_cast<int64_t>(value) < lowest || static_cast<int64_t>(value) > highest) {
        ar.Fail(CArchiveException::generic);
        return false;
    }
    field = value;
    return true;
}

void exchangeWord(CArchive& ar, uint16_t& v) { ExchangeWord(ar, v); }
void exchangeDword(CArchive& ar, int32_t& v) { ExchangeDword(ar, v); }

}  // namespace

CNode::~CNode() {
    if (addressToken_) ReleaseAddressToken(addressToken_);
}

DWORD CNode::AddressToken() const {
    if (!addressToken_) addressToken_ = MakeAddressToken(this);
    return addressToken_;
}

void CNode::Serialize(CArchive& ar) {
    ExchangeWord(ar, m_id);
    ExchangeWord(ar, m_shapeIndex);
    ExchangeDword(ar, m_lineColor);
    ExchangeDword(ar, m_penStyle);
    ExchangeDword(ar, m_penWidth);
    ExchangeDword(ar, m_fillColor);
    ExchangeDword(ar, m_fillBackColor);
    ExchangeWord(ar, m_shadow);
    if (!exchangeCount(ar, m_textCount, 0, kNodeTextCount, exchangeWord)) return;
    ExchangeDword(ar, m_modelOid);
    ExchangeString(ar, m_name);
    ExchangeQword(ar, m_kind);
    for (int i = 0; i < m_textCount && !ar.HasFailed(); ++i) exchangeText(ar, m_texts[i]);
    if (ar.HasFailed()) return;

    if (IsLink()) {
        ExchangeWord(ar, m_fromId);
        ExchangeWord(ar, m_toId);
        ExchangeWord(ar, m_fromPort);
        ExchangeWord(ar, m_toPort);
        ExchangeWord(ar, m_textAlongLink);
        ExchangeWord(ar, m_startHead);
        ExchangeWord(ar, m_endHead);
        if (!exchangeCount(ar, m_routeCount, 2, kRoutePointCount, exchangeDword)) return;
        ExchangeDword(ar, m_routeReserved);
        for (int i = 0; i < kStoredRoutePoints; ++i) ExchangePoint(ar, m_route[i]);
        return;
    }
    ExchangeRect(ar, m_rect);
    ExchangeWord(ar, m_shapeWord);
    ExchangeWord(ar, m_pattern);
    if (!exchangeCount(ar, m_lastPort, -1, kConnectionPointCount - 1, exchangeDword)) return;
    if (!exchangeCount(ar, m_partCount, 0, kNodePartCount, exchangeWord)) return;
    ExchangeWord(ar, m_resizable);
    ExchangePoint(ar, m_route[0]);
    ExchangeQword(ar, m_connectRule.inKinds);
    ExchangeQword(ar, m_connectRule.outKinds);
    ExchangeWord(ar, m_connectRule.inSides);
    ExchangeWord(ar, m_connectRule.outSides);
    for (int i = 0; i <= m_lastPort && !ar.HasFailed(); ++i) ExchangePoint(ar, m_ports[i]);
    for (int i = 0; i < m_partCount && !ar.HasFailed(); ++i) {
        NodePart& part = m_parts[i];
        ExchangeRect(ar, part.rect);
        ExchangeWord(ar, part.extra);
        ExchangeWord(ar, part.kind);
    }
}
