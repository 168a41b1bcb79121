#include "engine/core/Log.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using engine::Log;

// The thread sanitizer does not see the locks that these libraries take in their own, uninstrumented, code: SDL's
// lock on the pixel formats that surfaces share, and the guards of the web server's static objects. So what these
// libraries do inside is left out of its reports.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libSDL2-2.0.so\n"
           "called_from_lib:libcpp-httplib.so\n";
}

// Tests fork processes that have threads (the web transfers', the preferences writer's) to play a kill or a second
// client, and the child starts threads of its own, which the game's fork handlers make safe. The thread sanitizer would
// end such a child at its first thread; it checks it instead.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    // No test touches the player's own saves, opens a window or makes a sound.
    const TempFolder home;
    setenv("PELORIN_HOME", home.Path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    const Log::Subscription failOnFault([](Log::Severity severity, std::string_view line) {
        if (severity >= Log::Severity::Exception && !LogCapture::IsActive())
            ADD_FAILURE() << line;
    });
    return RUN_ALL_TESTS();
}
