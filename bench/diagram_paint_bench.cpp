// diagram_paint_bench: a diagram of 400 shapes of every primitive kind, 600 orthogonal links with
// decorations and labels and 4 swimlanes, made by the control's own code, painted at zoom 100 and
// 150 through the objects' drawing into an offscreen 3000 x 2000 image; beside it a bare QPainter
// loop draws the same primitives (taken once from the drawing log of that painting) with the same
// pens, brushes and fonts into an image of the same size.
#include "controls/flowdiagram/flowdiagram.h"

#include "platform/win32/app.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr uint16_t kPrimitiveKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22};

int scaled(int value, int zoom) { return value * zoom / 100; }

// The diagram at a zoom: shapes on a 20 x 20 grid, each of one primitive kind with a text, some
// with a shadow; links between neighbours routed by the control's router, half with labels; four
// swimlanes across.
struct Diagram {
    std::vector<std::unique_ptr<CNode>> shapes;
    std::vector<std::unique_ptr<CNode>> links;

    explicit Diagram(int zoom) {
        for (int i = 0; i < 400; ++i) {
            auto node = std::make_unique<CNode>();
            node->m_id = static_cast<uint16_t>(i + 1);
            node->m_kind = 0x1;
            const int column = i % 20, row = i / 20;
            const int x = scaled(40 + column * 95, zoom), y = scaled(40 + row * 60, zoom);
            node->m_rect = RECT{x, y, x + scaled(60, zoom), y + scaled(36, zoom)};
            node->m_penWidth = 1;
            node->m_lineColor = 0x000080;
            node->m_fillColor = 0xE0FFFF;
            node->m_fillBackColor = 0xFFFFFF;
            node->m_pattern = static_cast<uint16_t>(i % 3 == 0 ? 13 : 0);
            node->m_shadow = static_cast<uint16_t>(i % 5 == 0);
            node->m_connectRule = NodeConnectRule{~0ull, ~0ull, 15, 15};
            node->m_partCount = 1;
            node->m_parts[0] = NodePart{node->m_rect, 0, kPrimitiveKinds[i % std::size(kPrimitiveKinds)]};
            node->m_textCount = 1;
            node->m_texts[0].text = "Step";
            node->m_texts[0].font.lfHeight = -12;
            node->m_texts[0].placement = 4;
            node->m_texts[0].align = 1;
            node->LayoutText(0, zoom, nullptr);
            shapes.push_back(std::move(node));
        }
        for (int i = 0; i < 600; ++i) {
            CNode* from = shapes[static_cast<size_t>(i % 400)].get();
            CNode* to = shapes[static_cast<size_t>((i % 400 + (i < 400 ? 1 : 21)) % 400)].get();
            auto link = std::make_unique<CNode>();
            link->m_id = static_cast<uint16_t>(1000 + i);
            link->m_kind = 0x0080000000000000ull;
            link->m_penWidth = 1;
            link->m_fillColor = 0x000000;
            link->m_fillBackColor = 0xFFFFFF;
            link->m_endHead = static_cast<uint16_t>(1 + i % 7);
            link->m_startHead = static_cast<uint16_t>(i % 3 == 0 ? 3 : 0);
            link->m_fromId = from->m_id;
            link->m_toId = to->m_id;
            link->m_fromPort = static_cast<uint16_t>(from->AddPort(POINT{from->m_rect.right, from->Centre().y + i % 7}));
            link->m_toPort = static_cast<uint16_t>(to->AddPort(i < 400 ? POINT{to->m_rect.left, to->Centre().y}
                                                                        : POINT{to->Centre().x, to->m_rect.top}));
            link->m_routeCount = 2;
            link->m_textCount = i % 2 == 0 ? 1 : 0;
            link->m_texts[0].text = "label";
            link->m_texts[0].font.lfHeight = -11;
            link->m_texts[0].x = -1000;
            link->m_texts[0].y = -1000;
            link->RouteLink(from, to);
            for (int t = 0; t < link->m_textCount; ++t) link->LayoutText(t, zoom, nullptr);
            links.push_back(std::move(link));
        }
        for (int lane = 0; lane < 4; ++lane) {
            auto node = std::make_unique<CNode>();
            node->m_kind = shape_kind::kSwimlane;
            const int x = scaled(lane * 480, zoom);
            node->m_rect = RECT{x, 0, x + scaled(480, zoom), kHeight};
            node->m_partCount = 5;
            for (int p = 0; p < 5; ++p) node->m_parts[p] = NodePart{RECT{x + p, 0, x + p + 1, kHeight}, 0, 20};
            node->m_textCount = 1;
            node->m_texts[0].text = "Lane";
            node->m_texts[0].rect = RECT{x + 10, 5, x + 100, 25};
            shapes.push_back(std::move(node));
        }
    }

    void Paint(HDC dc, int zoom) {
        for (auto& shape : shapes) shape->Draw(dc, FALSE, zoom);
        for (auto& link : links) link->Draw(dc, FALSE, zoom);
    }
};

struct Canvas {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Canvas() { Clear(); }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Clear() {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
};

QColor qColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

Qt::PenStyle qPenStyle(int style) {
    switch (style) {
    case PS_NULL: return Qt::NoPen;
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// One logged primitive as QPainter draws it, its pen, brush and font made ready beforehand.
struct BarePrimitive {
    DrawCall call;
    QPen pen;
    QBrush brush;
    QFont font;
};

std::vector<BarePrimitive> bareFrom(const std::vector<DrawCall>& calls) {
    // The one pattern the diagram fills with besides the plain one (13), as an 8 x 8 texture.
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, ((y % 2 == 0) ^ (x % 4 == 1)) ? 0xFFFFFF : 0xE0FFFF);
    std::vector<BarePrimitive> out;
    for (const DrawCall& c : calls) {
        BarePrimitive p{c, QPen(qColour(c.penColor), std::max(1, c.penWidth), qPenStyle(c.penStyle)), QBrush(), QFont()};
        if (c.penStyle == PS_NULL) p.pen = QPen(Qt::NoPen);
        if (c.brushStyle == BS_SOLID) p.brush = QBrush(qColour(c.brushColor));
        else if (c.brushStyle == BS_PATTERN) p.brush = QBrush(pattern);
        p.font.setPixelSize(std::max(1, std::abs(c.fontHeight)));
        out.push_back(p);
    }
    return out;
}

void paintBare(QPainter& painter, const std::vector<BarePrimitive>& primitives) {
    for (const BarePrimitive& p : primitives) {
        const std::vector<int>& a = p.call.args;
        painter.setPen(p.pen);
        painter.setBrush(p.brush);
        const std::string& name = p.call.name;
        if (name == "LineTo" && a.size() == 4) {
            painter.drawLine(a[0], a[1], a[2], a[3]);
        } else if ((name == "Polygon" || name == "Polyline") && a.size() >= 4) {
            QPolygon polygon;
            for (size_t i = 0; i + 1 < a.size(); i += 2) polygon << QPoint(a[i], a[i + 1]);
            if (name == "Polygon") painter.drawPolygon(polygon);
            else painter.drawPolyline(polygon);
        } else if ((name == "Rectangle" || name == "Ellipse" || name == "RoundRect") && a.size() >= 4) {
            const QRect r(QPoint(a[0], a[1]), QPoint(a[2] - 1, a[3] - 1));
            if (name == "Rectangle") painter.drawRect(r);
            else if (name == "Ellipse") painter.drawEllipse(r);
            else painter.drawRoundedRect(r, 5, 5);
        } else if (name == "Arc" && a.size() == 8) {
            const QRectF r(QPointF(a[0], a[1]), QPointF(a[2], a[3]));
            const QPointF c = r.center();
            const double start = std::atan2(c.y() - a[5], a[4] - c.x()) * 180 / M_PI;
            double end = std::atan2(c.y() - a[7], a[6] - c.x()) * 180 / M_PI;
            if (end <= start) end += 360;
            painter.drawArc(r, static_cast<int>(start * 16), static_cast<int>((end - start) * 16));
        } else if ((name == "FillRgn" || name == "FillRect") && a.size() == 4) {
            painter.fillRect(QRect(QPoint(a[0], a[1]), QPoint(a[2] - 1, a[3] - 1)), p.brush);
        } else if (name == "DrawText" && a.size() == 4) {
            painter.setFont(p.font);
            painter.setPen(qColour(p.call.textColor));
            painter.drawText(QRect(QPoint(a[0], a[1]), QPoint(a[2], a[3])), Qt::AlignHCenter | Qt::TextDontClip,
                             QString::fromLatin1(p.call.text.c_str()));
        } else if ((name == "TextOut" || name == "ExtTextOut") && a.size() >= 2) {
            painter.setFont(p.font);
            painter.setPen(qColour(p.call.textColor));
            painter.save();
            painter.translate(a[0], a[1]);
            painter.rotate(-90);
            painter.drawText(0, p.font.pixelSize(), QString::fromLatin1(p.call.text.c_str()));
            painter.restore();
        }
    }
}

void BM_ControlDrawing(benchmark::State& state) {
    const int zoom = static_cast<int>(state.range(0));
    Diagram diagram(zoom);
    Canvas canvas;
    for (auto _ : state) {
        canvas.Clear();
        diagram.Paint(canvas.dc, zoom);
        benchmark::DoNotOptimize(GetPixel(canvas.dc, 10, 10));
    }
    state.SetLabel("zoom " + std::to_string(zoom));
}

void BM_BareQPainter(benchmark::State& state) {
    const int zoom = static_cast<int>(state.range(0));
    std::vector<BarePrimitive> primitives;
    {
        Diagram diagram(zoom);
        Canvas canvas;
        StartDrawingLog(canvas.dc);
        diagram.Paint(canvas.dc, zoom);
        primitives = bareFrom(StopDrawingLog(canvas.dc));
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        paintBare(painter, primitives);
        painter.end();
        benchmark::DoNotOptimize(image.pixel(10, 10));
    }
    state.counters["primitives"] = static_cast<double>(primitives.size());
    state.SetLabel("zoom " + std::to_string(zoom));
}

BENCHMARK(BM_ControlDrawing)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainter)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!PlatformStartup(argc, argv)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
