#pragma once

namespace velmora::platform {

// One-time preparation of the video engine, before any player exists.
void initializeVideoEngine();

} // namespace velmora::platform
