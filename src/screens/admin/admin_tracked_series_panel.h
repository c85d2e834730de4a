#pragma once
// The console's "Séries en cours" section: series with aired episodes missing
// from the disk, the background refresh that the server asks for, the
// missing-episodes sheet and the ignored items.
#include "models/admin_result_models.h"
#include "state/record_list_model.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <memory>
#include <optional>

namespace velmora {

class MediaCatalogClient;

// "Aujourd'hui", "Demain", "Dans 3 jours", else "14/02/2026". Counted in
// calendar days, so a daylight-saving change moves nothing.
QString nextEpisodeDateText(const QDateTime& airDate, const QDate& today);
// "1 manquant", "2 manquants".
QString missingBadgeText(qint64 count);
// "1 épisode manquant", "3 épisodes manquants".
QString missingCountText(qint64 count);
// "Saison 2 ignorée (3 épisodes)."
QString seasonIgnoredText(qint64 season, qint64 count);
// "Aucun nouvel épisode détecté sur le NAS." or "2 épisodes détectés."
QString rescanResultText(qint64 added);
// Second lines of the ignored sheet's rows.
QString ignoredSeasonLine(const IgnoredMissingSeason& season);
QString ignoredEpisodeLine(const IgnoredMissingEpisode& episode);
// The same series with another missing list, its count following.
TrackedSeriesItem withMissingEpisodes(const TrackedSeriesItem& series, QList<MissingEpisode> missing);

// What the refresh loop asks of the server; the panel's one wraps the client
// current when the loop started.
class TrackedSeriesSource {
public:
    virtual ~TrackedSeriesSource() = default;
    virtual QCoro::Task<TrackedSeriesPage> load() = 0;
    virtual QCoro::Task<BatchProgress> refresh() = 0;
};

std::shared_ptr<TrackedSeriesSource> trackedSeriesSource(std::shared_ptr<MediaCatalogClient> client);

// Drives the server's incremental refresh until nothing remains, then reloads
// once. One loop at a time; it ends when this object goes, on a failure, or
// when the count has not gone down over ten calls in a row.
class TrackedRefreshLoop : public QObject {
    Q_OBJECT

public:
    static constexpr int stallLimit = 10;

    explicit TrackedRefreshLoop(QObject* parent = nullptr);

    // False, and nothing started, while a loop runs.
    bool start(std::shared_ptr<TrackedSeriesSource> source);
    bool running() const { return running_; }
    std::optional<qint64> remaining() const { return remaining_; }

signals:
    void progressChanged();
    void reloaded(const QList<velmora::TrackedSeriesItem>& series);

private:
    static QCoro::Task<void> run(
        QPointer<TrackedRefreshLoop> self, std::shared_ptr<TrackedSeriesSource> source);

    bool running_ = false;
    std::optional<qint64> remaining_;
};

class TrackedSeriesPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* items READ items CONSTANT)
    // The refresh loop that completes series on the server runs.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(RecordListModel* ignoredSeasons READ ignoredSeasons CONSTANT)
    Q_PROPERTY(RecordListModel* ignoredEpisodes READ ignoredEpisodes CONSTANT)
    Q_PROPERTY(int ignoredTotal READ ignoredTotal NOTIFY ignoredChanged)

public:
    explicit TrackedSeriesPanelState(QObject* parent = nullptr);

    RecordListModel* items() { return &items_.model(); }
    RecordListModel* ignoredSeasons() { return &ignoredSeasons_; }
    RecordListModel* ignoredEpisodes() { return &ignoredEpisodes_; }
    bool refreshing() const { return loop_.running(); }
    QString progressText() const;
    QString emptyText() const;
    int ignoredTotal() const { return int(ignoredSeasons_.count() + ignoredEpisodes_.count()); }

    Q_INVOKABLE void load();
    Q_INVOKABLE void showIgnored();
    Q_INVOKABLE void unignoreSeason(int row);
    Q_INVOKABLE void unignoreEpisode(int row);
    // The card's texts.
    Q_INVOKABLE QString detailLine(const QVariant& series) const;
    Q_INVOKABLE QString missingBadge(qint64 count) const { return missingBadgeText(count); }
    Q_INVOKABLE QString nextDateText(const QVariant& series) const;
    // From the row's record, so that the line follows it when it changes in place.
    Q_INVOKABLE QString seasonLine(const QVariant& record) const
    {
        return ignoredSeasonLine(record.value<IgnoredMissingSeason>());
    }
    Q_INVOKABLE QString episodeLine(const QVariant& record) const
    {
        return ignoredEpisodeLine(record.value<IgnoredMissingEpisode>());
    }
    // A series changed in its sheet: replaced, or dropped when nothing is missing.
    Q_INVOKABLE void applyUpdated(const QVariant& series);

signals:
    void changed();
    void ignoredChanged();
    // The ignored lists are loaded: the sheet may open.
    void ignoredReady();

protected:
    void started() override;

private:
    // "Réafficher" on a season row or an episode row: the same path, told
    // which list, which call and which words.
    template <typename Row>
    struct Unignore;
    static QCoro::Task<> loadIgnored(QPointer<TrackedSeriesPanelState> page);
    template <typename Row>
    void unignore(const Row& row, Unignore<Row> how);
    static Unignore<IgnoredMissingSeason> seasonUnignore();
    static Unignore<IgnoredMissingEpisode> episodeUnignore();
    IgnoredMissingSeason seasonAt(int row) const { return ignoredSeasons_.at(row); }
    IgnoredMissingEpisode episodeAt(int row) const { return ignoredEpisodes_.at(row); }
    void setSeries(const QList<TrackedSeriesItem>& series);

    ListLoad<TrackedSeriesItem> items_;
    ListModelOf<IgnoredMissingSeason> ignoredSeasons_;
    ListModelOf<IgnoredMissingEpisode> ignoredEpisodes_;
    QList<IgnoredMissingSeason> seasonList_;
    QList<IgnoredMissingEpisode> episodeList_;
    TrackedRefreshLoop loop_;
    // "Réafficher", one per row: several rows may be shown again at once.
    RecordActions unignores_{this};
};

// The missing episodes of one series; made for one opening of its sheet.
class MissingEpisodesSheetState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant series READ series WRITE setSeries NOTIFY changed)
    Q_PROPERTY(RecordListModel* episodes READ episodes CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit MissingEpisodesSheetState(QObject* parent = nullptr);

    QVariant series() const { return QVariant::fromValue(series_); }
    void setSeries(const QVariant& series);
    RecordListModel* episodes() { return &episodes_; }
    QString countText() const { return missingCountText(series_.missingEpisodesCount); }
    // The rescan runs.
    bool busy() const { return rescan_.busy(); }

    Q_INVOKABLE QString airDateText(const QVariant& record) const;
    Q_INVOKABLE void ignoreEpisode(int row);
    Q_INVOKABLE void ignoreSeason(qint64 season);
    Q_INVOKABLE void rescan();
    // Pushes the series' page; the sheet closes first.
    Q_INVOKABLE void openSeries();
    // The sheet is closing: answers still to come change nothing.
    Q_INVOKABLE void drop();

signals:
    void changed();
    // After each ignore or rescan, with the updated series.
    void seriesUpdated(const QVariant& series);
    void closeRequested();

protected:
    void started() override { }

private:
    // Ignoring one episode or a whole season: the call, then the sheet keeps
    // the episodes the change leaves, and closes when none is left.
    struct Ignore;
    void ignore(Ignore how);
    static Ignore episodeIgnore(const MissingEpisode& episode);
    static Ignore seasonIgnore(qint64 season);
    void replace(const TrackedSeriesItem& series);

    TrackedSeriesItem series_;
    bool seriesSet_ = false;
    ListModelOf<MissingEpisode> episodes_;
    // Ignores run several at once (one per episode or season); one rescan at a time.
    RecordActions ignores_{this};
    UserAction rescan_{this};
};

} // namespace velmora
