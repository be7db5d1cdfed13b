// The stored form of a diagram object, as the control's diagram section holds it inside the host's
// archive: a common head (ids, colours, texts, OID, name, kind), then a link's ends, heads and route
// or a shape's rectangle, connection rule, connection points and parts. Fields a form does not hold
// keep the values of a new object when read. Every count is checked before it fills an array.
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flowdiagram.h"

#include "platform/mfc/archive.h"
#include "platform/win32/memory.h"

#include <cstring>

IMPLEMENT_SERIAL(CNode, CObject, 10)

namespace {

constexpr int kStoredRoutePoints = 9;

void writeRect(CArchive& ar, const RECT& r) {
    ar << static_cast<int>(r.left) << static_cast<int>(r.top) << static_cast<int>(r.right) << static_cast<int>(r.bottom);
}

void readRect(CArchive& ar, RECT& r) {
    int v[4] = {};
    for (int& each : v) ar >> each;
    r = RECT{v[0], v[1], v[2], v[3]};
}

void writePoint(CArchive& ar, const POINT& p) { ar << static_cast<int>(p.x) << static_cast<int>(p.y); }

void readPoint(CArchive& ar, POINT& p) {
    int x = 0, y = 0;
    ar >> x >> y;
    p = POINT{x, y};
}

// A 16-bit field written from and read into a wider or narrower member.
template <class T>
void exchangeWord(CArchive& ar, T& value) {
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(value);
    } else {
        WORD word = 0;
        ar >> word;
        value = static_cast<T>(word);
    }
}

template <class T>
void exchangeDword(CArchive& ar, T& value) {
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(value);
    } else {
        DWORD dword = 0;
        ar >> dword;
        value = static_cast<T>(dword);
    }
}

void exchangeText(CArchive& ar, TextEntry& t) {
    exchangeDword(ar, t.anchorX);
    exchangeDword(ar, t.anchorY);
    exchangeDword(ar, t.distance);
    if (ar.IsStoring()) {
        writeRect(ar, t.rect);
        ar << t.text;
    } else {
        readRect(ar, t.rect);
        ar >> t.text;
    }
    exchangeDword(ar, t.colour);
    exchangeWord(ar, t.position);
    exchangeWord(ar, t.alignment);
    exchangeDword(ar, t.editable);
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
    exchangeWord(ar, m_id);
    exchangeWord(ar, m_shapeIndex);
    exchangeDword(ar, m_lineColor);
    exchangeDword(ar, m_penStyle);
    exchangeDword(ar, m_penWidth);
    exchangeDword(ar, m_fillColor);
    exchangeDword(ar, m_fillBackColor);
    exchangeWord(ar, m_shadow);
    exchangeWord(ar, m_textCount);
    exchangeDword(ar, m_modelOid);
    if (storing) {
        ar << m_name << static_cast<unsigned long long>(m_kind);
    } else {
        unsigned long long kind = 0;
        ar >> m_name >> kind;
        m_kind = kind;
        if (m_textCount > kNodeTextCount) return ar.Fail(CArchiveException::generic);
    }
    for (int i = 0; i < m_textCount && !ar.HasFailed(); ++i) exchangeText(ar, m_texts[i]);

    if (IsLink()) {
        exchangeWord(ar, m_fromId);
        exchangeWord(ar, m_toId);
        exchangeWord(ar, m_fromPort);
        exchangeWord(ar, m_toPort);
        exchangeWord(ar, m_straight);
        exchangeWord(ar, m_startHead);
        exchangeWord(ar, m_endHead);
        exchangeDword(ar, m_routeCount);
        exchangeDword(ar, m_routeReserved);
        for (int i = 0; i < kStoredRoutePoints; ++i) {
            if (storing) writePoint(ar, m_route[i]);
            else readPoint(ar, m_route[i]);
        }
        if (!storing && !ar.HasFailed() && (m_routeCount < 2 || m_routeCount > kRoutePointCount))
            ar.Fail(CArchiveException::generic);
        return;
    }
    if (storing) writeRect(ar, m_rect);
    else readRect(ar, m_rect);
    exchangeWord(ar, m_shapeWord);
    exchangeWord(ar, m_pattern);
    exchangeDword(ar, m_lastPort);
    exchangeWord(ar, m_partCount);
    exchangeWord(ar, m_memoryValue);
    if (storing) {
        writePoint(ar, m_route[0]);
        ar << static_cast<unsigned long long>(m_inKinds) << static_cast<unsigned long long>(m_outKinds);
    } else {
        readPoint(ar, m_route[0]);
        unsigned long long in = 0, out = 0;
        ar >> in >> out;
        m_inKinds = in;
        m_outKinds = out;
    }
    exchangeWord(ar, m_inSides);
    exchangeWord(ar, m_outSides);
    if (!storing && (m_lastPort < -1 || m_lastPort >= kConnectionPointCount || m_partCount > kNodeBlockCount))
        return ar.Fail(CArchiveException::generic);
    for (int i = 0; i <= m_lastPort && !ar.HasFailed(); ++i) {
        if (storing) writePoint(ar, m_ports[i]);
        else readPoint(ar, m_ports[i]);
    }
    for (int i = 0; i < m_partCount && !ar.HasFailed(); ++i) {
        NodeBlock& part = m_parts[i];
        if (storing) writeRect(ar, part.rect);
        else readRect(ar, part.rect);
        exchangeWord(ar, part.extra);
        exchangeWord(ar, part.partKind);
    }
    if (!storing && m_kind == shape_kind::kSequenceObject) {
        // The lifeline is the object's second part; its ends are not stored on their own.
        const RECT line = m_partCount > 1 ? m_parts[1].rect : m_rect;
        const int centre = (m_rect.left + m_rect.right) / 2;
        m_lifelineStart = POINT{centre, line.top};
        m_lifelineEnd = POINT{centre, line.bottom};
    }
}
