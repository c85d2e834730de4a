/*
 * Drives the TV channel panel: one loaded channel list is filtered into rows, and edits, imports
 * and bulk steps are sent to the server. The `changed` signal ties display together, because its
 * first slot rebuilds both row models from the list, the report and the filters. Server writes go
 * through `runChange`, which refuses to start while the panel is busy, sends the work, reloads the
 * list and only then lets the change report its success. Import and activation take two calls: the
 * first prepares a pending set and emits a ready signal, the second consumes that set.
 */
#include "screens/admin/admin_tv_panel.h"

#include "api/media_catalog_client.h"
#include "models/admin_tv_channel.h"
#include "platform/file_services.h"
#include "screens/admin/admin_console.h"
#include "state/app_state.h"

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace velmora {

namespace {

// A missing key, a null value and a record that is not an object all read as an empty text, so
// callers that must tell an absent field from an empty one look at the record themselves.
QString fieldText(const TvChannel& channel, const char* key)
{
    if (!channel.is_object())
        return {};
    const auto it = channel.find(key);
    if (it == channel.end() || it->is_null())
        return {};
    return jsonValueText(*it);
}

// The fallback title stands in for a missing or null name only; a name present but empty stays
// empty.
QString channelTitle(const TvChannel& channel)
{
    const auto it = channel.find("name");
    return it == channel.end() || it->is_null() ? QStringLiteral("Chaîne") : fieldText(channel, "name");
}

} // namespace

// The filters add up: a channel must pass the search, the French hint and the quality choice. The
// search ignores case and looks at the name alone.
bool channelVisible(const TvChannel& channel, const QString& search, bool french, const QString& quality)
{
    const QString name = channelText(channel, "name");
    if (!search.isEmpty() && !name.toLower().contains(search.toLower()))
        return false;
    if (french && !hasFrenchHint(channel))
        return false;
    // The ranges include both ends: a quality of 720 passes the first only, 1080 passes both and
    // 2160 passes neither. A name that advertises no quality fails both ranges and passes "Non
    // renseignée". Another filter text, such as the initial "Toutes", restricts nothing.
    const std::optional<int> q = advertisedQuality(name);
    if (quality == QStringLiteral("720p à 1800p"))
        return q && *q >= 720 && *q <= 1800;
    if (quality == QStringLiteral("1080p à 1800p"))
        return q && *q >= 1080 && *q <= 1800;
    if (quality == QStringLiteral("Non renseignée"))
        return !q;
    return true;
}

// Texts are trimmed before they are checked, so a name made of spaces counts as empty. The record
// carries no `isActive` key: saving the editor sends no on/off state.
std::optional<TvChannel> editorRecord(const QVariantMap& fields)
{
    const auto text = [&](const char* key) {
        return fields.value(QString::fromLatin1(key)).toString().trimmed();
    };
    const QString name = text("name");
    const QString url = text("sourceUrl");
    const QString number = text("number");
    const QString type = text("sourceType");
    const QString rights = text("rightsNote");
    bool numberOk = true;
    qlonglong value = 0;
    // An empty number is allowed and is sent as null. The digits pattern refuses "-3", "+5" and
    // "1.5", though `toLongLong` would take the signed ones; "007" becomes 7. A run of digits too
    // long for 64 bits matches the pattern but fails the conversion, which clears `numberOk`
    // again.
    if (!number.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        numberOk = digits.match(number).hasMatch();
        if (numberOk)
            value = number.toLongLong(&numberOk);
    }
    if (name.isEmpty() || !url.startsWith(QLatin1String("https://")) || !numberOk ||
        (type != QLatin1String("OFFICIAL") && rights.isEmpty()))
        return std::nullopt;
    TvChannel record = TvChannel::object();
    record["name"] = name.toStdString();
    // Both branches are wrapped as JSON values because the conditional operator needs one common
    // type for null and the integer.
    record["number"] = number.isEmpty() ? TvChannel(nullptr) : TvChannel(value);
    record["category"] = text("category").toStdString();
    record["sourceType"] = type.toStdString();
    record["sourceUrl"] = url.toStdString();
    record["logoUrl"] = text("logoUrl").toStdString();
    record["epgId"] = text("epgId").toStdString();
    record["rightsNote"] = rights.toStdString();
    return record;
}

TvPanelState::TvPanelState(QObject* parent)
    : ScreenState(parent)
{
    // The rows follow every change of the list, the report and the filters, by id.
    connect(this, &TvPanelState::changed, this, &TvPanelState::showRows);
    // `busy()` has two halves: the action's own changes are forwarded here, while the end of the
    // reload that follows is announced by `loadStatusChanged`.
    connect(&change_, &UserAction::busyChanged, this, &TvPanelState::busyChanged);
    connect(&channels_.model(), &ValueHolder::statusChanged, this, &TvPanelState::loadStatusChanged);
}

void TvPanelState::started()
{
    channels_.load(container(), clientProvider,
        [](MediaCatalogClient& client) -> QCoro::Task<TvChannelList> {
            QList<TvChannel> channels = co_await client.getAdminTvChannels();
            co_return TvChannelList{std::move(channels)};
        },
        {.describe =
                [](const std::exception_ptr& error) {
                    return QStringLiteral("Chargement impossible : ") + failureText(error);
                },
            .shown =
                [this](const TvChannelList&) {
                    errorText_.clear();
                    // This signal is what rebuilds the rows and the counts from the list just
                    // loaded.
                    emit changed();
                }});
}

// Before a list has been loaded the holder has no such record to give, and `QVariant` then yields
// a default one: callers see an empty list, not an error.
QList<TvChannel> TvPanelState::channelList() const
{
    return channels_.model().value().value<TvChannelList>().channels;
}

// Refused while busy, so the switch keeps showing the mode that a playlist read in progress was
// started with. An unchanged value emits nothing and spares a rebuild of the rows.
void TvPanelState::setStrictImport(bool on)
{
    if (busy() || strictImport_ == on)
        return;
    strictImport_ = on;
    emit changed();
}

void TvPanelState::setQualityFilter(const QString& filter)
{
    qualityFilter_ = filter;
    emit changed();
}

void TvPanelState::setFrenchFilter(bool on)
{
    frenchFilter_ = on;
    emit changed();
}

void TvPanelState::setReviewCategory(const QString& category)
{
    reviewCategory_ = category;
    emit changed();
}

// Trimmed so that a search of spaces only counts as no search.
void TvPanelState::setSearchText(const QString& text)
{
    searchText_ = text.trimmed();
    emit changed();
}

// Counts the whole loaded list, whatever the filters hide: 40 loaded channels with 12 active give
// "12 actives / 40 chaînes" even when the search leaves one row.
QString TvPanelState::countLine() const
{
    const QList<TvChannel> channels = channelList();
    const auto active = std::count_if(channels.begin(), channels.end(), channelIsActive);
    return QStringLiteral("%1 actives / %2 chaînes").arg(active).arg(channels.size());
}

// Runs as a slot of `changed`, so it must not emit that signal itself: it would call itself
// without end.
void TvPanelState::showRows()
{
    QList<AdminTvChannelRow> channels;
    for (const TvChannel& channel : channelList()) {
        if (!channelVisible(channel, searchText_, frenchFilter_, qualityFilter_))
            continue;
        QString category = fieldText(channel, "category");
        // The key is tested before it is read, since `operator[]` on a constant JSON object
        // requires the key to exist. An empty category is kept as it is; only a missing or null
        // one becomes "Autres".
        if (!channel.contains("category") || channel["category"].is_null())
            category = QStringLiteral("Autres");
        const bool active = channelIsActive(channel);
        channels.append({tvChannelIdText(channel), channelTitle(channel),
            QStringLiteral("%1 · %2 · %3")
                .arg(category, fieldText(channel, "sourceType"),
                    active ? QStringLiteral("Active") : QStringLiteral("Inactive")),
            active});
    }
    visibleChannels_.setRecords(channels);

    QList<AdminTvReviewRow> review;
    for (const TvChannel& entry : std::as_const(review_)) {
        const QString suggestion = channelText(entry, "categorySuggestion");
        if (reviewCategory_ != QLatin1String("Toutes") && suggestion != reviewCategory_)
            continue;
        const QString id = channelText(entry, "id");
        // The action depends on the suggestion first, then on the loaded list: a "Démonstration"
        // entry is excluded even when its channel is loaded, and another entry can be classified
        // only if its id is found there. `classifyPrompt` applies the same two tests and must stay
        // in step with this text.
        QString action = QStringLiteral("Introuvable");
        if (suggestion == QStringLiteral("Démonstration"))
            action = QStringLiteral("Exclue");
        else if (rowOf(id) >= 0)
            action = QStringLiteral("Classer");
        review.append({id, channelText(entry, "name"),
            QStringLiteral("%1 · %2p").arg(suggestion, reviewHeight(entry)), action});
    }
    visibleReview_.setRecords(review);
}

// Worked out from the report and the current list at each read, so it needs no update of its own
// when either changes.
int TvPanelState::activatableCount() const
{
    return static_cast<int>(activatableHdChannels(review_, channelList()).size());
}

// The second number counts the suggestions still at "Autres". `classify` rewrites these
// suggestions, so the number follows the work done without the report being loaded again.
QString TvPanelState::reviewSummary() const
{
    const auto toClassify = std::count_if(review_.begin(), review_.end(), [](const TvChannel& entry) {
        return channelText(entry, "categorySuggestion") == QLatin1String("Autres");
    });
    return QStringLiteral("%1 candidates HD, %2 à classer.").arg(review_.size()).arg(toClassify);
}

void TvPanelState::reload()
{
    channels_.reload();
}

// A call made without a container or while busy is dropped without a message, and `done` is then
// never run. Otherwise the previous error is cleared before the work starts. `work` must own what
// it uses, as it goes on after this call returns.
void TvPanelState::runChange(std::function<QCoro::Task<>()> work, std::function<void()> done)
{
    if (!container() || busy())
        return;
    setError({});
    // The list is read again whatever became of the panel's messages.
    const auto reload = [page = QPointer<TvPanelState>(this)] {
        if (page) {
            // The flag goes up before the reload starts, so a status change emitted during that
            // call already counts as part of this change and the panel does not look free in
            // between.
            page->reloadOfChange_ = true;
            page->channels_.reload();
        }
    };
    change_.run(std::move(work),
        {.always = reload,
            // Its message waits for that list.
            .shown = [this, done = std::move(done)] { afterReload_ = done; },
            .failed = [this](const std::exception_ptr& error) { setError(failureText(error)); }});
}

// The reload a change called for is read (or failed): the change ends there.
void TvPanelState::loadStatusChanged()
{
    // The status also changes when the reload starts and for loads that no change asked for; the
    // first kind waits here, the second is ignored.
    if (!reloadOfChange_ || channels_.running())
        return;
    // The flag falls before the signal so that listeners read the new state of `busy()`.
    reloadOfChange_ = false;
    emit busyChanged();
    // The callback is taken out before it is called: it runs once, and a change started from
    // inside it can store its own without this one erasing it. After a failed change nothing was
    // stored, so no success is told.
    if (const auto done = std::exchange(afterReload_, {}))
        done();
}

// Sends `isActive` alone, so the channel's other fields are not resent from a list that may be out
// of date. The client is read here and held by the closure, which then needs neither the panel nor
// its container.
void TvPanelState::setActive(const QString& id, bool on)
{
    if (!container() || rowOf(id) < 0)
        return;
    const auto client = container()->read(clientProvider);
    runChange([client, id, on]() {
        TvChannel changes = TvChannel::object();
        changes["isActive"] = on;
        return client->updateAdminTvChannel(id, changes);
    });
}

// Gives a position in the loaded list, not among the filtered rows, so it must not index
// `visibleChannels_`. It holds only until the list changes, which is why callers keep the id and
// look the row up again.
int TvPanelState::rowOf(const QString& id) const
{
    if (id.isEmpty())
        return -1;
    const QList<TvChannel> channels = channelList();
    for (qsizetype row = 0; row < channels.size(); ++row) {
        if (hasTvChannelId(channels[row], id))
            return static_cast<int>(row);
    }
    return -1;
}

// An unknown or empty id starts from an empty object, which gives a new channel the defaults
// "Autres" and OFFICIAL. An existing category that is an empty text is left empty.
QVariantMap TvPanelState::editorValues(const QString& id) const
{
    const int row = rowOf(id);
    const TvChannel channel = row >= 0 ? channelList()[row] : TvChannel::object();
    QString category = fieldText(channel, "category");
    if (category.isEmpty() && (!channel.contains("category") || channel["category"].is_null()))
        category = QStringLiteral("Autres");
    QString type = fieldText(channel, "sourceType");
    if (type.isEmpty())
        type = QStringLiteral("OFFICIAL");
    return {{QStringLiteral("name"), fieldText(channel, "name")},
        {QStringLiteral("number"), fieldText(channel, "number")}, {QStringLiteral("category"), category},
        {QStringLiteral("sourceType"), type}, {QStringLiteral("sourceUrl"), fieldText(channel, "sourceUrl")},
        {QStringLiteral("logoUrl"), fieldText(channel, "logoUrl")},
        {QStringLiteral("epgId"), fieldText(channel, "epgId")},
        {QStringLiteral("rightsNote"), fieldText(channel, "rightsNote")}};
}

// The fields are checked before `busy()`, so bad input gets its message even during another
// change, whereas a busy panel returns false silently. True means that the request was started,
// not that the server accepted it; `channelSaved` tells that.
bool TvPanelState::save(const QString& id, const QVariantMap& fields)
{
    const std::optional<TvChannel> record = editorRecord(fields);
    if (!record) {
        postSnackBar(this, QStringLiteral("Nom, URL HTTPS, numéro et droits à vérifier."));
        return false;
    }
    if (!container() || busy())
        return false;
    const auto client = container()->read(clientProvider);
    // The editor stays open, its fields kept, until the server took the change.
    const auto saved = [this] { emit channelSaved(); };
    if (id.isEmpty()) {
        runChange([client, record]() { return client->createAdminTvChannel(*record); }, saved);
        return true;
    }
    if (rowOf(id) < 0) {
        postSnackBar(this, QStringLiteral("Cette chaîne n'existe plus."));
        return false;
    }
    runChange([client, id, record]() { return client->updateAdminTvChannel(id, *record); }, saved);
    return true;
}

// An id that is no longer in the loaded list does nothing. Any confirmation has to come before
// this call, since the deletion is started at once.
void TvPanelState::remove(const QString& id)
{
    if (!container() || rowOf(id) < 0)
        return;
    const auto client = container()->read(clientProvider);
    runChange([client, id]() { return client->deleteAdminTvChannel(id); });
}

void TvPanelState::importM3u()
{
    if (busy())
        return;
    std::optional<QString> path;
    try {
        path = platform::OpenFileDialog::instance().askOpenPath(
            QStringLiteral("Importer M3U"), {QStringLiteral("m3u"), QStringLiteral("m3u8")});
    } catch (const platform::PlatformError& error) {
        setError(error.reason());
        return;
    }
    if (!path)
        return;
    // The addresses already in the list are collected here, on the panel's thread, and passed by
    // value with the path and the mode, so the worker never touches the panel.
    QSet<QString> known;
    for (const TvChannel& channel : channelList())
        known.insert(fieldText(channel, "sourceUrl"));
    // Read and walked on a worker thread; the panel stays busy meanwhile and
    // takes the result back on the event loop, even from a walk already done.
    using Walked = std::variant<PlaylistWalk, QString>;
    // Uses the action directly instead of `runChange`: reading a playlist changes nothing on the
    // server, so no reload follows.
    change_.run(
        [path = *path, known, strict = strictImport_]() -> QCoro::Task<Walked> {
            QFutureWatcher<Walked> watcher;
            watcher.setFuture(QtConcurrent::run(readPlaylistFile, path, known, strict));
            co_await qCoro(&watcher, &QFutureWatcherBase::finished);
            co_return watcher.result();
        },
        {.shown = [this, path = *path](const Walked& result) { playlistRead(path, result); }});
}

// The variant holds either the problem as a text or the walk. The summary is stored without a
// signal because both ways out emit one, so even a playlist with no usable entry shows its summary
// beside the error.
void TvPanelState::playlistRead(const QString& path, const std::variant<PlaylistWalk, QString>& result)
{
    if (const QString* problem = std::get_if<QString>(&result)) {
        setError(*problem);
        return;
    }
    const PlaylistWalk& walk = std::get<PlaylistWalk>(result);
    statusText_ = playlistSummary(walk, path);
    if (walk.entries.isEmpty()) {
        setError(QStringLiteral("Aucun flux HTTPS trouvé."));
        return;
    }
    emit changed();
    // Stored before `importReady` is emitted, so that a confirmation made straight from that
    // signal finds the entries.
    pendingImport_ = walk.entries;
    QStringList names;
    // The preview names at most five entries while the count covers them all: 12 entries give five
    // names and the number 12, 3 entries give three names.
    for (qsizetype i = 0; i < std::min<qsizetype>(5, walk.entries.size()); ++i)
        names.append(channelText(walk.entries[i], "name"));
    emit importReady(static_cast<int>(walk.entries.size()), names.join(QStringLiteral(", ")));
}

void TvPanelState::confirmImport(const QString& rightsNote)
{
    const QString rights = rightsNote.trimmed();
    if (!container() || busy() || rights.isEmpty() || pendingImport_.isEmpty())
        return;
    // Taking the entries out makes the confirmation good for one use; a second one finds the list
    // empty and returns.
    const QList<TvChannel> entries = std::exchange(pendingImport_, {});
    const auto client = container()->read(clientProvider);
    // The count is shared because the coroutine writes it and the message reads it later, after
    // the reload, when this function has long returned.
    auto done = std::make_shared<int>(0);
    const ProgressShown progress = progressLine(QStringLiteral("Importation"));
    runChange(
        [client, entries, rights, progress, done]() -> QCoro::Task<> {
            ChannelSend create = [client](TvChannel channel) {
                return client->createAdminTvChannel(std::move(channel));
            };
            *done = co_await importChannels(entries, rights, create, progress);
        },
        [this, done] {
            setStatus(QStringLiteral("%1 chaînes importées et désactivées par défaut.").arg(*done));
        });
}

// Works on the local file only. A cancelled dialog or a failure at any step returns before
// `review_` is assigned, so the report loaded earlier stays in use.
void TvPanelState::loadHdReview()
{
    if (busy())
        return;
    std::optional<QString> path;
    try {
        path = platform::OpenFileDialog::instance().askOpenPath(
            QStringLiteral("Charger rapport HD JSON"), {QStringLiteral("json")});
    } catch (const platform::PlatformError& error) {
        setError(QStringLiteral("Rapport invalide : ") + error.reason());
        return;
    }
    if (!path)
        return;
    const std::optional<QByteArray> bytes = readLimitedFile(*path, maxReportBytes);
    if (!bytes) {
        setError(QStringLiteral("Rapport invalide : Fichier illisible ou trop volumineux."));
        return;
    }
    auto result = readHdReport(*bytes);
    if (const QString* problem = std::get_if<QString>(&result)) {
        setError(QStringLiteral("Rapport invalide : ") + *problem);
        return;
    }
    review_ = std::get<QList<TvChannel>>(result);
    // Cleared without a signal of its own: `setStatus` emits the one that shows the report, the
    // empty error line and the new status together.
    errorText_.clear();
    setStatus(QStringLiteral("Rapport HD chargé : %1 candidates, aucune modification.").arg(review_.size()));
}

// The pointer leads into `review_` and is valid only until that list is changed or replaced; use
// it at once and do not keep it.
const TvChannel* TvPanelState::reviewEntry(const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    const auto entry = std::find_if(review_.begin(), review_.end(),
        [&](const TvChannel& candidate) { return channelText(candidate, "id") == id; });
    return entry == review_.end() ? nullptr : &*entry;
}

// Doubles as the test of whether an entry may be classified: an empty map means an unknown id, an
// excluded entry or a channel absent from the loaded list.
QVariantMap TvPanelState::classifyPrompt(const QString& id) const
{
    const TvChannel* found = reviewEntry(id);
    if (!found)
        return {};
    const TvChannel& entry = *found;
    const QString suggestion = channelText(entry, "categorySuggestion");
    if (suggestion == QStringLiteral("Démonstration"))
        return {};
    const int row = rowOf(id);
    if (row < 0)
        return {};
    return {{QStringLiteral("title"), QStringLiteral("Classer ") + channelTitle(channelList()[row])},
        {QStringLiteral("text"),
            QStringLiteral("Proposition : %1. Qualité annoncée : %2p. La chaîne restera inactive. Vérifiez "
                           "séparément les droits de diffusion.")
                .arg(suggestion, reviewHeight(entry))}};
}

void TvPanelState::classify(const QString& id, const QString& category)
{
    // The prompt's conditions are checked again because the list or the report may have changed
    // while the dialog was open.
    if (!container() || classifyPrompt(id).isEmpty() || !classifyCategories.contains(category))
        return;
    const auto client = container()->read(clientProvider);
    runChange(
        [client, id, category]() {
            TvChannel changes = TvChannel::object();
            changes["category"] = category.toStdString();
            // Sent with the category each time, so classifying a channel that is active also
            // switches it off.
            changes["isActive"] = false;
            return client->updateAdminTvChannel(id, changes);
        },
        [this, id, category] {
            // The report is edited only once the change has succeeded. With a category filter on,
            // the entry can then leave the visible rows, and the `setStatus` below emits the
            // signal that redraws them.
            for (TvChannel& entry : review_) {
                if (channelText(entry, "id") == id)
                    entry["categorySuggestion"] = category.toStdString();
            }
            setStatus(QStringLiteral("Catégorie enregistrée : %1. Chaîne inactive.").arg(category));
        });
}

void TvPanelState::activateReviewedHd()
{
    if (busy() || review_.isEmpty())
        return;
    // Emptied first, so ids from an earlier dialog cannot remain when nothing is eligible now.
    pendingActivation_.clear();
    for (const TvChannel& channel : activatableHdChannels(review_, channelList()))
        pendingActivation_.append(channelText(channel, "id"));
    if (pendingActivation_.isEmpty()) {
        setStatus(QStringLiteral("Aucune chaîne inactive éligible dans ce rapport."));
        return;
    }
    emit activationReady(static_cast<int>(pendingActivation_.size()));
}

void TvPanelState::confirmActivation()
{
    if (!container() || busy() || review_.isEmpty() || pendingActivation_.isEmpty())
        return;
    const QList<TvChannel> eligible = activatableHdChannels(review_, channelList());
    QStringList ids;
    for (const TvChannel& channel : eligible)
        ids.append(channelText(channel, "id"));
    // Compares ids in order, not only their number: [a, b] against [a, c] asks again although both
    // count two. The pending ids are used up either way, so a repeated confirmation does nothing.
    if (ids != std::exchange(pendingActivation_, {})) {
        // The list changed under the dialog: the count shown is not the one
        // that would be acted on. Asked again once that dialog has closed.
        QTimer::singleShot(0, this, &TvPanelState::activateReviewedHd);
        return;
    }
    const auto client = container()->read(clientProvider);
    auto done = std::make_shared<int>(0);
    const ProgressShown progress = progressLine(QStringLiteral("Activation HD"));
    runChange(
        [client, eligible, progress, done]() -> QCoro::Task<> {
            ChannelSend update = [client](TvChannel change) {
                // Sends only the switch for each channel, not the record held here, so the other
                // fields are left out of the request.
                TvChannel active = TvChannel::object();
                active["isActive"] = true;
                return client->updateAdminTvChannel(channelText(change, "id"), active);
            };
            *done = co_await activateChannels(eligible, update, progress);
        },
        [this, done] {
            setStatus(QStringLiteral(
                "%1 chaînes HD activées. Contrôlez maintenant leur lecture dans l’application.")
                          .arg(*done));
        });
}

// The callback may be called after the panel is gone, since the bulk step holds it; the guarded
// pointer then makes it do nothing. A call with 3 and 20 shows "Importation : 3 / 20".
ProgressShown TvPanelState::progressLine(const QString& step)
{
    return [page = QPointer<TvPanelState>(this), step](int count, int total) {
        if (page)
            page->setStatus(QStringLiteral("%1 : %2 / %3").arg(step).arg(count).arg(total));
    };
}

// An empty text clears the error line. Like `setStatus`, it emits `changed` and so rebuilds the
// rows too, which happens at each progress step of a bulk change.
void TvPanelState::setError(const QString& text)
{
    errorText_ = text;
    emit changed();
}

void TvPanelState::setStatus(const QString& text)
{
    statusText_ = text;
    emit changed();
}

} // namespace velmora
