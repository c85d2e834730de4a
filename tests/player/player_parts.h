#pragma once
// The player as its screen composes it, for the C++ tests: the session, the
// overlay and the episodes following it; and a navigation that records.
#include "player/episode_navigation.h"
#include "player/player_controls.h"
#include "player/player_state.h"
#include "state/navigation.h"

#include <QStringList>
#include <QVariantList>

namespace velmora::test {

struct PlayerParts {
    PlayerParts()
    {
        controls.setSession(&session);
        episodes.setSession(&session);
    }
    // Declared first, so that it goes last, as its followers do not own it.
    PlayerState session;
    PlayerControls controls;
    EpisodeNavigation episodes;
};

struct RecordingNavigation final : Navigation {
    bool push(const QString& l, const QVariant& e) override { return record("push", l, e); }
    bool go(const QString& l, const QVariant& e) override { return record("go", l, e); }
    bool replace(const QString& l, const QVariant& e) override { return record("replace", l, e); }
    bool pop() override { return record("pop", {}, {}); }
    bool popTo(const QString& path) override { return below.contains(path) && record("popTo", path, {}); }
    int pops() const { return int(changes.count(QStringLiteral("pop "))); }
    // The paths of the pages below the player, the nearest first.
    QStringList below;
    bool record(const QString& kind, const QString& location, const QVariant& extra)
    {
        changes << kind + QLatin1Char(' ') + location;
        extras << extra;
        return true;
    }
    QStringList changes;
    QVariantList extras;
};

} // namespace velmora::test
