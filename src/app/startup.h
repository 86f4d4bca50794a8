// Program start: the application object, its title and fonts, the two windows, the event loop.
#pragma once

// Runs the whole program and returns its exit code when the main window has been closed.
int runVelmora(int argc, char** argv);
