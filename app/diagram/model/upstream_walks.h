// Upstream walks over the current process's diagram: whether one element lies upstream of another,
// whether an activity precedes an element without another activity between them, and the element
// of an object. Every walk lists all incoming connectors of a shape (however many an import left
// on it) and enters no element twice, so loops end.
#pragma once

#include <cstdint>
#include <vector>

// The first element after the last connector whose kind byte is `kind` (any kind for a negative
// one) and whose 16-bit object key is the key's; 0 when none.
int32_t FindDiagramElementByKey(int32_t key, int32_t kind);
// Every connector (mode 1) ending on the element's shape, in index order; empty for a bad index.
std::vector<int32_t> IncomingConnectorsOf(int32_t element);
// 1 when element b lies upstream of element a (reached by following incoming connectors through
// elements of every kind), else 0.
int32_t IsUpstreamElement(int32_t a, int32_t b);
// Mode 0: 1 when b is reached upstream of a without crossing a task or process; mode 1: the first
// task or process met upstream is passed over and b must precede that one the same way.
int32_t SearchPrecedingActivity(int32_t a, int32_t b, int32_t mode);
// The stop element (kind 11) with the key, and whether the element lies upstream of it; 0 when
// there is no such stop or the element index is not positive.
int32_t IsElementBeforeStop(int32_t stopKey, int32_t element);
int32_t IsElementBeforeStopAlt(int32_t stopKey, int32_t element);
// The activity is the task (kind 1) with the key, else the process element (kind 4). 0 when the
// object or the activity has no element. IsActivityUpstream: the activity lies upstream of the
// object's element. IsPrecedingActivity: it precedes it (mode 0 for a task or process object, 1
// for others). An object kind of 0 finds the object's top-level element of any kind.
int32_t IsActivityUpstreamOf(int32_t objectKey, int32_t objectKind, int32_t activityKey);
int32_t IsPrecedingActivity(int32_t objectKey, int32_t objectKind, int32_t activityKey);
