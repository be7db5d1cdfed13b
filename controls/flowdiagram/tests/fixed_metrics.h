// Text sizes for layout tests: every character 13 wide and every line 24 high (a class box "Class :3" comes to the class
// definition's 160 x 80) at zoom 100 (tabs
// and "\r\n" aside), scaled as the texts' mapping scales them (zoom / 10 x 144 per 1440).
#pragma once

#include "controls/flowdiagram/text_metrics.h"

#include <algorithm>
#include <string>

class FixedTextMetrics final : public TextMetrics {
public:
    static constexpr int kCharWidth = 13;
    static constexpr int kLineHeight = 24;
    static int scaled(int units, int zoom) { return units * (zoom / 10) * 144 / 1440; }
    SIZE TextSize(const LOGFONTA&, const char* text, int zoom) override {
        int widest = 0, lines = 0;
        const std::string all = text;
        size_t start = 0;
        for (;;) {
            const size_t end = all.find("\r\n", start);
            const std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
            widest = std::max(widest, static_cast<int>(line.size()));
            ++lines;
            if (end == std::string::npos) break;
            start = end + 2;
        }
        if (all.empty()) lines = 0;
        return SIZE{scaled(widest * kCharWidth, zoom), scaled(lines * kLineHeight, zoom)};
    }
    SIZE LineSize(const LOGFONTA&, const char* line, int zoom) override {
        return SIZE{scaled(static_cast<int>(std::string(line).size()) * kCharWidth, zoom), scaled(kLineHeight, zoom)};
    }
};

// Puts the fixed sizes in place for a test's life.
class FixedMetricsScope {
public:
    FixedMetricsScope() { previous_ = SetTextMetrics(&metrics_); }
    ~FixedMetricsScope() { SetTextMetrics(previous_); }

private:
    FixedTextMetrics metrics_;
    TextMetrics* previous_ = nullptr;
};
