// Program start: the application, the main window, the winner dialog, the event loop.
#include "app/startup.h"

int main(int argc, char** argv) {
    return runVelmora(argc, argv);
}
