// The resource requirements chart (menu command 1321): a general-purpose child holding a tool bar
// with the selection and a "Resources" button, the value scale and a time chart of kind 2 whose
// columns are the hours the current process's scheduled elements require of one resource. The
// data it shows: the resources available, the process's element keys and the requirement records
// of the calculation's resource-load routines.
#pragma once

#include "app/tables/windows/gantt_chart.h"

#include <cstdint>
#include <string>
#include <vector>

// The sum of the whole quantities of the resource in the unit (-1 every unit); for a resource
// allocated to no unit, the employees holding it as a role (of the unit); -1 when the resource
// allocations cannot be read.
int32_t CountAvailableResources(int32_t resource, int32_t unit);
// The element keys of the current process in key order; false when its elements cannot be read.
bool ListProcessElementKeys(std::vector<int32_t>* keys);

// The requirement records of the resource in the unit (-1 every unit) over 1 January of the first
// year to 31 December of the last, sorted by hour cell, and the hours per day and week of the
// resource's calendar (left as they are when it has none).
std::vector<RequirementRecord> ComputeResourceRequirements(int32_t firstYear, int32_t lastYear, int32_t resource, int32_t unit,
                                                           double* hoursPerDay, double* hoursPerWeek);

// What the "RESOURCES" dialog chose.
struct ResourceChoice {
    int32_t resource = 0;
    int32_t unit = -1;  // -1 all units
    std::string selection;  // "Resource : ..." and the unit, at most 99 characters
};
// Runs "RESOURCES" ("Resource Selection"); false when cancelled or no resource was chosen.
bool ChooseResource(HWND owner, ResourceChoice* choice);

// The chart window of a resource requirements chart child; 0 for another window.
HWND ResourceChartOf(HWND child);
// The tool bar's text: the selection and the number of available resources.
std::string ResourceToolBarText(HWND child);

// The width of the scale's legend for a digit cell of the width.
int32_t ResourceLegendWidth(int32_t digitWidth);
// Opens the chart of the chosen resource over the current process; the child, 0 when it cannot.
HWND OpenResourceRequirementsChart(const ResourceChoice& choice);
// Puts the scale window left of the chart, both below the tool bar (the chart's kind 2 placement).
void PlaceResourceChartPanes(HWND chart);
// Forgets the child of a closed chart.
void ForgetResourceChart(HWND child);

LRESULT ResourceScaleWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ResourceToolBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers "ScaleWClass" and "TimeToolBarWClass".
void InstallResourceChartClasses();
// Recomputes the requirement records of a resource chart window (message 1135).
void RefreshResourceRequirements(HWND chart);
