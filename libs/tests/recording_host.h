// A stand-in host-services window for the tests of single libraries: it keeps the 200-byte shared
// block in its window long 0, records every repository request (message 1224) and every service
// message with its argument block, and answers as the test scripts it.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct RecordedRequest {
    int32_t operation = 0;
    int32_t table = 0;
    int32_t argument = 0;
    int32_t field = 0;
    uint32_t key = 0;
};

struct ScriptedReply {
    int32_t status = 0;
    int32_t count = 0;
    int32_t recordNumber = 0;
    uint32_t records = 0;
    uint32_t block = 0;
};

struct RecordedService {
    UINT message = 0;
    std::array<uint8_t, 300> block{};
};

class RecordingHost {
public:
    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    HWND window() const { return window_; }
    // Answers each repository request (status 99 until set).
    std::function<ScriptedReply(const RecordedRequest&)> answer;
    // Answers the other messages from 1024 to 2023 (0 until set): message, wParam, lParam.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;
    std::vector<RecordedRequest> requests;
    std::vector<RecordedService> services;
    // The operations of the recorded requests, in order.
    std::vector<int32_t> operations() const;

private:
    HWND window_ = 0;
    HGLOBAL shared_ = 0;
};
