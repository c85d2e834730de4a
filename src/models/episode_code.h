#pragma once

#include <QString>

namespace velmora {

// "S01E05": season and episode, each on at least two digits.
inline QString episodeCode(qint64 season, qint64 episode)
{
    return QLatin1Char('S') + QString::number(season).rightJustified(2, QLatin1Char('0')) + QLatin1Char('E') +
        QString::number(episode).rightJustified(2, QLatin1Char('0'));
}

} // namespace velmora
