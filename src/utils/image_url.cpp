/*
 * Swaps the width segment of matching poster addresses by text replacement.
 */
#include "utils/image_url.h"

namespace velmora {

QString optimizedPosterUrl(const QString& url)
{
    static const QLatin1String tmdbPoster("image.tmdb.org/t/p/w500/");
    static const QLatin1String large("/t/p/w500/");
    static const QLatin1String small("/t/p/w342/");
    if (!url.contains(tmdbPoster))
        return url;
    QString out = url;
    // indexOf finds a match here, since tmdbPoster itself contains this segment.
    out.replace(out.indexOf(large), large.size(), small);
    return out;
}

} // namespace velmora
