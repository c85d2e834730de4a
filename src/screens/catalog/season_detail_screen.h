#pragma once
// The season page ("/season"): the episodes of one season of a series. A row
// plays its episode with the whole series as the player's list, its heart adds
// or removes the episode as a favorite, and an administrator can rename the
// episode and identify the series against TMDB.
#include "models/admin_models.h"
#include "models/media_models.h"
#include "models/profile_models.h"
#include "shell/router_args.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace velmora {

// The live series' seasons when it has a loaded detail, else the route's.
QList<SeasonInfo> seasonsInUse(const ItemDetail* live, const QList<SeasonInfo>& fromRoute);
// The season with the route season's number, else the route season itself.
SeasonInfo shownSeason(const QList<SeasonInfo>& seasons, const SeasonInfo& fromRoute);
// Every episode of the series, seasons in order.
QList<EpisodeInfo> flattenEpisodes(const QList<SeasonInfo>& seasons);
// The position of the episode in the list, by id.
std::optional<int> episodeIndexOf(const QList<EpisodeInfo>& episodes, const QString& episodeId);
// The continue-watching position of the episode, if it has an entry.
std::optional<int> resumePositionOf(const QList<ContinueWatchingItem>& entries, const QString& episodeId);
// The still image, else the season poster, else none (a plain panel).
std::optional<QString> episodeThumbnailUrl(const EpisodeInfo& episode, const SeasonInfo& season);
// "S01E02 — Name", or the code alone without a name.
QString episodeLineText(const EpisodeInfo& episode, const std::optional<QString>& nameOverride);

// What the page knows about the series, for one playback request.
struct SeriesContext {
    QString seriesId;
    QString seriesTitle;
    QList<CastMember> cast;
    QList<EpisodeInfo> allEpisodes;
};
PlayerRouteArgs episodePlayRequest(const SeriesContext& series, const EpisodeInfo& episode,
    const std::optional<QString>& nameOverride, std::optional<int> startPositionSeconds);

class SeasonDetailState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The route's SeasonRouteArgs, set before the state starts.
    Q_PROPERTY(QVariant seasonArgs READ seasonArgs WRITE setSeasonArgs NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString seriesId READ seriesId NOTIFY changed)
    Q_PROPERTY(QString seriesTitle READ seriesTitle NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(QVariant seasonPosterUrl READ seasonPosterUrl NOTIFY changed)
    Q_PROPERTY(RecordListModel* episodes READ episodes CONSTANT)
    // The identification of the series runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit SeasonDetailState(QObject* parent = nullptr);

    QVariant seasonArgs() const { return QVariant::fromValue(args_); }
    void setSeasonArgs(const QVariant& args);
    QString title() const;
    QString seriesId() const { return args_.mediaItemId; }
    QString seriesTitle() const { return args_.seriesTitle; }
    bool isAdmin() const { return admin_; }
    QVariant seasonPosterUrl() const { return shown_.posterUrlValue(); }
    RecordListModel* episodes() { return &episodes_; }
    bool busy() const { return applyMatch_.busy(); }

    // The whole series' episodes as shown now.
    const QList<EpisodeInfo>& allEpisodes() const { return allEpisodes_; }
    const SeasonInfo& shown() const { return shown_; }

    // Pushes "/player" for the episode of that row; nameOverride is the name
    // the row saved (null when none).
    Q_INVOKABLE void play(int row, const QVariant& nameOverride);
    // The thumbnail address of that row, or "" for the plain panel.
    // From the row's record, so that the row follows it when it changes in place.
    Q_INVOKABLE QString thumbnailUrl(const QVariant& record) const;
    // The row's first line with the name the row saved (null when none).
    Q_INVOKABLE QString lineText(const QVariant& record, const QVariant& nameOverride) const;
    // Applies the candidate of the identify dialog to the series.
    Q_INVOKABLE void applyMatch(const QVariant& candidate);

signals:
    void changed();
    void busyChanged();

protected:
    void started() override;

private:
    void rebuild();

    SeasonRouteArgs args_;
    bool admin_ = false;
    std::optional<ItemDetail> live_;
    QList<ContinueWatchingItem> continueWatching_;
    SeasonInfo shown_;
    QList<EpisodeInfo> allEpisodes_;
    ListModelOf<EpisodeInfo> episodes_;
    UserAction applyMatch_{this};
};

// One episode row's own state: the favorite flag (first from the episode),
// the name an administrator saved and the one change its two buttons share.
class EpisodeRowState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString episodeId READ episodeId WRITE setEpisodeId NOTIFY inputsChanged)
    Q_PROPERTY(bool initialFavorite READ initialFavorite WRITE setInitialFavorite NOTIFY inputsChanged)
    Q_PROPERTY(QString initialName READ initialName WRITE setInitialName NOTIFY inputsChanged)

    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY changed)
    Q_PROPERTY(QVariant nameOverride READ nameOverrideValue NOTIFY changed)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit EpisodeRowState(QObject* parent = nullptr);

    QString episodeId() const { return episodeId_; }
    void setEpisodeId(const QString& id);
    bool initialFavorite() const { return initialFavorite_; }
    void setInitialFavorite(bool favorite);
    QString initialName() const { return initialName_; }
    void setInitialName(const QString& name);

    bool isFavorite() const { return favorite_.value_or(initialFavorite_); }
    const std::optional<QString>& nameOverride() const { return nameOverride_; }
    QVariant nameOverrideValue() const { return nameOverride_ ? QVariant(*nameOverride_) : QVariant(); }
    // The name the rename dialog starts with.
    QString currentName() const { return nameOverride_.value_or(initialName_); }
    bool busy() const { return change_.busy(); }

    // Adds or removes the favorite; the heart changes once the server agreed.
    Q_INVOKABLE void toggleFavorite();
    // The rename dialog's text; blank sends nothing.
    Q_INVOKABLE void rename(const QString& text);

signals:
    void inputsChanged();
    void changed();

protected:
    void started() override { }

private:
    QString episodeId_;
    bool initialFavorite_ = false;
    QString initialName_;
    std::optional<bool> favorite_;
    std::optional<QString> nameOverride_;
    // A favorite change or a rename: one at a time per row.
    UserAction change_{this};
};

} // namespace velmora
