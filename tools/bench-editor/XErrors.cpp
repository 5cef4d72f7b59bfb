#include "XErrors.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {

// Without a window manager some atoms JUCE looks up do not exist, and Xlib's own handler ends the
// process on the first request that names one.
int report(Display*, XErrorEvent* event)
{
    static int reported = 0;
    if (reported++ < 3) {
        std::fprintf(stderr, "X error %d (request %d) ignored\n", event->error_code, event->request_code);
    }
    return 0;
}

} // namespace

void ignoreXErrors() { XSetErrorHandler(report); }
