// The harness of the measures' expression checker: the input is an expression text, checked in
// category 0 over a fixed metric list (a, b, c INT; x, y BOOL; s CHAR) with value texts judged by a
// fixed rule instead of the host. Every result is one of the checker's codes, the nodes lie inside
// their block, and in an accepted text every node reference names an earlier node of its level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the check kept its properties, whatever its code; a broken property aborts.
int RunMeasureExpressionInput(const uint8_t* data, size_t size);
// Named expression texts, correct ones and one for each code.
std::vector<std::pair<std::string, std::string>> MeasureExpressionSeeds();
