#include "screens/admin/admin_tv_panel.h"

#include "api/media_catalog_client.h"
#include "models/admin_tv_channel.h"
#include "platform/file_services.h"
#include "screens/admin/admin_console.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace velmora {

namespace {

QString fieldText(const TvChannel& channel, const char* key)
{
    if (!channel.is_object())
        return {};
    const auto it = channel.find(key);
    if (it == channel.end() || it->is_null())
        return {};
    return jsonValueText(*it);
}

QString channelTitle(const TvChannel& channel)
{
    const auto it = channel.find("name");
    return it == channel.end() || it->is_null() ? QStringLiteral("Chaîne") : fieldText(channel, "name");
}

} // namespace

bool channelVisible(const TvChannel& channel, const QString& search, bool french, const QString& quality)
{
    const QString name = channelText(channel, "name");
    if (!search.isEmpty() && !name.toLower().contains(search.toLower()))
        return false;
    if (french && !hasFrenchHint(channel))
        return false;
    const std::optional<int> q = advertisedQuality(name);
    if (quality == QStringLiteral("720p à 1800p"))
        return q && *q >= 720 && *q <= 1800;
    if (quality == QStringLiteral("1080p à 1800p"))
        return q && *q >= 1080 && *q <= 1800;
    if (quality == QStringLiteral("Non renseignée"))
        return !q;
    return true;
}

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
}

void TvPanelState::started()
{
    startDetached(fetchChannels(this), lcUi());
}

void TvPanelState::setStrictImport(bool on)
{
    if (busy_ || strictImport_ == on)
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

void TvPanelState::setSearchText(const QString& text)
{
    searchText_ = text.trimmed();
    emit changed();
}

QString TvPanelState::countLine() const
{
    const auto active = std::count_if(channels_.begin(), channels_.end(), channelIsActive);
    return QStringLiteral("%1 actives / %2 chaînes").arg(active).arg(channels_.size());
}

void TvPanelState::showRows()
{
    QList<AdminTvChannelRow> channels;
    for (const TvChannel& channel : std::as_const(channels_)) {
        if (!channelVisible(channel, searchText_, frenchFilter_, qualityFilter_))
            continue;
        QString category = fieldText(channel, "category");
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

int TvPanelState::activatableCount() const
{
    return static_cast<int>(activatableHdChannels(review_, channels_).size());
}

QString TvPanelState::reviewSummary() const
{
    const auto toClassify = std::count_if(review_.begin(), review_.end(), [](const TvChannel& entry) {
        return channelText(entry, "categorySuggestion") == QLatin1String("Autres");
    });
    return QStringLiteral("%1 candidates HD, %2 à classer.").arg(review_.size()).arg(toClassify);
}

void TvPanelState::reload()
{
    if (container())
        startDetached(fetchChannels(this), lcUi());
}

void TvPanelState::setActive(const QString& id, bool on)
{
    if (!container() || busy_ || rowOf(id) < 0)
        return;
    const auto client = container()->read(clientProvider);
    startDetached(runChangeOnly(this,
                      [client, id, on]() {
                          TvChannel changes = TvChannel::object();
                          changes["isActive"] = on;
                          return client->updateAdminTvChannel(id, changes);
                      }),
        lcUi());
}

int TvPanelState::rowOf(const QString& id) const
{
    if (id.isEmpty())
        return -1;
    for (qsizetype row = 0; row < channels_.size(); ++row) {
        if (hasTvChannelId(channels_[row], id))
            return static_cast<int>(row);
    }
    return -1;
}

QVariantMap TvPanelState::editorValues(const QString& id) const
{
    const int row = rowOf(id);
    const TvChannel channel = row >= 0 ? channels_[row] : TvChannel::object();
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

bool TvPanelState::save(const QString& id, const QVariantMap& fields)
{
    const std::optional<TvChannel> record = editorRecord(fields);
    if (!record) {
        postSnackBar(this, QStringLiteral("Nom, URL HTTPS, numéro et droits à vérifier."));
        return false;
    }
    if (!container() || busy_)
        return true;
    const auto client = container()->read(clientProvider);
    if (!id.isEmpty()) {
        if (rowOf(id) < 0) {
            postSnackBar(this, QStringLiteral("Cette chaîne n'existe plus."));
            return true;
        }
        startDetached(
            runChangeOnly(this, [client, id, record]() { return client->updateAdminTvChannel(id, *record); }),
            lcUi());
    } else {
        startDetached(
            runChangeOnly(this, [client, record]() { return client->createAdminTvChannel(*record); }),
            lcUi());
    }
    return true;
}

void TvPanelState::remove(const QString& id)
{
    if (!container() || busy_ || rowOf(id) < 0)
        return;
    const auto client = container()->read(clientProvider);
    startDetached(runChangeOnly(this, [client, id]() { return client->deleteAdminTvChannel(id); }), lcUi());
}

void TvPanelState::importM3u()
{
    if (busy_)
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
    QSet<QString> known;
    for (const TvChannel& channel : channels_)
        known.insert(fieldText(channel, "sourceUrl"));
    busy_ = true;
    emit changed();
    startDetached(readPlaylist(this, *path, known, strictImport_), lcUi());
}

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
    pendingImport_ = walk.entries;
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, walk.entries.size()); ++i)
        names.append(channelText(walk.entries[i], "name"));
    emit importReady(static_cast<int>(walk.entries.size()), names.join(QStringLiteral(", ")));
}

void TvPanelState::confirmImport(const QString& rightsNote)
{
    const QString rights = rightsNote.trimmed();
    if (!container() || busy_ || rights.isEmpty() || pendingImport_.isEmpty())
        return;
    startDetached(sendImport(this, std::exchange(pendingImport_, {}), rights), lcUi());
}

void TvPanelState::loadHdReview()
{
    if (busy_)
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
    errorText_.clear();
    statusText_ =
        QStringLiteral("Rapport HD chargé : %1 candidates, aucune modification.").arg(review_.size());
    emit changed();
}

const TvChannel* TvPanelState::reviewEntry(const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    const auto entry = std::find_if(review_.begin(), review_.end(),
        [&](const TvChannel& candidate) { return channelText(candidate, "id") == id; });
    return entry == review_.end() ? nullptr : &*entry;
}

QVariantMap TvPanelState::classifyPrompt(const QString& id) const
{
    const TvChannel* found = reviewEntry(id);
    if (!found)
        return {};
    const TvChannel& entry = *found;
    const QString suggestion = channelText(entry, "categorySuggestion");
    if (suggestion == QStringLiteral("Démonstration"))
        return {};
    const auto channel = std::find_if(channels_.begin(), channels_.end(),
        [&](const TvChannel& candidate) { return hasTvChannelId(candidate, id); });
    if (channel == channels_.end())
        return {};
    return {{QStringLiteral("title"), QStringLiteral("Classer ") + channelTitle(*channel)},
        {QStringLiteral("text"),
            QStringLiteral("Proposition : %1. Qualité annoncée : %2p. La chaîne restera inactive. Vérifiez "
                           "séparément les droits de diffusion.")
                .arg(suggestion, reviewHeight(entry))}};
}

void TvPanelState::classify(const QString& id, const QString& category)
{
    if (!container() || busy_ || classifyPrompt(id).isEmpty() || !classifyCategories.contains(category))
        return;
    startDetached(sendClassification(this, id, category), lcUi());
}

void TvPanelState::activateReviewedHd()
{
    if (busy_ || review_.isEmpty())
        return;
    pendingActivation_.clear();
    for (const TvChannel& channel : activatableHdChannels(review_, channels_))
        pendingActivation_.append(channelText(channel, "id"));
    if (pendingActivation_.isEmpty()) {
        statusText_ = QStringLiteral("Aucune chaîne inactive éligible dans ce rapport.");
        emit changed();
        return;
    }
    emit activationReady(static_cast<int>(pendingActivation_.size()));
}

void TvPanelState::confirmActivation()
{
    if (!container() || busy_ || review_.isEmpty() || pendingActivation_.isEmpty())
        return;
    const QList<TvChannel> eligible = activatableHdChannels(review_, channels_);
    QStringList ids;
    for (const TvChannel& channel : eligible)
        ids.append(channelText(channel, "id"));
    if (ids != std::exchange(pendingActivation_, {})) {
        // The list changed under the dialog: the count shown is not the one
        // that would be acted on. Asked again once that dialog has closed.
        QTimer::singleShot(0, this, &TvPanelState::activateReviewedHd);
        return;
    }
    startDetached(sendActivation(this, eligible), lcUi());
}

void TvPanelState::setError(const QString& text)
{
    errorText_ = text;
    emit changed();
}

QCoro::Task<> TvPanelState::fetchChannels(QPointer<TvPanelState> page)
{
    const auto client = page->container()->read(clientProvider);
    QList<TvChannel> channels;
    std::optional<QString> failure;
    try {
        channels = co_await client->getAdminTvChannels();
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "tv channels load failed:" << error.what();
        failure = failureText(error);
    }
    if (!page)
        co_return;
    if (failure) {
        page->errorText_ = QStringLiteral("Chargement impossible : ") + *failure;
    } else {
        page->channels_ = channels;
        page->errorText_.clear();
    }
    emit page->changed();
}

// The action's own result; the reload that follows a success may still
// fail and say so in the error line.
QCoro::Task<bool> TvPanelState::runChange(QPointer<TvPanelState> page, Action action)
{
    if (page->busy_)
        co_return false;
    page->busy_ = true;
    page->errorText_.clear();
    emit page->changed();
    bool ok = true;
    try {
        co_await action();
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "tv channel change failed:" << error.what();
        ok = false;
        if (page)
            page->errorText_ = failureText(error);
    }
    if (ok && page)
        co_await fetchChannels(page);
    if (page) {
        page->busy_ = false;
        emit page->changed();
    }
    co_return ok;
}

QCoro::Task<> TvPanelState::runChangeOnly(QPointer<TvPanelState> page, Action action)
{
    co_await runChange(page, std::move(action));
}

// The file is read and walked on a worker thread; the panel stays busy
// meanwhile and takes the result back on the event loop.
QCoro::Task<> TvPanelState::readPlaylist(
    QPointer<TvPanelState> page, QString path, QSet<QString> known, bool strict)
{
    // Held by name: a temporary inside the co_await may be destroyed twice (g++ 12).
    const QFuture<std::variant<PlaylistWalk, QString>> walking =
        QtConcurrent::run(readPlaylistFile, path, known, strict);
    const std::variant<PlaylistWalk, QString> result = co_await walking;
    if (!page)
        co_return;
    page->busy_ = false;
    page->playlistRead(path, result);
}

QCoro::Task<> TvPanelState::sendImport(QPointer<TvPanelState> page, QList<TvChannel> entries, QString rights)
{
    const auto client = page->container()->read(clientProvider);
    auto done = std::make_shared<int>(0);
    Action step = [page, client, entries, rights, done]() -> QCoro::Task<void> {
        ChannelSend create = [client](TvChannel channel) { return client->createAdminTvChannel(channel); };
        ProgressShown progress = [page](int count, int total) {
            if (page) {
                page->statusText_ = QStringLiteral("Importation : %1 / %2").arg(count).arg(total);
                emit page->changed();
            }
        };
        *done = co_await importChannels(entries, rights, create, progress);
    };
    const bool ok = co_await runChange(page, step);
    if (ok && page) {
        page->statusText_ = QStringLiteral("%1 chaînes importées et désactivées par défaut.").arg(*done);
        emit page->changed();
    }
}

QCoro::Task<> TvPanelState::sendActivation(QPointer<TvPanelState> page, QList<TvChannel> eligible)
{
    const auto client = page->container()->read(clientProvider);
    auto done = std::make_shared<int>(0);
    Action step = [page, client, eligible, done]() -> QCoro::Task<void> {
        ChannelSend update = [client](TvChannel change) {
            TvChannel active = TvChannel::object();
            active["isActive"] = true;
            return client->updateAdminTvChannel(channelText(change, "id"), active);
        };
        ProgressShown progress = [page](int count, int total) {
            if (page) {
                page->statusText_ = QStringLiteral("Activation HD : %1 / %2").arg(count).arg(total);
                emit page->changed();
            }
        };
        *done = co_await activateChannels(eligible, update, progress);
    };
    const bool ok = co_await runChange(page, step);
    if (ok && page) {
        page->statusText_ =
            QStringLiteral("%1 chaînes HD activées. Contrôlez maintenant leur lecture dans l’application.")
                .arg(*done);
        emit page->changed();
    }
}

QCoro::Task<> TvPanelState::sendClassification(QPointer<TvPanelState> page, QString id, QString category)
{
    const auto client = page->container()->read(clientProvider);
    Action step = [client, id, category]() {
        TvChannel changes = TvChannel::object();
        changes["category"] = category.toStdString();
        changes["isActive"] = false;
        return client->updateAdminTvChannel(id, changes);
    };
    const bool ok = co_await runChange(page, step);
    if (!ok || !page)
        co_return;
    for (TvChannel& entry : page->review_) {
        if (channelText(entry, "id") == id)
            entry["categorySuggestion"] = category.toStdString();
    }
    page->statusText_ = QStringLiteral("Catégorie enregistrée : %1. Chaîne inactive.").arg(category);
    emit page->changed();
}

} // namespace velmora
