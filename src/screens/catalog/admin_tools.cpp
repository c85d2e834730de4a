#include "screens/catalog/admin_tools.h"

#include "api/media_catalog_client.h"
#include "models/admin_result_models.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>
#include <QtDebug>

#include <exception>

namespace velmora {

std::optional<qint64> parseWholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // ASCII digits after an optional sign, nothing else (no hex, no inner spaces).
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        const bool sign = i == 0 && (c == u'+' || c == u'-') && trimmed.size() > 1;
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt; // beyond 64 bits
    return value;
}

QStringList parseGenres(const QString& text)
{
    QStringList genres;
    for (const QString& piece : text.split(u',')) {
        const QString genre = piece.trimmed();
        if (!genre.isEmpty())
            genres.append(genre);
    }
    return genres;
}

QString quotedTitle(const QString& title)
{
    return u'"' + title + u'"';
}

QString seriesRefreshMessage(const QString& title, qint64 added, qint64 removed)
{
    QStringList parts;
    if (added > 0)
        parts.append(QStringLiteral("%1 ajouté(s)").arg(added));
    if (removed > 0)
        parts.append(QStringLiteral("%1 supprimé(s)").arg(removed));
    if (parts.isEmpty())
        return quotedTitle(title) + QStringLiteral(" actualisé.");
    return quotedTitle(title) + QStringLiteral(" actualisé — ") + parts.join(QStringLiteral(", ")) + u'.';
}

QString filmRefreshMessage(const QString& title, const std::optional<QString>& posterUrl)
{
    if (!posterUrl)
        return QStringLiteral("Aucune correspondance trouvée.");
    return quotedTitle(title) + QStringLiteral(" actualisé.");
}

namespace {

// An action's progress gives way to its outcome.
constexpr SnackBarStyle kActionMessage{.replacesCurrent = true};

QString exceptionText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) { }
    return QStringLiteral("erreur inconnue");
}

std::optional<QString> optionalText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

// ---- Identify dialog ----

IdentifyDialogState::IdentifyDialogState(QObject* parent)
    : ScreenState(parent)
{ }

void IdentifyDialogState::setItemId(const QString& id)
{
    if (id == itemId_)
        return;
    itemId_ = id;
    emit inputsChanged();
}

void IdentifyDialogState::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    emit inputsChanged();
}

QString IdentifyDialogState::heading() const
{
    return QStringLiteral("Identifier ") + quotedTitle(title_);
}

QVariant IdentifyDialogState::candidateValue() const
{
    return candidate_ ? QVariant::fromValue(*candidate_) : QVariant();
}

QString IdentifyDialogState::candidateHeading() const
{
    if (!candidate_)
        return {};
    if (!candidate_->year)
        return candidate_->title;
    return candidate_->title + QStringLiteral(" (") + *candidate_->year + u')';
}

QString IdentifyDialogState::candidateOverview() const
{
    return candidate_ ? candidate_->overview : QString();
}

QString IdentifyDialogState::candidatePosterUrl() const
{
    return candidate_ ? candidate_->posterUrl.value_or(QString()) : QString();
}

void IdentifyDialogState::started()
{
    const auto client = container()->read(clientProvider);
    const auto ticket = pathRequest_.next();
    startDetached(
        [](std::shared_ptr<MediaCatalogClient> client, QString id, LatestRequest::Ticket ticket,
            QPointer<IdentifyDialogState> self) -> QCoro::Task<> {
            std::optional<QString> path;
            try {
                path = co_await client->getItemPath(id);
            } catch (const std::exception& e) {
                // No path shown; the dialog stays usable.
                qCDebug(lcUi) << "item path unavailable:" << e.what();
            }
            if (!self || !ticket.isLatest() || !path || path->isEmpty())
                co_return;
            self->itemPath_ = *path;
            emit self->itemPathChanged();
        }(client, itemId_, ticket, this),
        lcUi());
}

void IdentifyDialogState::lookup(const QString& text)
{
    const std::optional<qint64> tmdbId = parseWholeNumber(text);
    if (!tmdbId) {
        // The earlier candidate stays and may still be applied.
        errorText_ = QStringLiteral("Identifiant invalide (nombre attendu)");
        emit changed();
        return;
    }
    searching_ = true;
    errorText_.clear();
    candidate_.reset();
    emit changed();
    if (!container())
        return;
    const auto client = container()->read(clientProvider);
    const auto ticket = lookups_.next();
    startDetached(
        [](std::shared_ptr<MediaCatalogClient> client, QString id, qint64 tmdbId,
            LatestRequest::Ticket ticket, QPointer<IdentifyDialogState> self) -> QCoro::Task<> {
            std::optional<TmdbCandidate> found;
            try {
                found = co_await client->identifyItemByTmdbId(id, tmdbId);
            } catch (const std::exception& e) {
                qCDebug(lcUi) << "identify lookup failed:" << e.what();
            }
            // An older lookup answered late must not replace the newest one's.
            if (!self || !ticket.isLatest())
                co_return;
            self->searching_ = false;
            self->candidate_ = found;
            if (!found)
                self->errorText_ = QStringLiteral("Aucune fiche trouvée avec cet identifiant.");
            emit self->changed();
        }(client, itemId_, *tmdbId, ticket, this),
        lcUi());
}

void IdentifyDialogState::stop()
{
    lookups_.cancel();
    pathRequest_.cancel();
}

// ---- Metadata editor ----

EditMetadataState::EditMetadataState(QObject* parent)
    : ScreenState(parent)
{ }

void EditMetadataState::setItemId(const QString& id)
{
    itemId_ = id;
    emit inputsChanged();
}

void EditMetadataState::setTitle(const QString& title)
{
    title_ = title;
    emit inputsChanged();
}

QVariant EditMetadataState::year() const
{
    return year_ ? QVariant(*year_) : QVariant();
}

void EditMetadataState::setYear(const QVariant& year)
{
    year_.reset();
    if (year.isValid() && !year.isNull()) {
        bool ok = false;
        const qint64 value = year.toLongLong(&ok);
        if (ok)
            year_ = value;
    }
    emit inputsChanged();
}

QVariant EditMetadataState::overview() const
{
    return overview_ ? QVariant(*overview_) : QVariant();
}

void EditMetadataState::setOverview(const QVariant& overview)
{
    overview_ = optionalText(overview);
    emit inputsChanged();
}

QVariant EditMetadataState::genres() const
{
    return genres_ ? QVariant(*genres_) : QVariant();
}

void EditMetadataState::setGenres(const QVariant& genres)
{
    if (!genres.isValid() || genres.isNull())
        genres_.reset();
    else
        genres_ = genres.toStringList();
    emit inputsChanged();
}

QVariant EditMetadataState::posterUrl() const
{
    return posterUrl_ ? QVariant(*posterUrl_) : QVariant();
}

void EditMetadataState::setPosterUrl(const QVariant& posterUrl)
{
    posterUrl_ = optionalText(posterUrl);
    emit inputsChanged();
}

QString EditMetadataState::yearText() const
{
    return year_ ? QString::number(*year_) : QString();
}

QString EditMetadataState::genresText() const
{
    return genres_ ? genres_->join(QStringLiteral(", ")) : QString();
}

EditMetadataState::Checked EditMetadataState::check(const QString& title, const QString& year,
    const QString& overview, const QString& genres, const QString& posterUrl) const
{
    MetadataEdit edit;
    edit.title = title.trimmed();
    if (edit.title.isEmpty())
        return {std::nullopt, QStringLiteral("Le titre ne peut pas être vide.")};
    const QString yearTrimmed = year.trimmed();
    if (!yearTrimmed.isEmpty()) {
        const std::optional<qint64> parsed = parseWholeNumber(yearTrimmed);
        if (!parsed)
            return {std::nullopt, QStringLiteral("Année invalide.")};
        // Sent when known or typed; an emptied field sends no year.
        if (year_ || yearTrimmed != yearText())
            edit.year = parsed;
    }
    if (overview_ || overview != overviewText())
        edit.overview = overview.trimmed();
    if (genres_ || genres != genresText())
        edit.genres = parseGenres(genres);
    if (posterUrl_ || posterUrl != posterText())
        edit.posterUrl = posterUrl.trimmed();
    return {edit, QString()};
}

void EditMetadataState::setError(const QString& text)
{
    errorText_ = text;
    emit changed();
}

void EditMetadataState::save(const QString& title, const QString& year, const QString& overview,
    const QString& genres, const QString& posterUrl)
{
    if (saving_)
        return;
    const Checked checked = check(title, year, overview, genres, posterUrl);
    if (!checked.edit) {
        setError(checked.error);
        return;
    }
    saving_ = true;
    errorText_.clear();
    emit changed();
    if (!container())
        return;
    const auto client = container()->read(clientProvider);
    startDetached(
        [](std::shared_ptr<MediaCatalogClient> client, ProviderContainer* providers, QString id,
            MetadataEdit edit, QPointer<EditMetadataState> self) -> QCoro::Task<> {
            std::exception_ptr failure;
            try {
                co_await client->editItemMetadata(
                    id, edit.genres, edit.overview, edit.posterUrl, edit.title, edit.year);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self) {
                // The page that opened the editor is gone; the change is on
                // the server, so what shows it must reload.
                if (!failure)
                    invalidateItemEverywhere(*providers, id);
                co_return;
            }
            if (!failure) {
                // The saving flag stays on until the dialog closes.
                emit self->saved();
                co_return;
            }
            self->saving_ = false;
            const QString text = QStringLiteral("Échec de l'enregistrement : ") + exceptionText(failure);
            if (!self->closed_) {
                self->setError(text);
                co_return;
            }
            emit self->changed();
            postSnackBar(self, text);
            emit self->saveAbandoned();
        }(client, container(), itemId_, *checked.edit, this),
        lcUi());
}

void EditMetadataState::stop()
{
    closed_ = true;
}

// ---- Actions button ----

AdminActionsState::AdminActionsState(QObject* parent)
    : ScreenState(parent)
{ }

void AdminActionsState::setItemId(const QString& id)
{
    itemId_ = id;
    emit inputsChanged();
}

void AdminActionsState::setTitle(const QString& title)
{
    title_ = title;
    emit inputsChanged();
}

void AdminActionsState::setIsLocked(bool locked)
{
    isLocked_ = locked;
    // Until the button starts, the input gives the flag; from then on the
    // button owns it.
    if (!container())
        setLocked(locked);
    emit inputsChanged();
}

void AdminActionsState::setIsSeries(bool series)
{
    isSeries_ = series;
    emit inputsChanged();
}

QString AdminActionsState::lockText() const
{
    return locked_ ? QStringLiteral("Déverrouiller les métadonnées")
                   : QStringLiteral("Verrouiller les métadonnées");
}

QString AdminActionsState::lockSubtitle() const
{
    return locked_ ? QString() : QStringLiteral("Ignoré par les prochains scans (gain de temps)");
}

void AdminActionsState::started()
{
    setLocked(isLocked_);
}

void AdminActionsState::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    emit busyChanged();
}

void AdminActionsState::setLocked(bool locked)
{
    if (locked == locked_)
        return;
    locked_ = locked;
    emit lockedChanged();
}

void invalidateItemEverywhere(ProviderContainer& container, const QString& itemId)
{
    ProviderContainer::Batch batch(container);
    container.invalidate(librarySummariesProvider);
    container.invalidate(libraryProvider);
    container.invalidate(itemDetailProvider(itemId));
}

void AdminActionsState::invalidateEverywhere()
{
    if (ProviderContainer* providers = container())
        invalidateItemEverywhere(*providers, itemId_);
}

void AdminActionsState::refresh()
{
    if (busy_ || !container())
        return;
    setBusy(true);
    postSnackBar(this,
        QStringLiteral("Actualisation de ") + quotedTitle(title_) + QStringLiteral(" en cours…"),
        kActionMessage);
    const auto client = container()->read(clientProvider);
    startDetached(
        [](std::shared_ptr<MediaCatalogClient> client, ProviderContainer* providers, QString id,
            QString title, bool series, QPointer<AdminActionsState> self) -> QCoro::Task<> {
            QString message;
            try {
                if (series) {
                    const RescanSummary summary = co_await client->rescanSeriesEpisodes(id);
                    message = seriesRefreshMessage(title, summary.episodesAdded, summary.episodesRemoved);
                } else {
                    const std::optional<QString> poster = co_await client->refreshItemMetadata(id);
                    message = filmRefreshMessage(title, poster);
                }
                if (!self)
                    co_return; // the page closed
                self->invalidateEverywhere();
                // The message waits for the detail to load again.
                co_await providers->future(itemDetailProvider(id));
            } catch (const std::exception& e) {
                qCDebug(lcUi) << "refresh failed:" << e.what();
                message = QStringLiteral("Échec de l'actualisation.");
            }
            if (!self)
                co_return;
            postSnackBar(self, message, kActionMessage);
            self->setBusy(false);
        }(client, container(), itemId_, title_, isSeries_, this),
        lcUi());
}

void AdminActionsState::applyMatch(const QVariant& candidate)
{
    if (busy_ || !container() || !candidate.canConvert<TmdbCandidate>())
        return;
    setBusy(true);
    const auto client = container()->read(clientProvider);
    startDetached(
        [](std::shared_ptr<MediaCatalogClient> client, QString id, QString title, TmdbCandidate match,
            QPointer<AdminActionsState> self) -> QCoro::Task<> {
            bool ok = true;
            try {
                co_await client->applyItemMatch(id, match);
            } catch (const std::exception& e) {
                qCDebug(lcUi) << "apply match failed:" << e.what();
                ok = false;
            }
            if (!self)
                co_return;
            if (ok) {
                self->setLocked(true);
                self->invalidateEverywhere();
                postSnackBar(self, quotedTitle(title) + QStringLiteral(" mis à jour."), kActionMessage);
            } else {
                postSnackBar(self, QStringLiteral("Échec de l'application."), kActionMessage);
            }
            self->setBusy(false);
        }(client, itemId_, title_, candidate.value<TmdbCandidate>(), this),
        lcUi());
}

void AdminActionsState::metadataSaved()
{
    setLocked(true);
    invalidateEverywhere();
    postSnackBar(this, quotedTitle(title_) + QStringLiteral(" mis à jour."), kActionMessage);
}

void AdminActionsState::toggleLock()
{
    if (busy_ || !container())
        return;
    const bool wanted = !locked_;
    setBusy(true);
    const auto client = container()->read(clientProvider);
    startDetached(
        [](std::shared_ptr<MediaCatalogClient> client, QString id, QString title, bool wanted,
            QPointer<AdminActionsState> self) -> QCoro::Task<> {
            bool ok = true;
            try {
                co_await client->setItemLocked(id, wanted);
            } catch (const std::exception& e) {
                qCDebug(lcUi) << "lock change failed:" << e.what();
                ok = false;
            }
            if (!self)
                co_return;
            if (ok) {
                self->setLocked(wanted);
                self->invalidateEverywhere();
                postSnackBar(self,
                    quotedTitle(title) +
                        (wanted ? QStringLiteral(" verrouillé — ignoré par les prochains scans.")
                                : QStringLiteral(" déverrouillé.")),
                    kActionMessage);
            } else {
                postSnackBar(self, QStringLiteral("Échec du verrouillage."), kActionMessage);
            }
            self->setBusy(false);
        }(client, itemId_, title_, wanted, this),
        lcUi());
}

} // namespace velmora
