#pragma once

namespace velmora {

// Process-wide defaults of the views, set before the first view is created:
// the French locale (fr_FR) for dates and numbers, and the Basic controls
// style that the application's components restyle.
void installUiDefaults();

} // namespace velmora
