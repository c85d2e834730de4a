#pragma once
// Windows only, free of Qt (cross-compiled and tested alone): keeps the
// display on, without screen saver or power-off, for the calling thread.
#ifdef _WIN32

namespace velmora::platform::win {

// ES_CONTINUOUS | ES_DISPLAY_REQUIRED while on, ES_CONTINUOUS alone once
// off. Returns the thread's previous execution state, 0 on failure.
unsigned long keepDisplayOn(bool on);

} // namespace velmora::platform::win
#endif
