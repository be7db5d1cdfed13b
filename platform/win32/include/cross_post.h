// Messages posted from one program of the suite to a window of another, as a program started by a
// window posts back to it (the auto-arrange program tells its caller that it is done). Each program
// that takes such posts listens on one socket of its own, named by its process id, in a per-user
// folder that only the user may enter (mode 0700). A post comes from a program of the same user
// (the peer's user id is checked) and reaches a window of the listening program only while that
// window exists; anything else is dropped. A window may take posts from one program only.
#pragma once

#include "platform/win32/types.h"

#include <string>

// The folder of the sockets: $XDG_RUNTIME_DIR/procyra-posts, else /tmp/procyra-posts-<uid>; made
// with mode 0700 when missing. Empty when it cannot be made, is not a folder of this user, or
// others may enter it.
std::string CrossPostFolder();

// From now on this program's message loop takes posts on its socket (made once; again after a
// restart of the GUI). FALSE when the socket cannot be made or the GUI is not running.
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
// names the poster), so a program it started cannot be impersonated by another one of the user;
// 0 takes them from every program of this user again. Call on the GUI thread; the check ends with
// the window.
void TakeCrossPostsOnlyFrom(HWND window, DWORD processId);

// What the listener does with one accepted connection (exposed for the tests): reads one post,
// checks the peer's user id and the window, and posts the message into this program's queue.
// TRUE when it was posted. The connection is closed either way.
BOOL TakeCrossPost(int connection);
