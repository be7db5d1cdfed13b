// The print snapshot: a copy of every object of the diagram, rescaled to the zoom that printing or
// the preview draws at, so the objects on screen are never touched. Also the measures printing takes
// of a diagram: its extent and the zoom a printer's resolution asks for.
#pragma once

#include "controls/flowdiagram/flowdiagram.h"

class CQz_FlowCtrl;

class CPrintData {
public:
    // Copies every object of the control (model OID included) at the zoom the objects are at.
    CPrintData(const CQz_FlowCtrl& control, int zoom);
    ~CPrintData();
    CPrintData(const CPrintData&) = delete;
    CPrintData& operator=(const CPrintData&) = delete;

    // Rescales every copy from m_zoom to `zoom` by ScaleCoordinate.
    void Scale(int zoom);
    // The object's drawing parts rebuilt from its shape definition for the new bounds.
    void RefitParts(CNode& node, const RECT& bounds);
    // Message ends go to the lifeline bars' edges; the bars end 40 below the lowest message end
    // (at 140 when there is none above 100).
    void AdjustLifelines();

    CNodeMap m_nodes;
    int m_zoom = 100;
    const CQz_FlowCtrl* m_control = nullptr;
};

// Width and height the objects of a map take (at least 100 x 100); links and swimlanes do not count,
// sequence objects count with their lifelines.
SIZE GetPrintExtent(const CNodeMap& nodes);
// The zoom a page is printed at for a printer of `dpi` dots per inch.
int PrintZoom(int viewZoom, int dpi);
