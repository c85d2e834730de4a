#pragma once
// The home screen ("/"): hero, the catalog rows, the rail's sections and the
// search layer's results. The rows are list models kept in step by id, so the
// focused card and the scroll survive the 20-second refresh.
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "models/profile_models.h"
#include "screens/home/home_rules.h"
#include "screens/home/home_upcoming_expiry.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <array>
#include <optional>

namespace velmora {

class HomeState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* continueWatching READ continueWatching CONSTANT)
    Q_PROPERTY(RecordListModel* nextUp READ nextUp CONSTANT)
    Q_PROPERTY(RecordListModel* upcoming READ upcoming CONSTANT)
    Q_PROPERTY(RecordListModel* recent READ recent CONSTANT)
    Q_PROPERTY(RecordListModel* recommended READ recommended CONSTANT)
    Q_PROPERTY(RecordListModel* top READ top CONSTANT)
    Q_PROPERTY(QStringList genreTitles READ genreTitles NOTIFY rowsChanged)
    // Row keys shown, top to bottom: "continue", "nextUp", "upcoming",
    // "recent", "recommended", "top", "genre0".."genre2".
    Q_PROPERTY(QStringList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString firstContentRow READ firstContentRow NOTIFY rowsChanged)
    // The first card's focus is still to come: a row that may hold it is
    // loading, or it is being given. Meanwhile the page holds the focus itself.
    Q_PROPERTY(bool firstFocusPending READ firstFocusPending NOTIFY firstFocusPendingChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY profileNameChanged)
    Q_PROPERTY(bool hasHero READ hasHero NOTIFY heroChanged)
    Q_PROPERTY(QString heroTitle READ heroTitle NOTIFY heroChanged)
    Q_PROPERTY(QString heroImageUrl READ heroImageUrl NOTIFY heroChanged)
    Q_PROPERTY(QStringList heroDetails READ heroDetails NOTIFY heroChanged)
    Q_PROPERTY(RecordListModel* searchFilms READ searchFilms CONSTANT)
    Q_PROPERTY(RecordListModel* searchSeries READ searchSeries CONSTANT)
    // "short", "loading", "failed", "empty", "results"
    Q_PROPERTY(QString searchPhase READ searchPhase NOTIFY searchChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchChanged)

public:
    explicit HomeState(QObject* parent = nullptr);
    ~HomeState() override;

    RecordListModel* continueWatching() { return &continueWatching_; }
    RecordListModel* nextUp() { return &nextUp_; }
    RecordListModel* upcoming() { return &upcoming_; }
    RecordListModel* recent() { return &recent_; }
    RecordListModel* recommended() { return &recommended_; }
    RecordListModel* top() { return &top_; }
    RecordListModel* searchFilms() { return &searchFilms_; }
    RecordListModel* searchSeries() { return &searchSeries_; }
    Q_INVOKABLE RecordListModel* genreItems(int index);

    QStringList genreTitles() const { return genreNames_; }
    QStringList rows() const { return rows_; }
    QString firstContentRow() const { return firstContentRow_; }
    bool firstFocusPending() const { return firstFocusPending_; }
    QString profileName() const { return profileName_; }
    bool hasHero() const { return hero_.has_value(); }
    QString heroTitle() const { return hero_ ? hero_->title : QString(); }
    QString heroImageUrl() const { return hero_ && hero_->imageUrl ? *hero_->imageUrl : QString(); }
    QStringList heroDetails() const { return hero_ ? homeHeroDetails(*hero_) : QStringList(); }
    std::optional<HomeHero> hero() const { return hero_; }
    QString searchPhase() const { return searchPhase_; }
    QString searchText() const { return searchText_; }
    const HomeUpcomingExpiry& expiry() const { return expiry_; }

    // {compact, railCompact, heroX, heroY, heroWidth, heroHeight}
    Q_INVOKABLE QVariantMap layout(double width, double height) const;
    Q_INVOKABLE QString thumbUrl(const QVariant& url) const;
    Q_INVOKABLE double progress(qint64 positionSeconds, const QVariant& durationSeconds) const;
    Q_INVOKABLE QString availabilityLabel(const QDateTime& availableAt) const
    {
        return homeAvailabilityLabel(availableAt);
    }
    Q_INVOKABLE int columns(double width) const;
    Q_INVOKABLE QString sectionHeading(const QString& title, int count) const
    {
        return homeSearchHeading(title, count);
    }
    Q_INVOKABLE bool upLeavesGrid(int index, int columns) const
    {
        return homeSearchUpLeavesGrid(index, columns);
    }
    Q_INVOKABLE bool downLeavesGrid(int index, int count, int columns) const
    {
        return homeSearchDownLeavesGrid(index, count, columns);
    }

    // A card of `row` gained the focus: the hero follows its title, along a
    // held arrow once the focus rests.
    Q_INVOKABLE void cardFocused(const QString& row, int index);
    // A card of `row` was activated.
    Q_INVOKABLE void activate(const QString& row, int index);
    // A next-up card's episode is being looked up.
    bool playingNextUp() const { return playNext_.busy(); }
    // The first focus goes to the first content card once per screen life.
    Q_INVOKABLE bool takeInitialFocus();
    // The first focus was given (or given up: the search layer took it).
    Q_INVOKABLE void initialFocusGiven();
    // A rail entry: "home", "favorites", "liveTv", "libraries", "requests".
    // The rail shows only on home, so "home" rebuilds nothing: it only asks
    // for the first row's focus (firstContentFocusRequested).
    Q_INVOKABLE void openSection(const QString& section);

    // The search layer's text, exactly as typed.
    Q_INVOKABLE void setSearchText(const QString& text);
    // The layer closed: the shared text goes back to "".
    Q_INVOKABLE void clearSearch();
    // A result of "films" or "series" chosen: its id is taken, the layer
    // closes (searchCloseRequested, which empties the results), then the
    // item opens over home.
    Q_INVOKABLE void openSearchResult(const QString& section, int index);

    void setHero(const HomeHero& hero);

signals:
    void rowsChanged();
    void profileNameChanged();
    void heroChanged();
    void searchChanged();
    void searchCloseRequested();
    void firstContentFocusRequested();
    void firstFocusPendingChanged();

protected:
    void started() override;

private:
    void updateRows();
    void keepHeroOnPage();
    std::optional<HomeHero> heroAt(const QString& row, int index);
    void updateFirstFocusPending();
    void showGenres(const QStringList& names);
    void showSearch(const QString& text);
    void showSearchValue(const AsyncValue<QList<LibraryItem>>& value);
    void openItem(const QString& id);
    void playNextUp(const NextUpItem& entry);
    void refreshUpcoming();
    RecordListModel* rowModel(const QString& row);

    ListModelOf<ContinueWatchingItem> continueWatching_;
    ListModelOf<NextUpItem> nextUp_;
    ListModelOf<UpcomingRelease> upcoming_;
    ListModelOf<LibraryItem> recent_;
    ListModelOf<LibraryItem> recommended_;
    ListModelOf<LibraryItem> top_;
    std::array<ListModelOf<LibraryItem>*, 3> genreRows_{};
    std::array<Subscription, 3> genreSubscriptions_;
    std::array<bool, 3> genreShown_{};
    QStringList genreNames_;
    bool topShown_ = false;
    std::optional<QString> recommendedProfile_;
    ListModelOf<LibraryItem> searchFilms_;
    ListModelOf<LibraryItem> searchSeries_;
    Subscription searchSubscription_;
    Subscription upcomingSubscription_;
    QString searchText_;
    QString searchPhase_ = QStringLiteral("short");
    QStringList rows_;
    QString firstContentRow_;
    QString profileName_;
    std::optional<HomeHero> hero_;
    std::optional<HomeHero> restingHero_;
    QTimer heroRest_;
    bool initialFocusTaken_ = false;
    bool initialFocusGiven_ = false;
    bool firstFocusPending_ = true;
    // One fetch at a time: two players would report progress together.
    UserAction playNext_{this};
    HomeUpcomingExpiry expiry_;
};

} // namespace velmora
