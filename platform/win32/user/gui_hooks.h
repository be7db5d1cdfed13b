// Internal to the platform layer: how the message loop waits on the GUI event loop and how message
// boxes find the GUI presenter, without knowing Qt. The Qt side (qt/) sets the pump at start-up and
// implements GuiPresenter.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

// The GUI toolkit's event loop as the message loop needs it.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles the toolkit's pending events without waiting.
    virtual void processPending() = 0;
    // Waits for a toolkit event (or at most timeoutMs; -1 waits without limit) and handles it.
    virtual void waitForEvents(int timeoutMs) = 0;
    // Wakes a waitForEvents from any thread.
    virtual void wake() = 0;
};
void SetEventPump(EventPump* pump);
EventPump* CurrentEventPump();

}  // namespace win32

class Presenter;
namespace win32 {
// The GUI toolkit's presenter while the GUI runs, else null.
Presenter* GuiPresenter();

}  // namespace win32
