#include "screens/admin/admin_screen.h"

#include "api/http/http_error.h"
#include "api/media_catalog_client.h"
#include "models/admin_result_models.h"
#include "screens/admin/admin_console.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>

#include <cmath>

namespace velmora {

bool adminIsNarrow(double width)
{
    return width < 600;
}

QString libraryCardSubtitle(qint64 folders, qint64 titles)
{
    return countLabel(folders, QStringLiteral("dossier")) + QStringLiteral(" · ") +
        countLabel(titles, QStringLiteral("titre"));
}

QString scanFilesLine(const ScanStatus& status)
{
    if (!status.totalFiles)
        return QStringLiteral("Comptage des fichiers…");
    return QStringLiteral("%1 / %2 fichiers").arg(status.filesScanned).arg(*status.totalFiles);
}

QString scanMatchLine(const ScanStatus& status)
{
    return QStringLiteral("%1 reconnus · %2 à vérifier").arg(status.itemsMatched).arg(status.itemsUnmatched);
}

QString enrichProgressLabel(std::optional<qint64> remaining)
{
    if (!remaining)
        return QStringLiteral("Enrichissement en cours…");
    const QString s = *remaining >= 2 ? QStringLiteral("s") : QString();
    return QStringLiteral("%1 titre%2 restant%2…").arg(*remaining).arg(s);
}

bool EnrichProgress::keepGoing(qint64 remaining)
{
    if (remaining <= 0)
        return false;
    if (last_ && remaining >= *last_)
        ++stalled_;
    else
        stalled_ = 0;
    last_ = remaining;
    return stalled_ < patience;
}

std::optional<NewLibrary> newLibraryFrom(const QString& name, const QStringList& paths)
{
    NewLibrary library{name.trimmed(), {}};
    for (const QString& path : paths) {
        if (!path.trimmed().isEmpty())
            library.paths.append(path.trimmed());
    }
    if (library.name.isEmpty() || library.paths.isEmpty())
        return std::nullopt;
    return library;
}

namespace {

// The server's own `error` text, else ours with the failure's description.
// The server's own `error` text when its answer has one; otherwise the
// prefix and the failure's text.
QString libraryFailureText(const std::exception& error, const QString& prefix)
{
    if (const auto* http = dynamic_cast<const http::HttpException*>(&error)) {
        if (const auto text = http->body().errorText())
            return *text;
    }
    return prefix + failureText(error);
}

} // namespace

struct AdminFlow {
    using Page = QPointer<AdminState>;

    static std::shared_ptr<MediaCatalogClient> client(const Page& page)
    {
        return page->container()->read(clientProvider);
    }

    // inPlace: the rows stay shown while the answer comes, and so do the
    // panel and the sheet open over them.
    static QCoro::Task<void> load(Page page, bool inPlace = false)
    {
        const auto ticket = page->loads_.next();
        if (!inPlace) {
            page->loading_ = true;
            emit page->changed();
        }
        const auto catalog = client(page);
        QList<LibraryInfo> libraries;
        std::optional<ScanStatus> scan;
        std::pair<qint64, qint64> stats{0, 0};
        bool failed = false;
        try {
            libraries = co_await catalog->getLibraries();
            scan = co_await catalog->getScanStatus();
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "console load failed:" << error.what();
            failed = true;
        }
        if (!failed) {
            try {
                const CatalogStats read = co_await catalog->getStats();
                stats = {read.movieCount, read.seriesCount};
            } catch (const std::exception& error) {
                // The counts alone are not worth a message.
                qCWarning(lcUi) << "console stats failed:" << error.what();
            }
        }
        if (!page || !ticket.isLatest())
            co_return;
        if (failed) {
            page->loading_ = false;
            emit page->changed();
            postSnackBar(page, QStringLiteral("Impossible de charger les médiathèques."));
            co_return;
        }
        page->libraries_.setRecords(libraries);
        page->scan_ = scan;
        page->stats_ = stats;
        page->loading_ = false;
        emit page->changed();
        page->schedulePollIfRunning();
    }

    static QCoro::Task<void> poll(Page page)
    {
        const auto catalog = client(page);
        std::optional<ScanStatus> status;
        try {
            status = co_await catalog->getScanStatus();
        } catch (const std::exception& error) {
            // Polling stops until the next load.
            qCWarning(lcUi) << "scan poll failed:" << error.what();
            co_return;
        }
        if (!page)
            co_return;
        const bool wasRunning = page->scanRunning();
        page->scan_ = status;
        emit page->changed();
        if (wasRunning && !(status && status->isRunning())) {
            QList<LibraryInfo> libraries;
            try {
                libraries = co_await catalog->getLibraries();
            } catch (const std::exception& error) {
                qCWarning(lcUi) << "libraries after scan failed:" << error.what();
                co_return;
            }
            if (!page)
                co_return;
            page->libraries_.setRecords(libraries);
        }
        page->schedulePollIfRunning();
    }

    static QCoro::Task<void> startScan(Page page)
    {
        const auto catalog = client(page);
        try {
            co_await catalog->startScan();
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "scan start failed:" << error.what();
            if (page)
                postSnackBar(page, QStringLiteral("Un scan est peut-être déjà en cours."));
            co_return;
        }
        if (page)
            co_await load(page);
    }

    static QCoro::Task<void> enrich(Page page)
    {
        page->enriching_ = true;
        page->remaining_.reset();
        emit page->changed();
        EnrichProgress progress;
        bool going = true;
        while (going && page) {
            const auto catalog = client(page);
            bool failed = false;
            BatchProgress answer;
            try {
                answer = co_await catalog->enrichCatalog();
            } catch (const std::exception& error) {
                qCWarning(lcUi) << "enrichment failed:" << error.what();
                failed = true;
            }
            if (!page)
                co_return;
            if (failed) {
                postSnackBar(page, QStringLiteral("Échec de l'enrichissement, réessaie plus tard."));
                break;
            }
            page->remaining_ = answer.remaining;
            emit page->changed();
            going = progress.keepGoing(answer.remaining);
        }
        if (!page)
            co_return;
        page->enriching_ = false;
        emit page->changed();
    }

    static QCoro::Task<void> create(Page page, NewLibrary library)
    {
        const auto catalog = client(page);
        try {
            co_await catalog->createLibrary(library.name, library.paths);
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "library creation failed:" << error.what();
            if (page)
                postSnackBar(page, libraryFailureText(error, QStringLiteral("Échec de la création : ")));
            co_return;
        }
        if (!page)
            co_return;
        page->container()->invalidate(librarySummariesProvider);
        co_await load(page);
    }

    // One change from the library sheet: busy while it runs; `after` says
    // what follows a success.
    enum class After { stay, close };
    static QCoro::Task<void> sheetChange(Page page, QCoro::Task<void> request, After after, QString failure)
    {
        page->sheetBusy_ = true;
        emit page->changed();
        bool failed = false;
        try {
            co_await std::move(request);
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "library change failed:" << error.what();
            failed = true;
        }
        if (!page)
            co_return;
        page->sheetBusy_ = false;
        emit page->changed();
        if (failed) {
            if (!failure.isEmpty())
                postSnackBar(page, failure);
            co_return;
        }
        page->librariesChanged();
        if (after == After::close)
            emit page->sheetDone();
    }

    static QCoro::Task<void> refresh(Page page, QString id, QString name)
    {
        page->sheetBusy_ = true;
        emit page->changed();
        const auto catalog = client(page);
        bool failed = false;
        try {
            co_await catalog->refreshLibrary(id);
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "library refresh failed:" << error.what();
            failed = true;
        }
        if (!page)
            co_return;
        page->sheetBusy_ = false;
        if (failed) {
            postSnackBar(page, QStringLiteral("Un scan est peut-être déjà en cours."));
        } else {
            postSnackBar(page, QStringLiteral("Actualisation de \"%1\" lancée.").arg(name));
            emit page->sheetDone();
        }
        page->librariesChanged();
    }

    static QCoro::Task<void> remove(Page page, QString id)
    {
        const auto catalog = client(page);
        try {
            co_await catalog->deleteLibrary(id);
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "library deletion failed:" << error.what();
            // The sheet stays open on the library that is still there.
            if (page)
                postSnackBar(page, libraryFailureText(error, QStringLiteral("Échec de la suppression : ")));
            co_return;
        }
        if (!page)
            co_return;
        page->librariesChanged();
        emit page->sheetDone();
    }
};

AdminState::AdminState(QObject* parent)
    : ScreenState(parent)
    , libraries_([](const LibraryInfo& library) { return library.id; })
{ }

AdminState::~AdminState() = default;

QString AdminState::movieBadge() const
{
    return stats_ ? QString::number(stats_->first) + QStringLiteral(" films") : QString();
}

QString AdminState::seriesBadge() const
{
    return stats_ ? QString::number(stats_->second) + QStringLiteral(" séries") : QString();
}

QVariant AdminState::scanFraction() const
{
    if (!scan_)
        return {};
    const auto fraction = scan_->progressFraction();
    return fraction ? QVariant(*fraction) : QVariant();
}

QString AdminState::cardSubtitle(int row) const
{
    if (row < 0 || row >= libraries_.count())
        return {};
    const LibraryInfo library = libraries_.at(row);
    return libraryCardSubtitle(library.folders.size(), library.itemCount);
}

QVariantMap AdminState::libraryAt(int row) const
{
    if (row < 0 || row >= libraries_.count())
        return {};
    const LibraryInfo library = libraries_.at(row);
    QVariantList folders;
    for (const LibraryFolder& folder : library.folders)
        folders.append(QVariantMap{{QStringLiteral("id"), folder.id}, {QStringLiteral("path"), folder.path}});
    return {{QStringLiteral("id"), library.id}, {QStringLiteral("name"), library.name},
        {QStringLiteral("folders"), folders}};
}

void AdminState::started()
{
    const auto user = container()->read(currentUserProvider);
    admin_ = user && user->isAdmin();
    emit changed();
    reload();
}

void AdminState::selectSection(int section)
{
    if (section == section_)
        return;
    section_ = section;
    emit changed();
}

void AdminState::reload()
{
    if (container() && admin_)
        startDetached(AdminFlow::load(this), lcUi());
}

void AdminState::startScan()
{
    if (container() && !scanRunning())
        startDetached(AdminFlow::startScan(this), lcUi());
}

void AdminState::startEnrichment()
{
    if (container() && !enriching_)
        startDetached(AdminFlow::enrich(this), lcUi());
}

bool AdminState::createLibrary(const QString& name, const QStringList& paths)
{
    auto library = newLibraryFrom(name, paths);
    if (!library || !container())
        return false;
    startDetached(AdminFlow::create(this, std::move(*library)), lcUi());
    return true;
}

void AdminState::renameLibrary(const QString& id, const QString& openedName, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!container() || sheetBusy_ || trimmed.isEmpty() || trimmed == openedName)
        return;
    auto request = [](std::shared_ptr<MediaCatalogClient> catalog, QString library,
                       QString newName) -> QCoro::Task<void> {
        co_await catalog->renameLibrary(library, newName);
    }(container()->read(clientProvider), id, trimmed);
    startDetached(AdminFlow::sheetChange(this, std::move(request), AdminFlow::After::stay, {}), lcUi());
}

void AdminState::addFolder(const QString& id, const QString& path)
{
    const QString trimmed = path.trimmed();
    if (!container() || sheetBusy_ || trimmed.isEmpty())
        return;
    auto request = [](QPointer<AdminState> page, std::shared_ptr<MediaCatalogClient> catalog, QString library,
                       QString folder) -> QCoro::Task<void> {
        co_await catalog->addLibraryFolder(library, folder);
        if (page)
            emit page->newFolderCleared();
    }(this, container()->read(clientProvider), id, trimmed);
    startDetached(AdminFlow::sheetChange(this, std::move(request), AdminFlow::After::close,
                      QStringLiteral("Ce dossier est peut-être déjà utilisé ailleurs.")),
        lcUi());
}

void AdminState::removeFolder(const QString& id, const QString& folderId)
{
    if (!container() || sheetBusy_)
        return;
    // The lambda keeps the client alive while its request runs.
    auto request = [](std::shared_ptr<MediaCatalogClient> catalog, QString library,
                       QString folder) -> QCoro::Task<void> {
        co_await catalog->removeLibraryFolder(library, folder);
    }(container()->read(clientProvider), id, folderId);
    startDetached(AdminFlow::sheetChange(this, std::move(request), AdminFlow::After::close, {}), lcUi());
}

void AdminState::refreshLibrary(const QString& id, const QString& name)
{
    if (container() && !sheetBusy_)
        startDetached(AdminFlow::refresh(this, id, name), lcUi());
}

void AdminState::deleteLibrary(const QString& id)
{
    if (container())
        startDetached(AdminFlow::remove(this, id), lcUi());
}

void AdminState::back()
{
    if (!navigation().pop())
        navigation().go(QStringLiteral("/"));
}

void AdminState::schedulePollIfRunning()
{
    pollTimer_.cancel();
    if (!scanRunning())
        return;
    pollTimer_ = platform::Clock::instance().startTimer(
        2000, false, [this] { startDetached(AdminFlow::poll(this), lcUi()); });
}

void AdminState::librariesChanged()
{
    if (container() && admin_)
        startDetached(AdminFlow::load(this, true), lcUi());
    container()->invalidate(librarySummariesProvider);
}

} // namespace velmora
