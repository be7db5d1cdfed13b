// The spacings of the activity layout, from the widest and tallest object and the grid step (0
// while snapping is off): the layer distance h, the row distance v and the margin.
#pragma once

struct ActivitySpacing {
    int h = 0;
    int v = 0;
    int margin = 0;
};

ActivitySpacing ActivityLayoutSpacing(int widest, int tallest, int grid);
