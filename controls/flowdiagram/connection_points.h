// The rules the arrangement of connection points (CNode::ArrangeConnectionPoints) is made of.
#pragma once

#include <cstdint>
#include <vector>

// The direction in degrees (0 right, 90 up) of an object dx to the right and dy higher; degrees
// come from radians through 180 / 3.1416.
double LinkDirectionAngle(int dx, int dy);
// The side (node_side bits) a direction angle points to when the mask allows it, else 0.
uint16_t SideByAngle(double angle, uint16_t mask);
// Sizes of `groups` groups sharing `links` links, the first ones one larger where it does not divide.
std::vector<int> SplitIntoGroups(int links, int groups);
