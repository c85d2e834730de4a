#pragma once
// The favorites page ("/favorites"): the selected profile's favorite films,
// series and episodes (one card per series), each removable in place; a
// series card opens the page of that series' favorite episodes.
#include "models/media_models_lists.h"
#include "shell/router_args.h"
#include "state/screen_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>

#include <cstdint>

namespace velmora {

class MediaCatalogClient;

// The favorite episodes of one series, sorted by season then episode.
class FavoriteEpisodeGroup {
    Q_GADGET
    QML_VALUE_TYPE(favoriteEpisodeGroup)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString countLabel READ countLabel CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrl CONSTANT)

public:
    QString key;
    QList<FavoriteEntry> episodes;

    // The first episode's series title, "Série" when it has none.
    QString title() const;
    QString countLabel() const;
    QVariant posterUrl() const;

    bool operator==(const FavoriteEpisodeGroup&) const = default;
};

struct FavoritesSplit {
    QList<FavoriteEntry> films;
    QList<FavoriteEntry> series;
    QList<FavoriteEpisodeGroup> groups;
};
// Films and series in list order; episodes grouped by series (entries without
// a key left out), each group sorted, the groups by series title in lower case.
FavoritesSplit splitFavorites(const QList<FavoriteEntry>& entries);
// The group of an episode favorite: its series id, else its series title.
QString favoriteGroupKey(const FavoriteEntry& entry);
// Season then episode, a missing number counting as 0.
void sortFavoriteEpisodes(QList<FavoriteEntry>& episodes);

// "S01E02" with missing numbers as 0.
QString favoriteEpisodeCode(const FavoriteEntry& entry);
// The card's first line (series title or title) and, for an episode only, the
// second one (code, " — " and the name when there is one).
QString favoriteTitleLabel(const FavoriteEntry& entry);
QString favoriteSubtitleLabel(const FavoriteEntry& entry);
// "1 épisode favori", "3 épisodes favoris".
QString favoriteEpisodeCountLabel(qint64 count);

struct FavoritesLayout {
    bool compact = false;
    double cardWidth = 150;
    double rowHeight = 275;
    double leftPadding = 24;

    friend bool operator==(const FavoritesLayout&, const FavoritesLayout&) = default;
};
FavoritesLayout favoritesLayout(double width);

// What playing an episode favorite asks of the player.
PlayerRouteArgs favoritePlayRequest(const FavoriteEntry& entry);

// The entries shown, as the user changes them: a removal hides its entry at
// once; a failed one puts that entry back where it stood; an entry whose
// removal is under way stays hidden from a list loaded meanwhile.
class FavoritesList {
public:
    using Token = std::uint64_t;
    struct Shown {
        Token token = 0;
        FavoriteEntry entry;
    };

    // The loaded list replaces the shown one, less the entries being removed.
    void replace(const QList<FavoriteEntry>& loaded);
    // Hides the entry; none when it is not shown.
    std::optional<Token> beginRemoval(Token token);
    void removalSucceeded(Token token);
    void removalFailed(Token token);

    const QList<Shown>& shown() const { return shown_; }
    QList<FavoriteEntry> entries() const;
    const Shown* find(Token token) const;

private:
    struct Pending {
        Token token;
        FavoriteEntry entry;
        // What followed it when it was removed, nearest first.
        QList<FavoriteEntry> after;
    };
    Token nextToken_ = 1;
    QList<Shown> shown_;
    QList<Pending> pending_;
};

class FavoritesState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* films READ films CONSTANT)
    Q_PROPERTY(RecordListModel* series READ series CONSTANT)
    Q_PROPERTY(RecordListModel* groups READ groups CONSTANT)
    Q_PROPERTY(RecordListModel* groupEpisodes READ groupEpisodes CONSTANT)
    // The favorites as the provider has them: its status is the page's.
    Q_PROPERTY(ValueHolder* favorites READ favorites CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged)
    Q_PROPERTY(bool groupOpen READ groupOpen NOTIFY groupChanged)
    Q_PROPERTY(QString groupTitle READ groupTitle NOTIFY groupChanged)

public:
    enum Section { Films, Series, GroupPage };
    Q_ENUM(Section)

    explicit FavoritesState(QObject* parent = nullptr);
    ~FavoritesState() override;

    RecordListModel* films() { return &films_; }
    RecordListModel* series() { return &series_; }
    RecordListModel* groups() { return &groups_; }
    RecordListModel* groupEpisodes() { return &groupEpisodes_; }
    ValueHolder* favorites() { return &favorites_; }
    // A list arrived, and nothing is left to show.
    bool empty() const;
    bool groupOpen() const { return groupOpen_; }
    QString groupTitle() const { return groupTitle_; }

    // {compact, cardWidth, rowHeight, left}
    Q_INVOKABLE QVariantMap layout(double width) const;

    // A film or series opens its page; an episode plays, or without a stream
    // opens its series' page.
    Q_INVOKABLE void open(int section, int row);
    Q_INVOKABLE void remove(int section, int row);
    Q_INVOKABLE void openGroup(int row);
    Q_INVOKABLE void closeGroup();
    Q_INVOKABLE void back();

    // For tests: what the page shows, in order.
    QList<FavoriteEntry> shownEntries() const { return list_.entries(); }

signals:
    void contentChanged();
    void groupChanged();

protected:
    void started() override;

private:
    static QCoro::Task<> sendRemoval(QPointer<FavoritesState> page, std::shared_ptr<bool> alive,
        ProviderContainer* container, std::shared_ptr<MediaCatalogClient> client, QString profileId,
        FavoriteEntry entry, FavoritesList::Token token);
    void rebuild();
    const FavoriteEntry* entryAt(int section, int row, FavoritesList::Token* token) const;
    void openEntry(const FavoriteEntry& entry);
    void startRemoval(FavoritesList::Token token);

    FavoritesList list_;
    std::optional<QList<FavoriteEntry>> lastLoaded_;
    bool reloadAsked_ = false;
    ValueHolderOf<QList<FavoriteEntry>> favorites_;

    ListModelOf<FavoriteEntry> films_;
    ListModelOf<FavoriteEntry> series_;
    ListModelOf<FavoriteEpisodeGroup> groups_;
    ListModelOf<FavoriteEntry> groupEpisodes_;
    QList<FavoritesList::Token> filmTokens_;
    QList<FavoritesList::Token> seriesTokens_;
    QList<QList<FavoritesList::Token>> groupTokens_;

    // The episode page: its own copy, shrinking as episodes are removed.
    bool groupOpen_ = false;
    QString groupTitle_;
    QList<FavoritesList::Shown> groupShown_;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velmora
