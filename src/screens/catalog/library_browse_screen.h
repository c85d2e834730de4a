#pragma once
// The library page ("/library/:libraryId"): the type chips, the genre and sort
// menus and the poster grid (films folded by collection when the type is
// films). Also the pieces the actor's filmography shares with it.
#include "api/catalog_viewer_args.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "screens/catalog/media_card.h"
#include "state/catalog_providers.h"
#include "state/screen_state.h"

#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velmora {

// The type a library of one kind only is shown with ("MOVIE" or "SERIES");
// none when the summary is missing or holds both kinds or neither.
std::optional<QString> singleKindType(
    const std::optional<QList<LibrarySummary>>& summaries, const QString& libraryId);

struct LibrarySortEntry {
    std::optional<QString> key; // none sorts by name
    QString label;
    friend bool operator==(const LibrarySortEntry&, const LibrarySortEntry&) = default;
};
// The sort menu's entries in order; "Date de lecture" only with a profile.
QList<LibrarySortEntry> librarySortEntries(bool withProfile);
// The sort face's label: the entry's, "Trier" for a key not in the table.
QString librarySortLabel(const std::optional<QString>& key);

// The menus' marker values for "no genre" and "sort by name".
inline const QLatin1String kAllGenres("__all__");
inline const QLatin1String kSortByName("__name__");

// The key of a grouped tile in its list model.
QString groupedTileId(const GroupedTile& tile);

// Pushes "/item/<id>"; false when the id cannot travel in a path.
bool openItemPage(Navigation& navigation, const QString& id);

class LibraryBrowseState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString libraryId READ libraryId WRITE setLibraryId NOTIFY inputsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY inputsChanged)
    Q_PROPERTY(QString type READ typeText NOTIFY queryChanged)
    Q_PROPERTY(bool chipsShown READ chipsShown NOTIFY summaryChanged)
    Q_PROPERTY(bool grouped READ grouped NOTIFY queryChanged)
    Q_PROPERTY(QStringList genres READ genres NOTIFY genresChanged)
    Q_PROPERTY(QString genreLabel READ genreLabel NOTIFY queryChanged)
    Q_PROPERTY(bool genreActive READ genreActive NOTIFY queryChanged)
    Q_PROPERTY(QString genreValue READ genreValue NOTIFY queryChanged)
    Q_PROPERTY(QVariantList sortEntries READ sortEntries NOTIFY profileChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY queryChanged)
    Q_PROPERTY(bool sortActive READ sortActive NOTIFY queryChanged)
    Q_PROPERTY(QString sortValue READ sortValue NOTIFY queryChanged)
    Q_PROPERTY(RecordListModel* items READ items CONSTANT)
    Q_PROPERTY(RecordListModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(MediaCardController* cards READ cards CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit LibraryBrowseState(QObject* parent = nullptr);

    QString libraryId() const { return libraryId_; }
    void setLibraryId(const QString& id);
    QString name() const { return name_; }
    void setName(const QString& name);

    QString typeText() const { return type_.value_or(QString()); }
    bool chipsShown() const { return !forced_.has_value(); }
    bool grouped() const { return type_ == QLatin1String("MOVIE"); }
    QStringList genres() const { return genres_; }
    QString genreLabel() const { return genre_.value_or(QStringLiteral("Genre")); }
    bool genreActive() const { return genre_.has_value(); }
    QString genreValue() const { return genre_.value_or(QString(kAllGenres)); }
    QVariantList sortEntries() const;
    QString sortLabel() const { return librarySortLabel(sort_); }
    bool sortActive() const { return sort_.has_value(); }
    QString sortValue() const { return sort_.value_or(QString(kSortByName)); }
    RecordListModel* items() { return &items_; }
    RecordListModel* tiles() { return &tiles_; }
    MediaCardController* cards() { return &cards_; }
    QString emptyText() const { return QStringLiteral("Aucun résultat."); }

    // The keys of the two grids' lists.
    GetLibraryArgs query() const;
    GroupedMoviesQuery groupedQuery() const;

    // "" for all types, "MOVIE" or "SERIES".
    Q_INVOKABLE void chooseType(const QString& type);
    // A genre, or "__all__".
    Q_INVOKABLE void chooseGenre(const QString& value);
    // A sort key, or "__name__".
    Q_INVOKABLE void chooseSort(const QString& value);
    Q_INVOKABLE void openItem(const QString& id);
    // A collection opens its first film; one without films does nothing.
    Q_INVOKABLE void openCollection(const QStringList& movieIds);

signals:
    void inputsChanged();
    void queryChanged();
    void summaryChanged();
    void genresChanged();
    void profileChanged();

protected:
    void started() override;

private:
    void rebind();
    void applySummaries(const std::optional<QList<LibrarySummary>>& summaries);

    QString libraryId_;
    QString name_;
    std::optional<QString> type_;
    std::optional<QString> genre_;
    std::optional<QString> sort_ = QStringLiteral("recent");
    std::optional<QString> forced_;
    std::optional<QList<LibrarySummary>> summaries_;
    QStringList genres_;
    bool hasProfile_ = false;
    ListModelOf<LibraryItem> items_;
    ListModelOf<GroupedTile> tiles_;
    MediaCardController cards_;
    Subscription listSubscription_;
};

} // namespace velmora
