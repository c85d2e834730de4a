#pragma once

namespace velmora {

// Process-wide defaults of the views, set before the first view is created:
// the French locale (fr_FR) for dates and numbers, the toolkit's own texts in
// French, and the Basic controls style that the application's components restyle.
void installUiDefaults();

// Installs the toolkit's French translations (standard buttons, dialogs) once;
// false when they are not installed on this machine (English then shows).
bool installToolkitTranslations();

} // namespace velmora
