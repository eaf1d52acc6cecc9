// The Mesa GL driver and the D-Bus client keep a little memory per window for the
// life of the process; LeakSanitizer would report it at exit. SDL loads the GL driver
// at run time and unloads it with the window, which leaves those stacks without names,
// so the tests keep it loaded (see window_fixture.hpp) and name it here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGL.so\n"
           "leak:libdbus-1.so\n";
}
