/*
 * Lists the libraries supplied by a provider, keyed by id, and turns a chosen row into a
 * navigation to that library's page. started() binds the provider to the list model; opening and
 * leaving go through the screen's navigation. The layout, count label and key test are stateless
 * free functions that the class forwards to.
 */
#include "screens/home/tv_libraries_screen.h"

#include "api/http/url_encoding.h"
#include "shell/router_args.h"
#include "state/catalog_providers.h"
#include "utils/log.h"

#include <QtDebug>

#include <stdexcept>

namespace velmora {

LibraryGridLayout libraryGridLayout(QSizeF body)
{
    // Height is tested before width, so a body of 1000 by 500 gets the compact three columns
    // although it is wide. At 700 by 520 this test fails and the narrow two columns apply.
    if (body.height() < 520)
        return {true, 3, 112, 12, {20, 10, 20, 18}};
    if (body.width() < 760)
        return {false, 2, 150, 18, {34, 18, 34, 34}};
    return {false, 4, 168, 18, {34, 18, 34, 34}};
}

QString libraryCountLabel(qint64 itemCount)
{
    return QStringLiteral("%1 contenu%2")
        .arg(itemCount)
        .arg(itemCount >= 2 ? QStringLiteral("s") : QString());
}

bool opensLibraryTile(int key, bool autoRepeat)
{
    return !autoRepeat && (key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter);
}

TvLibrariesState::TvLibrariesState(QObject* parent)
    : ScreenState(parent)
    , libraries_([](const LibrarySummary& library) { return library.id; })
{ }

QString TvLibrariesState::title() const
{
    return QStringLiteral("Médiathèques");
}

QString TvLibrariesState::failedText() const
{
    return QStringLiteral("Impossible de charger les médiathèques.");
}

QString TvLibrariesState::emptyText() const
{
    return QStringLiteral("Aucune médiathèque disponible.");
}

QVariantMap TvLibrariesState::gridLayout(double width, double height) const
{
    const LibraryGridLayout layout = libraryGridLayout({width, height});
    return {
        {QStringLiteral("compact"), layout.compact},
        {QStringLiteral("columns"), layout.columns},
        {QStringLiteral("tileHeight"), layout.tileHeight},
        {QStringLiteral("gap"), layout.gap},
        {QStringLiteral("left"), layout.margins.left()},
        {QStringLiteral("top"), layout.margins.top()},
        {QStringLiteral("right"), layout.margins.right()},
        {QStringLiteral("bottom"), layout.margins.bottom()},
    };
}

void TvLibrariesState::started()
{
    bind(libraries_, librarySummariesProvider);
}

void TvLibrariesState::open(int row)
{
    // Guards at() below: a row such as -1, or one past the end of the list, is ignored.
    if (row < 0 || row >= libraries_.count())
        return;
    const LibrarySummary library = libraries_.at(row);
    // The id travels as one path segment; the route decodes it back unchanged.
    QString segment;
    try {
        // An id that cannot be encoded throws here, before anything is pushed, so the page stays
        // where it is.
        segment = http::pathSegment(library.id);
    } catch (const std::invalid_argument&) {
        qCWarning(lcLibraries) << "library without a usable id";
        return;
    }
    navigation().push(QStringLiteral("/library/") + segment,
        QVariant::fromValue(LibraryRouteArgs{library.name, std::nullopt}));
}

void TvLibrariesState::back()
{
    // When there is no page to go back to, the home route is opened instead.
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

} // namespace velmora
