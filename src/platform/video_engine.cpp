#include "video_engine.h"

#include <QtDebug>
#include <clocale>
#include <mpv/client.h>

namespace velmora::platform {

void initializeVideoEngine()
{
    static const bool done = [] {
        // libmpv refuses to start unless numbers are formatted the C way.
        std::setlocale(LC_NUMERIC, "C");
        const unsigned long version = mpv_client_api_version();
        if ((version >> 16) < 2)
            qWarning("[player] moteur vidéo trop ancien");
        return true;
    }();
    (void)done;
}

} // namespace velmora::platform
