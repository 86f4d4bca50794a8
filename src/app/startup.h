// Program start: the application object, its title and fonts, the two windows, the event loop.
#pragma once

#include <functional>

// Runs the whole program and returns its exit code when the main window has been closed.
// beforeShow, when given, runs once both windows exist and before the main window is first
// shown (a test program makes native windows there, as a platform plugin may).
int runVelmora(int argc, char** argv, const std::function<void()>& beforeShow = {});
