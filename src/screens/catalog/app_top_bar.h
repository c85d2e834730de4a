#pragma once
// The top bar of the browsing pages and its catalog search: the layout choice,
// the query, the results split into films and series, and the bar's ways out
// (back, home, favorites, a result). The results follow the query's list as
// it is refreshed, in place by id; only the current query's list shows.
#include "models/media_models.h"
#include "state/screen_state.h"

#include <QList>
#include <QSizeF>
#include <QString>

namespace velmora {

// Narrow when the window's smaller side is under 600 px.
bool topBarIsNarrow(QSizeF window);
// Two or more characters once the white space at both ends is removed.
bool searchQualifies(const QString& query);

struct SearchSplit {
    QList<LibraryItem> films; // every type but "SERIES"
    QList<LibraryItem> series;
};
// Keeps the server's order inside each group.
SearchSplit splitSearchResults(const QList<LibraryItem>& items);

// "Films (3)".
QString searchRowHeader(const QString& title, qsizetype count);
// "Aucun résultat pour "xy"."
QString noSearchResultText(const QString& query);

// A tile of the narrow two-column flow, for the row's available width.
QSizeF narrowResultTileSize(double availableWidth);

// The bar's title: the page's own, or while results show, what they are.
QString topBarTitle(const QString& pageTitle, const QString& query, bool resultsShown);

class AppTopBarState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The page's title, given by the bar; shownTitle is what the bar shows.
    Q_PROPERTY(QString pageTitle READ pageTitle WRITE setPageTitle NOTIFY titleChanged)
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY titleChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(bool resultsShown READ resultsShown NOTIFY resultsChanged)
    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY searchOpenChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    // The query's list as the provider has it: its status is the results'.
    Q_PROPERTY(ValueHolder* results READ results CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY resultsChanged)
    Q_PROPERTY(RecordListModel* films READ films CONSTANT)
    Q_PROPERTY(RecordListModel* series READ series CONSTANT)
    Q_PROPERTY(QString filmsHeader READ filmsHeader NOTIFY resultsChanged)
    Q_PROPERTY(QString seriesHeader READ seriesHeader NOTIFY resultsChanged)

public:
    explicit AppTopBarState(QObject* parent = nullptr);
    ~AppTopBarState() override;

    QString pageTitle() const { return pageTitle_; }
    void setPageTitle(const QString& title);
    QString shownTitle() const { return topBarTitle(pageTitle_, query_, resultsShown_); }
    QString query() const { return query_; }
    bool resultsShown() const { return resultsShown_; }
    bool searchOpen() const { return searchOpen_; }
    bool canGoBack() const { return canGoBack_; }
    ValueHolder* results() { return &results_; }
    // Set only for an answer without any item.
    QString emptyText() const { return emptyText_; }
    RecordListModel* films() { return &films_; }
    RecordListModel* series() { return &series_; }
    QString filmsHeader() const;
    QString seriesHeader() const;

    Q_INVOKABLE bool narrow(double width, double height) const { return topBarIsNarrow({width, height}); }
    Q_INVOKABLE QSizeF narrowTileSize(double availableWidth) const
    {
        return narrowResultTileSize(availableWidth);
    }

    // Every change of the field's text.
    Q_INVOKABLE void setQuery(const QString& text);
    // Back to idle: no results, empty query; the view empties the field and
    // takes the focus from it (dismissed()).
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void openSearch();
    // The narrow search field's back arrow.
    Q_INVOKABLE void closeSearch();
    Q_INVOKABLE void back();
    Q_INVOKABLE void home();
    Q_INVOKABLE void favorites();
    // A result: dismiss, then "/item/<id>" over the current page.
    Q_INVOKABLE void openItem(const QString& id);

signals:
    void titleChanged();
    void queryChanged();
    void resultsChanged();
    void searchOpenChanged();
    void canGoBackChanged();
    void dismissed();

protected:
    void started() override;

private:
    void updateResults();
    void showValue(const QString& query, const AsyncValue<QList<LibraryItem>>& value);
    void clearResults();

    QString pageTitle_;
    QString query_;
    bool resultsShown_ = false;
    bool searchOpen_ = false;
    bool canGoBack_ = false;
    ValueHolderOf<QList<LibraryItem>> results_;
    QString emptyText_;
    ListModelOf<LibraryItem> films_;
    ListModelOf<LibraryItem> series_;
    // The current query's list; replaced with the query, so an earlier
    // query's answer never reaches the results.
    Subscription search_;
};

} // namespace velmora
