#pragma once

namespace velmora::platform {

// Gives the pages of freed heap memory back to the system; the allocator
// otherwise keeps them for its own reuse. It walks the whole heap: call it
// once a burst of work has settled, never periodically.
void releaseFreeHeap();

} // namespace velmora::platform
