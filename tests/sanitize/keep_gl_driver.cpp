// Sanitizer builds only. Mesa's software GL driver is unloaded when the X
// connection closes, before the leak check runs at exit: the blocks it keeps
// until then are reported with no module, so no suppression can name them.
// Holding the driver loaded for the whole run keeps its frames readable.
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void keepGlDriverLoaded()
{
    dlopen(VELMORA_GL_DRIVER, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}

} // namespace
