// The critical path on drawn diagrams of mixed links (all four kinds, lags and leads, links from the
// process start, two links between one pair, decisions, two calendars, starts in and out of working
// time) against a plain reference: the same rules worked out element by element in the order drawn
// with the calendar walk on stamps, without the run's working-time lines, remembered steps, link lists
// or order. Every element's four times, level and critical flag, every link's flag and the finish
// agree.
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"
#include "app/calc/tests/calc_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

// A namespace of its own: the test sources are compiled together, and these short names are taken.
namespace reference_chain {

// Element bytes 286, 301, 316, 331: earliest start and finish, latest start and finish; 383 the
// critical flag; link byte 68 its flag.
constexpr size_t kEs = 286, kEf = 301, kLs = 316, kLf = 331, kLevel = 346, kCritical = 383, kLinkCritical = 68;

// A time as its stamp: "" before every moment, "9" after every moment; stamps of one length order
// as their times do.
using Stamp = std::string;

class Walk {
public:
    Stamp add(int32_t calendar, const Stamp& at, float hours) { return step(calendar, at, hours, true); }
    Stamp subtract(int32_t calendar, const Stamp& at, float hours) { return step(calendar, at, hours, false); }
    Stamp align(int32_t calendar, const Stamp& at, int32_t direction) {
        if (at.empty() || at == "9") return at;
        char text[kStampBytes] = {};
        std::memcpy(text, at.c_str(), at.size());
        walk_.Load(calendar);
        walk_.ApplyScheduleRule(text, 0, "", direction);
        text[kStampBytes - 1] = 0;
        return text;
    }
    // No working time between the two: each aligns forward to the same moment.
    bool same(int32_t calendar, const Stamp& a, const Stamp& b) {
        if (a == b) return true;
        if (a.empty() || a == "9" || b.empty() || b == "9") return false;
        return add(calendar, a, 0.0f) == add(calendar, b, 0.0f);
    }

private:
    Stamp step(int32_t calendar, const Stamp& at, float hours, bool forward) {
        if (at.empty() || at == "9") return at;
        char out[kStampBytes] = {};
        walk_.Load(calendar);
        if (forward) walk_.AddWorkingTime(at.c_str(), hours, 2, out);
        else walk_.SubtractWorkingTime(at.c_str(), hours, 2, out);
        out[kStampBytes - 1] = 0;
        return out;
    }
    WorkingCalendar walk_{CalendarInstance::CriticalPath};
};

enum : uint8_t { FS, FF, SS, SF };

struct Times {
    Stamp es, ef, ls = "9", lf = "9";
    int32_t level = 1;  // one more than the highest of its predecessors'
    bool critical = false;
};

struct Expected {
    std::map<int32_t, Times> elements;
    std::map<int32_t, bool> links;
    Stamp finish;
};

// The reference: elements in the tasks' order (every link runs from an earlier task to a later one).
Expected Reference(const std::vector<TaskSpec>& tasks, const std::vector<LinkSpec>& links, const Stamp& start) {
    Walk w;
    Expected x;
    std::map<int32_t, const TaskSpec*> task;
    for (const TaskSpec& t : tasks) task[t.key] = &t;
    auto hours = [&](int32_t key) { return task[key]->kind == 8 ? 0.0f : task[key]->hours; };
    auto calendar = [&](int32_t key) { return task[key]->calendar; };
    auto imposed = [&](const LinkSpec& l) {
        if (l.source == 0) return w.add(kOfficeCalendar, start, l.lag);
        const Times& s = x.elements[l.source];
        return w.add(calendar(l.source), l.type == SS || l.type == SF ? s.es : s.ef, l.lag);
    };
    for (const TaskSpec& t : tasks) {
        Times& e = x.elements[t.key];
        const int32_t c = t.calendar;
        const float d = hours(t.key);
        bool linked = false;
        for (const LinkSpec& l : links) {
            if (l.target != t.key) continue;
            linked = true;
            Stamp& bound = l.source != 0 && (l.type == FF || l.type == SF) ? e.ef : e.es;
            bound = std::max(bound, imposed(l));
            if (l.source != 0) e.level = std::max(e.level, x.elements[l.source].level + 1);
        }
        if (!linked) e.es = w.add(c, start, 0.0f);
        e.es = std::max(e.es, start);
        const Stamp candidate = w.add(c, e.es, d);
        bool finishOfStart = false;
        if (e.ef < candidate) {
            e.ef = candidate;
            finishOfStart = true;
        } else {
            e.ef = w.add(c, e.ef, 0.0f);
            e.es = w.subtract(c, e.ef, d);
        }
        const Stamp before = e.es;
        if (d > 0) e.es = w.align(c, e.es, 0);
        if (!finishOfStart || e.es != before) e.ef = w.add(c, e.es, d);
        x.finish = std::max(x.finish, e.ef);
    }
    for (auto t = tasks.rbegin(); t != tasks.rend(); ++t) {
        Times& e = x.elements[t->key];
        const int32_t c = t->calendar;
        const float d = hours(t->key);
        for (const LinkSpec& l : links) {
            if (l.source != t->key) continue;
            const Times& s = x.elements[l.target];
            const Stamp back = w.subtract(calendar(l.target), l.type == FF || l.type == SF ? s.lf : s.ls, l.lag);
            Stamp& bound = l.type == SS || l.type == SF ? e.ls : e.lf;
            bound = std::min(bound, back);
        }
        e.lf = std::min(e.lf, x.finish);
        const Stamp candidate = w.subtract(c, e.lf, d);
        bool startOfFinish = false;
        if (e.ls < candidate) {
            e.lf = w.add(c, e.ls, d);
        } else {
            e.ls = candidate;
            startOfFinish = true;
        }
        const Stamp before = e.lf;
        if (d > 0) e.lf = w.align(c, e.lf, 1);
        if (!startOfFinish || e.lf != before) e.ls = w.subtract(c, e.lf, d);
        e.critical = w.same(c, e.ls, e.es);
    }
    for (const LinkSpec& l : links) {
        const Times& target = x.elements[l.target];
        const Stamp bound = l.source != 0 && (l.type == FF || l.type == SF) ? target.ef : target.es;
        const Stamp time = imposed(l);
        x.links[l.key] = target.critical && (l.source == 0 || x.elements[l.source].critical) &&
                         (time > bound || w.same(calendar(l.target), time, bound));
    }
    return x;
}

class CriticalPathReferenceTest : public CalcFixture {};

TEST_F(CriticalPathReferenceTest, DrawnDiagramsOfMixedLinksGiveTheReferencesTimesAndChain) {
    std::mt19937 random(65), relabelling(66);
    const char* starts[] = {"20240108080000", "20240108123000", "20240106100000", "20240109161500"};
    int32_t criticalLinks = 0, linksDrawn = 0;
    for (int diagram = 0; diagram < 150; ++diagram) {
        SCOPED_TRACE("diagram " + std::to_string(diagram));
        const Stamp start = starts[random() % 4];
        openProcess(start.c_str());
        std::vector<TaskSpec> tasks;
        std::vector<LinkSpec> links;
        const int32_t count = 3 + static_cast<int32_t>(random() % 12);
        for (int32_t key = 1; key <= count; ++key) {
            TaskSpec t{key, static_cast<float>(1 + random() % 16) * 0.5f};
            if (random() % 8 == 0) t.kind = 8;  // a decision: no duration
            if (random() % 3 == 0) t.calendar = kSplitCalendar;
            tasks.push_back(t);
        }
        auto lag = [&] { return random() % 2 == 0 ? 0.0f : static_cast<float>(static_cast<int>(random() % 11) - 4) * 0.5f; };
        int32_t linkKey = 100;
        for (int32_t target = 1; target <= count; ++target) {
            if (random() % 6 == 0) links.push_back({++linkKey, 0, target, FS, static_cast<float>(random() % 5)});
            for (int32_t k = target == 1 ? 0 : static_cast<int32_t>(random() % 4); k > 0; --k) {
                LinkSpec l{++linkKey, 1 + static_cast<int32_t>(random() % (target - 1)), target,
                           static_cast<uint8_t>(random() % 4), lag()};
                links.push_back(l);
                if (random() % 10 == 0) links.push_back({++linkKey, l.source, target, static_cast<uint8_t>(random() % 4), lag()});
            }
        }
        // Every other diagram is drawn again under shuffled keys, so that links also lead from later
        // keys to earlier ones (the tasks keep their order, which the reference computes in).
        if (diagram % 2 == 1) {
            std::vector<int32_t> keyOf(count + 1, 0);
            for (int32_t key = 1; key <= count; ++key) keyOf[key] = key;
            std::shuffle(keyOf.begin() + 1, keyOf.end(), relabelling);
            for (TaskSpec& t : tasks) t.key = keyOf[t.key];
            for (LinkSpec& l : links) l.source = keyOf[l.source], l.target = keyOf[l.target];
        }
        for (const TaskSpec& t : tasks) addTask(t);
        for (const LinkSpec& l : links) addLink(l);
        const Expected x = Reference(tasks, links, start);
        ASSERT_EQ(TraceCriticalPath(start.c_str(), 1), 0);
        EXPECT_EQ(CalculationValues().projectFinish, x.finish);
        for (const auto& [key, times] : x.elements) {
            const std::vector<uint8_t> e = element(key);
            EXPECT_EQ(text(e, kEs), times.es) << "element " << key;
            EXPECT_EQ(text(e, kEf), times.ef) << "element " << key;
            EXPECT_EQ(text(e, kLs), times.ls) << "element " << key;
            EXPECT_EQ(text(e, kLf), times.lf) << "element " << key;
            EXPECT_EQ(bytes::load_i32(e.data(), kLevel), times.level) << "element " << key;
            EXPECT_EQ(e[kCritical], times.critical ? 1 : 0) << "element " << key;
        }
        for (const auto& [key, critical] : x.links) {
            EXPECT_EQ(link(key)[kLinkCritical], critical ? 1 : 0) << "link " << key;
            criticalLinks += critical ? 1 : 0;
            ++linksDrawn;
        }
        if (HasFailure()) break;
    }
    // The drawn diagrams hold links on their chains and many more off them.
    EXPECT_GT(criticalLinks, linksDrawn / 20);
    EXPECT_LT(criticalLinks, linksDrawn / 2);
}

}  // namespace reference_chain
