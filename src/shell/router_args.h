#pragma once
#include "models/media_models.h"
#include "models/media_models_lists.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace velmora {

// The extra of "/player": one playback request. Callers give every field.
struct PlayerRouteArgs {
    std::optional<QList<CastMember>> cast;
    std::optional<QString> episodeId;
    std::optional<int> episodeIndex;
    std::optional<QList<EpisodeInfo>> episodeList;
    std::optional<QString> mediaItemId;
    std::optional<QString> seriesId;
    std::optional<QString> seriesTitle;
    std::optional<int> startPositionSeconds;
    QString streamUrl;
    QString title;
};

// The extra of "/season".
struct SeasonRouteArgs {
    QList<SeasonInfo> allSeasons;
    QList<CastMember> cast;
    QString mediaItemId;
    SeasonInfo season;
    QString seriesTitle;
};

// The extra of "/library/:libraryId"; `type` is not handed to the screen.
struct LibraryRouteArgs {
    QString name;
    std::optional<QString> type;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::PlayerRouteArgs)
Q_DECLARE_METATYPE(velmora::SeasonRouteArgs)
Q_DECLARE_METATYPE(velmora::LibraryRouteArgs)
