// Messages posted from one program of the suite to a window of another, as a program started by a
// window posts back to it (the auto-arrange program tells its caller that it is done). Each program
// that takes such posts listens on one socket of its own, named by its process id, in a per-user
// folder that only the user may enter (mode 0700). A post comes from a program of the same user
// (the peer's user id is checked) and reaches a window of the listening program only while that
// window exists, and only when the window named the program and the message (TakeCrossPostsOnlyFrom);
// anything else is dropped. A message that carries an address never crosses.
#pragma once

#include "platform/win32/types.h"

#include <initializer_list>
#include <string>

// The folder of the sockets: $XDG_RUNTIME_DIR/procyra-posts when the runtime folder is the user's
// alone, else procyra-posts in the user's cache folder ($XDG_CACHE_HOME, or ~/.cache); made with mode
// 0700 when missing. Empty when it cannot be made, is not a folder of this user, or others may
// enter it.
std::string CrossPostFolder();

// From now on this program's message loop takes posts on its socket (made once; again after a
// restart of the GUI). FALSE when the socket cannot be made or the GUI is not running; a folder that
// is refused (another user's, or one that others may enter) is also said in a message box.
BOOL ListenForCrossPosts();

// Posts the message to the window of the listening program with that process id. FALSE when no
// such program listens or the post could not be sent whole. The receiver decides whether the window
// still exists.
BOOL PostMessageToProgram(DWORD processId, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The same with a text (at most 255 bytes; more is cut), for a program that cannot count on sharing
// the clipboard with the receiver: the window gets, in lParam, a movable global block holding the
// text and its ending zero, which its handler frees.
BOOL PostMessageWithTextToProgram(DWORD processId, HWND window, UINT message, WPARAM wParam, const std::string& text);

// From now on the window takes posts only from the program with that process id (as the kernel
// names the poster), and of those only the messages listed, so a program it started cannot be
// impersonated by another one of the user and can send it nothing else. A window that named no
// program takes no post. The system's messages that carry an address (every one below WM_USER but
// WM_CLOSE and WM_COMMAND) are never taken, even when listed. 0 ends what the window takes. Call on
// the GUI thread; it ends with the window.
void TakeCrossPostsOnlyFrom(HWND window, DWORD processId, std::initializer_list<UINT> messages = {});

// From now on the window takes the messages listed from any program of this user (the peer's user id
// is still checked): for a window that programs it did not start may address, as a second start of
// a program hands its command line to the one that runs. The same rules as above for the system's
// messages; TakeCrossPostsOnlyFrom names one program again, 0 ends it.
void TakeCrossPostsFromAnyProgram(HWND window, std::initializer_list<UINT> messages);

// What the listener does with one accepted connection (exposed for the tests): reads one post (a
// second at most), checks the peer's user id and what the window takes, and posts the message into
// this program's queue.
// TRUE when it was posted. The connection is closed either way.
BOOL TakeCrossPost(int connection);
