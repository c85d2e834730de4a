#include "platform/heap.h"

#include <malloc.h>

namespace velmora::platform {

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0); // every arena, not only the main one
#elif defined(_WIN32)
    _heapmin();
#endif
}

} // namespace velmora::platform
