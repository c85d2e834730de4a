/*
 * Drives the admin console page: the library list with its counts, the server's scan, the
 * catalogue enrichment and the changes made to libraries. started() reads the user's role and
 * loads the data, and answers are stored in the state, then told to QML through changed().
 * Creation, deletion and the other sheet changes run in three separate actions that read the
 * libraries again after a success. Scan start, polling and enrichment are detached coroutines,
 * which must test their QPointer to the page after a co_await before touching it. While a scan
 * runs, schedulePollIfRunning() arms a new timer after each answered poll.
 */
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
    // Only a missing total means that counting is still going on; a known total of 0 shows "0 / 0
    // fichiers".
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
    // French keeps the singular for 0 and 1, and the one suffix serves both words: "1 titre
    // restant…", "2 titres restants…".
    const QString s = *remaining >= 2 ? QStringLiteral("s") : QString();
    return QStringLiteral("%1 titre%2 restant%2…").arg(*remaining).arg(s);
}

// Decides after each batch whether to ask for another. It compares with the previous answer, not
// the lowest one: 50, 40, 40, 41, 30 take stalled_ through 0, 0, 1, 2, 0. It stops when nothing
// remains or when stalled_ reaches patience, which keeps a catalogue with titles that never get
// enriched from looping forever.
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

// Name and paths are trimmed and blank paths dropped: " Films " with "" and " /a " gives "Films"
// with "/a". A blank name or no path left gives nullopt, which createLibrary() refuses.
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
    // Only an HTTP failure carries a body to read; one without an error text falls through to the
    // prefixed message.
    if (const auto* http = dynamic_cast<const http::HttpException*>(&error)) {
        if (const auto text = http->body().errorText())
            return *text;
    }
    return prefix + failureText(error);
}

// Dereferences the page at once, so a coroutine may call it only before its first co_await or
// right after testing its QPointer.
std::shared_ptr<MediaCatalogClient> clientOf(const AdminState* page)
{
    return page->container()->read(clientProvider);
}

} // namespace

AdminState::AdminState(QObject* parent)
    : ScreenState(parent)
    , libraries_([](const LibraryInfo& library) { return library.id; })
{
    // One signal serves the three actions, as their busy states are shown through properties of
    // this object.
    connect(&sheetAction_, &UserAction::busyChanged, this, &AdminState::changed);
    connect(&deletion_, &UserAction::busyChanged, this, &AdminState::changed);
    connect(&creation_, &UserAction::busyChanged, this, &AdminState::changed);
}

// The libraries first, then the scan status and the counts: the rows, the
// panel and the sheet open over them stay shown while a reload runs.
void AdminState::load()
{
    libraries_.load(
        [this, c = container()](LatestRequest::Ticket ticket) -> QCoro::Task<QList<LibraryInfo>> {
            // Held in a local so that the coroutine can go from one await to the next without
            // using this, which may be destroyed meanwhile.
            const auto catalog = c->read(clientProvider);
            QList<LibraryInfo> libraries = co_await catalog->getLibraries();
            const std::optional<ScanStatus> scan = co_await catalog->getScanStatus();
            // If the counts fail, the badges read "0 films" and "0 séries". A failure of the
            // libraries or the scan status is not caught here and fails the whole load.
            std::pair<qint64, qint64> stats{0, 0};
            try {
                const CatalogStats read = co_await catalog->getStats();
                stats = {read.movieCount, read.seriesCount};
            } catch (const std::exception& error) {
                // The counts alone are not worth a message.
                qCWarning(lcUi) << "console stats failed:" << error.what();
            }
            // Only the newest load's ticket says this state still lives.
            if (ticket.isLatest()) {
                scan_ = scan;
                stats_ = stats;
            }
            co_return libraries;
        },
        {.failed =
                [this](const std::exception_ptr&) {
                    emit changed();
                    postSnackBar(this, QStringLiteral("Impossible de charger les médiathèques."));
                },
            .shown =
                [this](const QList<LibraryInfo>&) {
                    emit changed();
                    // The coroutine stored scan_ before returning, so this decides on the status
                    // that came with the list just shown.
                    schedulePollIfRunning();
                }});
}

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
    // An invalid value means there is no fraction to show, either for want of a status or because
    // the status gives none; 0 remains a real progress value.
    const auto fraction = scan_->progressFraction();
    return fraction ? QVariant(*fraction) : QVariant();
}

QString AdminState::cardSubtitle(const QVariant& record) const
{
    // QML can pass anything as the record; another type gives an empty text rather than the counts
    // of a default library.
    if (!record.canConvert<LibraryInfo>())
        return {};
    const LibraryInfo library = record.value<LibraryInfo>();
    return libraryCardSubtitle(library.folders.size(), library.itemCount);
}

// Returns a snapshot as plain maps for QML, which does not follow later reloads; a row out of
// range gives an empty map.
QVariantMap AdminState::libraryAt(int row) const
{
    if (row < 0 || row >= libraries_.model().count())
        return {};
    const LibraryInfo library = libraries_.model().at(row);
    QVariantList folders;
    for (const LibraryFolder& folder : library.folders)
        folders.append(QVariantMap{{QStringLiteral("id"), folder.id}, {QStringLiteral("path"), folder.path}});
    return {{QStringLiteral("id"), library.id}, {QStringLiteral("name"), library.name},
        {QStringLiteral("folders"), folders}};
}

void AdminState::started()
{
    // The role is read once, here, and must be set before reload(), which does nothing while
    // admin_ is false.
    const auto user = container()->read(currentUserProvider);
    admin_ = user && user->isAdmin();
    // Loading before the change is told: the panels wait for the first answer.
    reload();
    emit changed();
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
    if (!container() || !admin_)
        return;
    // A first load that failed has neither arrived nor is running, so the next call goes through
    // load() again instead of repeating a finished one.
    if (libraries_.arrived() || libraries_.running())
        libraries_.reload();
    else
        load();
}

void AdminState::startScan()
{
    if (container() && !scanRunning())
        startDetached(sendScanStart(this), lcUi());
}

void AdminState::startEnrichment()
{
    // runEnrichment() sets enriching_ before its first co_await, so a second press is refused at
    // once.
    if (container() && !enriching_)
        startDetached(runEnrichment(this), lcUi());
}

// The result says only whether a request was started: false for a blank name, no usable path or a
// creation already running. The outcome comes later, through libraryCreated() or the error text.
bool AdminState::createLibrary(const QString& name, const QStringList& paths)
{
    auto library = newLibraryFrom(name, paths);
    if (!library || !container() || creation_.busy())
        return false;
    const auto catalog = container()->read(clientProvider);
    createError_.clear();
    emit changed();
    creation_.run(
        [catalog, library = *library] { return catalog->createLibrary(library.name, library.paths); },
        {.always = librariesChangedStep(),
            .shown = [this] { emit libraryCreated(); },
            // The dialog stays open with everything typed, and says why.
            .failed =
                [this](const std::exception_ptr& error) {
                    // An exception_ptr cannot be inspected directly; rethrowing gives back the
                    // type, which libraryFailureText() needs to find the server's own message.
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        qCWarning(lcUi) << "library creation failed:" << e.what();
                        createError_ = libraryFailureText(e, QStringLiteral("Échec de la création : "));
                    } catch (...) {
                        createError_ = QStringLiteral("Échec de la création : ") + failureText(error);
                    }
                    emit changed();
                }});
    return true;
}

void AdminState::leaveCreation()
{
    // The dialog no longer hears of the outcome, but a creation that succeeds still has the
    // libraries read again. The error is cleared so that the next opening starts without it.
    creation_.drop();
    if (!createError_.isEmpty()) {
        createError_.clear();
        emit changed();
    }
}

void AdminState::renameLibrary(const QString& id, const QString& openedName, const QString& name)
{
    const QString trimmed = name.trimmed();
    // openedName is the name the sheet was opened with: "Films " typed over "Films" trims to the
    // same text and sends nothing.
    if (!container() || sheetAction_.busy() || trimmed.isEmpty() || trimmed == openedName)
        return;
    const auto catalog = container()->read(clientProvider);
    // No step follows for the sheet: a successful rename does not emit sheetDone(), and a failed
    // one shows no message.
    runSheetChange([catalog, id, trimmed] { return catalog->renameLibrary(id, trimmed); }, {},
        [](const std::exception_ptr&) {});
}

void AdminState::addFolder(const QString& id, const QString& path)
{
    const QString trimmed = path.trimmed();
    if (!container() || sheetAction_.busy() || trimmed.isEmpty())
        return;
    const auto catalog = container()->read(clientProvider);
    // The typed path is cleared only on success, so after a failure it can be corrected and sent
    // again.
    runSheetChange([catalog, id, trimmed] { return catalog->addLibraryFolder(id, trimmed); },
        [this] {
            emit newFolderCleared();
            emit sheetDone();
        },
        [this](const std::exception_ptr&) {
            postSnackBar(this, QStringLiteral("Ce dossier est peut-être déjà utilisé ailleurs."));
        });
}

void AdminState::removeFolder(const QString& id, const QString& folderId)
{
    if (!container() || sheetAction_.busy())
        return;
    const auto catalog = container()->read(clientProvider);
    runSheetChange([catalog, id, folderId] { return catalog->removeLibraryFolder(id, folderId); },
        [this] { emit sheetDone(); }, [](const std::exception_ptr&) {});
}

void AdminState::refreshLibrary(const QString& id, const QString& name)
{
    if (!container() || sheetAction_.busy())
        return;
    const auto catalog = container()->read(clientProvider);
    runSheetChange([catalog, id] { return catalog->refreshLibrary(id); },
        [this, name] {
            postSnackBar(this, QStringLiteral("Actualisation de \"%1\" lancée.").arg(name));
            emit sheetDone();
        },
        [this](const std::exception_ptr&) {
            postSnackBar(this, QStringLiteral("Un scan est peut-être déjà en cours."));
            // The shared step reads the libraries again only after a success, so the failure path
            // does it itself. If a scan is indeed running, the reload picks up its status and
            // starts polling.
            librariesChanged();
        });
}

void AdminState::deleteLibrary(const QString& id)
{
    if (!container())
        return;
    const auto catalog = container()->read(clientProvider);
    // Its own action: the sheet's other buttons stay as they are meanwhile.
    deletion_.run([catalog, id] { return catalog->deleteLibrary(id); },
        {.always = librariesChangedStep(),
            .shown = [this] { emit sheetDone(); },
            // The sheet stays open on the library that is still there.
            .failed =
                [this](const std::exception_ptr& error) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        postSnackBar(
                            this, libraryFailureText(e, QStringLiteral("Échec de la suppression : ")));
                    } catch (...) {
                        postSnackBar(this, QStringLiteral("Échec de la suppression : ") + failureText(error));
                    }
                }});
}

// Deletion has its own action, so both must be dropped for a late answer not to reach the next
// sheet.
void AdminState::leaveSheet()
{
    sheetAction_.drop();
    deletion_.drop();
}

// The libraries read again after a change, whatever became of the sheet.
std::function<void()> AdminState::librariesChangedStep()
{
    // The container is captured on its own because the page may be gone when the change ends; the
    // summaries are then still invalidated and only the reload is skipped.
    return [page = QPointer<AdminState>(this), c = container()] {
        c->invalidate(librarySummariesProvider);
        if (page)
            page->reload();
    };
}

// One change from the library sheet, busy while it runs. On success the
// libraries are read again whatever became of the sheet; what follows for
// the sheet itself (`shown`, `failed`) only while it is still the one open.
void AdminState::runSheetChange(std::function<QCoro::Task<>()> work, std::function<void()> shown,
    std::function<void(const std::exception_ptr&)> failed)
{
    sheetAction_.run(std::move(work),
        {.always = librariesChangedStep(), .shown = std::move(shown), .failed = std::move(failed)});
}

void AdminState::back()
{
    // With no earlier page to return to, the console leaves for the root instead of staying put.
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

void AdminState::schedulePollIfRunning()
{
    // Loads and polls both end here; cancelling first keeps a single timer pending. Each timer
    // fires once and the next is armed after the answer, so slow answers do not pile up requests.
    pollTimer_.cancel();
    if (!scanRunning())
        return;
    pollTimer_ =
        platform::Clock::instance().startTimer(2000, false, [this] { startDetached(runPoll(this), lcUi()); });
}

void AdminState::librariesChanged()
{
    reload();
    container()->invalidate(librarySummariesProvider);
}

// Takes the QPointer by value so that the coroutine owns its copy; the page must still exist on
// entry.
QCoro::Task<> AdminState::runPoll(QPointer<AdminState> page)
{
    const auto catalog = clientOf(page);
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
    // Read before scan_ is replaced, to catch the one poll where the scan goes from running to
    // ended. The libraries are read again only then, and a missing status counts as ended too.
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
        // The second co_await gave the page another chance to be destroyed, so the earlier test no
        // longer holds.
        if (!page)
            co_return;
        page->libraries_.model().setRecords(libraries);
    }
    // Arms the next poll if the scan is still running; after its end this only cancels.
    page->schedulePollIfRunning();
}

QCoro::Task<> AdminState::sendScanStart(QPointer<AdminState> page)
{
    const auto catalog = clientOf(page);
    try {
        co_await catalog->startScan();
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "scan start failed:" << error.what();
        if (page)
            postSnackBar(page, QStringLiteral("Un scan est peut-être déjà en cours."));
        co_return;
    }
    // The reload reads the scan status along with the libraries, and that is what shows the scan
    // as running and starts the polling.
    if (page)
        page->reload();
}

QCoro::Task<> AdminState::runEnrichment(QPointer<AdminState> page)
{
    page->enriching_ = true;
    page->remaining_.reset();
    emit page->changed();
    EnrichProgress progress;
    bool going = true;
    // One batch per pass, until keepGoing() refuses, a call fails or the page goes away. Answers
    // of 120, 70 and 0 make three calls.
    while (going && page) {
        const auto catalog = clientOf(page);
        // The catch only notes the failure, so that one test of the page covers both outcomes
        // before it is used.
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
    // The break after a failure also lands here, so the button becomes usable again; the loop
    // returns early only when there is no page left to reset.
    page->enriching_ = false;
    emit page->changed();
}

} // namespace velmora
