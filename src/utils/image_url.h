#pragma once

#include <QString>

namespace velmora {

// TMDB poster addresses ask for the 342-pixel width instead of the 500-pixel
// one; any other address comes back unchanged.
QString optimizedPosterUrl(const QString& url);

} // namespace velmora
