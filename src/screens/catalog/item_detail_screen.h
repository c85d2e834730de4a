#pragma once
// The page of one film or series ("/item/:id"): the detail for the selected
// profile, which play button it offers and the request it opens, the
// continue-watching entry and its removal, the trailer address and the ways
// to the season, actor and other item pages.
#include "models/media_models.h"
#include "models/profile_models.h"
#include "shell/router_args.h"
#include "state/latest_request.h"
#include "state/record_list_model.h"
#include "state/screen_state.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace velmora {

enum class PlayButton { None, Watch, Resume };

// The first entry of the list, in order, that belongs to the item.
std::optional<ContinueWatchingItem> continueWatchingEntryFor(
    const QList<ContinueWatchingItem>& list, const QString& itemId);
// Every season's episodes, seasons in their order.
QList<EpisodeInfo> allEpisodes(const ItemDetail& detail);
// The episode the entry names, among all episodes; none without one.
std::optional<EpisodeInfo> resumeEpisode(
    const ItemDetail& detail, const std::optional<ContinueWatchingItem>& entry);
PlayButton playButtonFor(const ItemDetail& detail, const std::optional<ContinueWatchingItem>& entry);
// "Regarder": the film from the start. None without a stream.
std::optional<PlayerRouteArgs> watchRequest(const ItemDetail& detail);
// "Reprendre la lecture": the film, or the entry's episode, at its position.
std::optional<PlayerRouteArgs> resumeRequest(
    const ItemDetail& detail, const std::optional<ContinueWatchingItem>& entry);
// "Série — S01E02 Nom", with no dangling space or separator when a part is missing.
QString episodePlaybackTitle(const QString& seriesTitle, const EpisodeInfo& episode);
// "0 épisode", "1 épisode", "2 épisodes".
QString episodeCountLabel(qint64 count);
// "7.4"
QString voteAverageLabel(double average);

class ItemDetailState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(ValueHolder* detail READ detail CONSTANT)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY pageChanged)
    Q_PROPERTY(bool hasEntry READ hasEntry NOTIFY pageChanged)
    // "watch", "resume" or "" (no play button).
    Q_PROPERTY(QString playButton READ playButtonName NOTIFY pageChanged)
    Q_PROPERTY(QString trailerUrl READ trailerUrl NOTIFY trailerUrlChanged)
    Q_PROPERTY(RecordListModel* seasons READ seasons CONSTANT)
    Q_PROPERTY(RecordListModel* cast READ cast CONSTANT)
    Q_PROPERTY(RecordListModel* suggestions READ suggestions CONSTANT)
    // Empty unless the saga has two films or more.
    Q_PROPERTY(RecordListModel* sagaMovies READ sagaMovies CONSTANT)
    Q_PROPERTY(QString sagaName READ sagaName NOTIFY pageChanged)
    Q_PROPERTY(QString voteLabel READ voteLabel NOTIFY pageChanged)

public:
    explicit ItemDetailState(QObject* parent = nullptr);

    QString itemId() const { return itemId_; }
    void setItemId(const QString& id);
    ValueHolder* detail() { return &detail_; }
    bool isAdmin() const { return admin_; }
    bool hasEntry() const { return entry_.has_value(); }
    PlayButton playButton() const;
    QString playButtonName() const;
    QString trailerUrl() const { return trailerUrl_.value_or(QString()); }
    RecordListModel* seasons() { return &seasons_; }
    RecordListModel* cast() { return &cast_; }
    RecordListModel* suggestions() { return &suggestions_; }
    RecordListModel* sagaMovies() { return &sagaMovies_; }
    QString sagaName() const;
    QString voteLabel() const;
    const std::optional<ItemDetail>& loaded() const { return loaded_; }

    Q_INVOKABLE QString episodeCount(qint64 count) const { return episodeCountLabel(count); }
    // Below 600 px the header takes its narrow form.
    Q_INVOKABLE bool narrow(double width) const { return width < 600; }

    // "Regarder" or "Reprendre la lecture".
    Q_INVOKABLE void play();
    Q_INVOKABLE void removeFromContinueWatching();
    Q_INVOKABLE void openSeason(int index);
    Q_INVOKABLE void openActor(const QString& name);
    Q_INVOKABLE void openSuggestion(const QString& id);
    Q_INVOKABLE void openSagaMovie(const QString& localId);
    Q_INVOKABLE void back();
    Q_INVOKABLE void home();
    Q_INVOKABLE void retry();

signals:
    void itemIdChanged();
    void pageChanged();
    void trailerUrlChanged();

protected:
    void started() override;

private:
    void askTrailer();
    void showRows();
    static QString itemLocation(const QString& id);

    QString itemId_;
    ValueHolderOf<ItemDetail> detail_;
    std::optional<ItemDetail> loaded_;
    ListModelOf<SeasonInfo> seasons_{[](const SeasonInfo& s) { return QString::number(s.seasonNumber); }};
    ListModelOf<CastMember> cast_{[](const CastMember& c) { return c.name; }};
    ListModelOf<SuggestionItem> suggestions_{[](const SuggestionItem& s) { return s.id; }};
    ListModelOf<SagaMovie> sagaMovies_{[](const SagaMovie& m) { return m.localId.value_or(m.title); }};
    QList<ContinueWatchingItem> continueWatching_;
    std::optional<ContinueWatchingItem> entry_;
    bool admin_ = false;
    bool removing_ = false;
    std::optional<QString> trailerUrl_;
    // The trailer is asked once per load of the detail, not per redraw.
    bool detailWasLoading_ = true;
    LatestRequest trailerRequest_;
};

} // namespace velmora
