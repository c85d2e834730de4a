/*
 * Typing in the field reaches setQuery, which drops the previous query's subscription, empties the
 * lists and, for a long enough text, subscribes to that query's library list. Each value of that
 * list goes through showValue, which refills the film and series models and then signals the view.
 * Every way out of the search runs dismiss before it navigates, so a page left underneath holds no
 * open results. The subscription must be released before the lists are cleared or the query
 * changes.
 */
#include "screens/catalog/app_top_bar.h"

#include "api/http/url_encoding.h"
#include "state/catalog_providers.h"
#include "utils/log.h"

#include <QtDebug>

#include <algorithm>
#include <stdexcept>

namespace velmora {

// The smaller side decides, so rotating a window keeps its layout: 599 by 1200 is narrow, 600 by
// 1200 is not.
bool topBarIsNarrow(QSizeF window)
{
    return std::min(window.width(), window.height()) < 600;
}

// Counts UTF-16 units after trimming: " a " gives 1 and fails, "ab" gives 2 and passes.
bool searchQualifies(const QString& query)
{
    return query.trimmed().size() >= 2;
}

SearchSplit splitSearchResults(const QList<LibraryItem>& items)
{
    SearchSplit split;
    for (const LibraryItem& item : items)
        (item.type == QLatin1String("SERIES") ? split.series : split.films).append(item);
    return split;
}

QString searchRowHeader(const QString& title, qsizetype count)
{
    return QStringLiteral("%1 (%2)").arg(title).arg(count);
}

QString noSearchResultText(const QString& query)
{
    return QStringLiteral("Aucun résultat pour \"%1\".").arg(query);
}

QSizeF narrowResultTileSize(double availableWidth)
{
    // A width of 390 leaves 344 for two tiles, so each is 172 wide and about 277 high. Below 46
    // the clamp gives an empty tile instead of a negative size.
    const double width = std::max(0.0, (availableWidth - 32 - 14) / 2);
    return {width, width / 0.62};
}

AppTopBarState::AppTopBarState(QObject* parent)
    : ScreenState(parent)
    , films_([](const LibraryItem& item) { return item.id; })
    , series_([](const LibraryItem& item) { return item.id; })
{ }

AppTopBarState::~AppTopBarState()
{
    // First: a late value must not reach a half-destroyed state.
    search_.reset();
}

QString topBarTitle(const QString& pageTitle, const QString& query, bool resultsShown)
{
    if (!resultsShown)
        return pageTitle;
    return QStringLiteral("Résultats pour \"%1\"").arg(query.trimmed());
}

void AppTopBarState::setPageTitle(const QString& title)
{
    if (title == pageTitle_)
        return;
    pageTitle_ = title;
    emit titleChanged();
}

void AppTopBarState::started()
{
    const bool canGoBack = navigation().canPop();
    if (canGoBack != canGoBack_) {
        canGoBack_ = canGoBack;
        emit canGoBackChanged();
    }
}

QString AppTopBarState::filmsHeader() const
{
    return searchRowHeader(QStringLiteral("Films"), films_.count());
}

QString AppTopBarState::seriesHeader() const
{
    return searchRowHeader(QStringLiteral("Séries"), series_.count());
}

void AppTopBarState::setQuery(const QString& text)
{
    if (text == query_)
        return;
    query_ = text;
    emit queryChanged();
    updateResults();
}

// Emits none of the bar's own signals; callers do that once resultsShown_ and the query agree with
// the emptied lists.
void AppTopBarState::clearResults()
{
    films_.setRecords({});
    series_.setRecords({});
    results_.setValue({});
    results_.setStatus({});
    emptyText_.clear();
}

void AppTopBarState::updateResults()
{
    // The list of an earlier query never shows under this one.
    search_.reset();
    clearResults();
    resultsShown_ = searchQualifies(query_);
    if (resultsShown_) {
        ViewStatus loading;
        loading.loading = true;
        results_.setStatus(loading);
    }
    if (resultsShown_ && container()) {
        // The text goes as typed; the list is kept per query, so an earlier
        // query typed again shows at once, and every refresh of it (the
        // periodic one included) updates the tiles in place.
        GetLibraryArgs key;
        key.query = query_;
        const auto provider = libraryProvider(key);
        search_ = container()->listen(provider,
            [this, query = query_](const AsyncValue<QList<LibraryItem>>& value) { showValue(query, value); });
        // Shows what the provider holds right now, within this call. showValue emits both signals
        // itself, hence the return before the ones below.
        showValue(query_, container()->read(provider));
        return;
    }
    emit resultsChanged();
    emit titleChanged();
}

void AppTopBarState::showValue(const QString& query, const AsyncValue<QList<LibraryItem>>& value)
{
    results_.show(value);
    emptyText_.clear();
    if (value.hasData()) {
        // Shown data stays through a refresh, and through a refresh that failed.
        const QList<LibraryItem>& items = value.data();
        const SearchSplit split = splitSearchResults(items);
        films_.setRecords(split.films);
        series_.setRecords(split.series);
        if (items.isEmpty())
            emptyText_ = noSearchResultText(query);
    } else {
        films_.setRecords({});
        series_.setRecords({});
    }
    // Comes after setRecords because the two headers read their counts from the models.
    emit resultsChanged();
    emit titleChanged();
}

void AppTopBarState::dismiss()
{
    // Taken before the fields are cleared. A single typed letter counts as a change even though it
    // shows no results.
    const bool changed = !query_.isEmpty() || resultsShown_;
    search_.reset();
    query_.clear();
    resultsShown_ = false;
    clearResults();
    if (changed) {
        emit queryChanged();
        emit resultsChanged();
        emit titleChanged();
    }
    // Sent even when nothing changed, so the view still gives up the field's focus.
    emit dismissed();
}

void AppTopBarState::openSearch()
{
    if (searchOpen_)
        return;
    searchOpen_ = true;
    emit searchOpenChanged();
}

void AppTopBarState::closeSearch()
{
    dismiss();
    if (!searchOpen_)
        return;
    searchOpen_ = false;
    emit searchOpenChanged();
}

void AppTopBarState::back()
{
    dismiss();
    navigation().back();
}

void AppTopBarState::home()
{
    dismiss();
    navigation().go(QStringLiteral("/"));
}

void AppTopBarState::favorites()
{
    dismiss();
    navigation().push(QStringLiteral("/favorites"));
}

void AppTopBarState::openItem(const QString& id)
{
    QString segment;
    try {
        // The id is checked before dismiss, so an unusable one leaves the query and its results on
        // screen.
        segment = http::pathSegment(id);
    } catch (const std::invalid_argument&) {
        qCWarning(lcUi) << "search result without a usable id";
        return;
    }
    dismiss();
    navigation().push(QStringLiteral("/item/") + segment);
}

} // namespace velmora
