/*
 * Runs the administrator's work on one catalog item: looking up a candidate by number, editing
 * metadata, refreshing, applying a match and locking. Typed text is parsed first, then the request
 * starts with copies of the item's id and the other inputs, and its callbacks turn the outcome
 * into signals, an error line or a snack bar. Actions that change the item call
 * invalidateItemEverywhere, so the views that show it load again. Requests need a container, and
 * without one the methods that send them return early.
 */
#include "screens/catalog/admin_tools.h"

#include "api/media_catalog_client.h"
#include "models/admin_result_models.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "utils/log.h"

#include <QtDebug>

#include <exception>

namespace velmora {

// Gives none instead of 0 for text that is not a whole number: " 12 " gives 12 and "-5" gives -5,
// while "12a" and "" give none.
std::optional<qint64> parseWholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // ASCII digits after an optional sign, nothing else (no hex, no inner spaces).
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // A sign counts only in first place and with something after it, so a lone "+" is refused.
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
    // "Drame, , Action," gives Drame and Action: empty pieces are dropped, order and repeats are
    // kept. An empty text gives an empty list.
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
    // Only counts above zero are told: 3 added and 0 removed ends in "actualisé — 3 ajouté(s).",
    // and two zeros leave the plain sentence.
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
    // A missing poster address is read as no match; the address itself does not appear in the
    // message.
    if (!posterUrl)
        return QStringLiteral("Aucune correspondance trouvée.");
    return quotedTitle(title) + QStringLiteral(" actualisé.");
}

namespace {

// An action's progress gives way to its outcome.
constexpr SnackBarStyle kActionMessage{.replacesCurrent = true};

QString exceptionText(const std::exception_ptr& error)
{
    // Rethrowing is how the text inside an exception_ptr is reached. The pointer must not be null,
    // as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) { }
    return QStringLiteral("erreur inconnue");
}

std::optional<QString> optionalText(const QVariant& value)
{
    // Only an invalid or null variant becomes none; the text "" is kept as a value.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

// ---- Identify dialog ----

IdentifyDialogState::IdentifyDialogState(QObject* parent)
    : ScreenState(parent)
{
    // Candidate and error texts are computed from this model on demand, so its changes are passed
    // on for bindings to read them again.
    connect(&search_.model(), &ValueHolder::valueChanged, this, &IdentifyDialogState::changed);
    connect(&search_.model(), &ValueHolder::statusChanged, this, [this] {
        // A failed answer after a mistyped id: its text takes the mistake's place.
        if (search_.model().failed())
            idError_.clear();
        emit changed();
    });
    connect(&path_.model(), &ValueHolder::valueChanged, this, &IdentifyDialogState::itemPathChanged);
}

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

QString IdentifyDialogState::errorText() const
{
    // A mistyped number comes before the request's own error, which shows again once idError_ is
    // cleared.
    return idError_.isEmpty() ? search_.model().errorText() : idError_;
}

std::optional<TmdbCandidate> IdentifyDialogState::candidate() const
{
    const QVariant value = search_.model().value();
    // A variant without a candidate, such as an empty one, gives none; the getters below then
    // return an empty text.
    if (!value.canConvert<TmdbCandidate>())
        return std::nullopt;
    return value.value<TmdbCandidate>();
}

QString IdentifyDialogState::candidateHeading() const
{
    const std::optional<TmdbCandidate> shown = candidate();
    if (!shown)
        return {};
    // With the year "1999" the heading is "Titre (1999)"; without one, the title alone.
    if (!shown->year)
        return shown->title;
    return shown->title + QStringLiteral(" (") + *shown->year + u')';
}

QString IdentifyDialogState::candidateOverview() const
{
    const std::optional<TmdbCandidate> shown = candidate();
    return shown ? shown->overview : QString();
}

QString IdentifyDialogState::candidatePosterUrl() const
{
    const std::optional<TmdbCandidate> shown = candidate();
    return shown ? shown->posterUrl.value_or(QString()) : QString();
}

// The item id is copied into the request here, so it has to be set before the start; setItemId
// does not load the path again.
void IdentifyDialogState::started()
{
    // A failure, or no path, shows nothing; the dialog stays usable.
    path_.load(container(), clientProvider,
        [id = itemId_](MediaCatalogClient& client) { return client.getItemPath(id); },
        {.failed = [](const std::exception_ptr&) {}});
}

void IdentifyDialogState::lookup(const QString& text)
{
    const std::optional<qint64> tmdbId = parseWholeNumber(text);
    if (!tmdbId) {
        // The earlier candidate stays and may still be applied.
        idError_ = QStringLiteral("Identifiant invalide (nombre attendu)");
        emit changed();
        return;
    }
    // Placed after the number check, so a typing mistake is shown even without a container.
    if (!container())
        return;
    idError_.clear();
    // The same id asked again while its answer is awaited or shown (Enter
    // pressed twice) sends nothing more; another id is looked up at once.
    if (*tmdbId == lookedUp_ && (searching() || hasCandidate())) {
        // The mistake's text was just cleared, so the view must still be told although no request
        // leaves.
        emit changed();
        return;
    }
    // Noted before the request starts, so that a repeat during the wait is recognised.
    lookedUp_ = *tmdbId;
    // No candidate while it runs, so that "Appliquer" waits for the answer.
    search_.clear();
    // Id and number are captured by value; typing another number does not alter a request already
    // under way.
    search_.load(container(), clientProvider,
        [id = itemId_, tmdbId = *tmdbId](
            MediaCatalogClient& client) -> QCoro::Task<std::optional<TmdbCandidate>> {
            co_return co_await client.identifyItemByTmdbId(id, tmdbId);
        },
        {.failureText = QStringLiteral("Aucune fiche trouvée avec cet identifiant.")});
}

void IdentifyDialogState::stop()
{
    // Both requests are dropped; the last number and the mistake's text stay as they were.
    search_.cancel();
    path_.cancel();
}

// ---- Metadata editor ----

EditMetadataState::EditMetadataState(QObject* parent)
    : ScreenState(parent)
{
    connect(&save_, &UserAction::busyChanged, this, &EditMetadataState::changed);
}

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
    // An invalid variant stands for an unknown year, which keeps it distinct from a year of 0.
    return year_ ? QVariant(*year_) : QVariant();
}

void EditMetadataState::setYear(const QVariant& year)
{
    // Cleared first, so a value that is not a number leaves the year unknown instead of keeping
    // the old one.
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
    // Only a missing value makes the genres unknown; an empty list is stored as known and empty.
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
    // Also the reference that check compares the typed text with, so both must format the year
    // alike.
    return year_ ? QString::number(*year_) : QString();
}

QString EditMetadataState::genresText() const
{
    return genres_ ? genres_->join(QStringLiteral(", ")) : QString();
}

// Builds an edit with only the fields to send. A field that was unknown and whose text is
// untouched stays out, while a known one is sent even if unchanged. The result holds either an
// edit or an error text, not both.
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
    // A known overview that was emptied is sent as "", which differs from none, the value for an
    // unknown and untouched one.
    if (overview_ || overview != overviewText())
        edit.overview = overview.trimmed();
    // The comparison uses the joined form, such as "Drame, Action". Known genres that were emptied
    // are sent as an empty list.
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
    // A second press while a save runs is dropped, so one edit is under way at a time.
    if (saving())
        return;
    const Checked checked = check(title, year, overview, genres, posterUrl);
    if (!checked.edit) {
        setError(checked.error);
        return;
    }
    if (!container())
        return;
    // An earlier attempt's error goes away before the new one starts.
    setError(QString());
    // The client and the container are taken now and captured in place of this, because the editor
    // may be closed before the request ends.
    const auto client = container()->read(clientProvider);
    ProviderContainer* providers = container();
    save_.run(
        [client, id = itemId_, edit = *checked.edit] {
            return client->editItemMetadata(
                id, edit.genres, edit.overview, edit.posterUrl, edit.title, edit.year);
        },
        // The change is on the server: what shows the item reloads, whoever
        // opened the editor and whatever became of it.
        {.always = [providers, id = itemId_] { invalidateItemEverywhere(*providers, id); },
            .shown =
                [this] {
                    // Set before the two signals, so that a handler reading the flag finds it
                    // true.
                    saved_ = true;
                    emit changed();
                    emit saved();
                },
            .failed =
                [this](const std::exception_ptr& error) {
                    const QString text =
                        QStringLiteral("Échec de l'enregistrement : ") + exceptionText(error);
                    // An open editor shows the failure in its own line. A closed one cannot, so
                    // the text goes to a snack bar and saveAbandoned tells that the save ended
                    // without success.
                    if (!closed_) {
                        setError(text);
                        return;
                    }
                    postSnackBar(this, text);
                    emit saveAbandoned();
                }});
}

// ---- Actions button ----

AdminActionsState::AdminActionsState(QObject* parent)
    : ScreenState(parent)
{
    connect(&action_, &UserAction::busyChanged, this, &AdminActionsState::busyChanged);
}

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
    // Takes the input as it stands at the start. Later actions change locked_ alone and leave
    // isLocked_ as it was given.
    setLocked(isLocked_);
}

void AdminActionsState::setLocked(bool locked)
{
    // Callers may set the flag freely: the signal goes out only on a real change.
    if (locked == locked_)
        return;
    locked_ = locked;
    emit lockedChanged();
}

void invalidateItemEverywhere(ProviderContainer& container, const QString& itemId)
{
    // The batch lives to the end of the function, so it covers all three invalidations. The
    // library is invalidated without a query because lists with different filters may hold the
    // item; the detail, for this id alone.
    ProviderContainer::Batch batch(container);
    container.invalidate(librarySummariesProvider);
    container.invalidate(libraryProvider);
    container.invalidate(itemDetailProvider(itemId));
}

void AdminActionsState::refresh()
{
    // Refresh, match and lock share action_, so while one of them runs the others do nothing.
    if (action_.busy() || !container())
        return;
    postSnackBar(this,
        QStringLiteral("Actualisation de ") + quotedTitle(title_) + QStringLiteral(" en cours…"),
        kActionMessage);
    // Client, container, id, title and kind are copied into the coroutine, so a change of the
    // inputs during the request does not mix two items.
    const auto client = container()->read(clientProvider);
    ProviderContainer* providers = container();
    action_.run(
        [client, providers, id = itemId_, title = title_, series = isSeries_]() -> QCoro::Task<QString> {
            QString message;
            // A series is rescanned for episodes and reports counts; anything else has its
            // metadata fetched and reports on the poster.
            if (series) {
                const RescanSummary summary = co_await client->rescanSeriesEpisodes(id);
                message = seriesRefreshMessage(title, summary.episodesAdded, summary.episodesRemoved);
            } else {
                const std::optional<QString> poster = co_await client->refreshItemMetadata(id);
                message = filmRefreshMessage(title, poster);
            }
            // Must come before the wait below, which would otherwise be for the detail already
            // loaded. If that new load throws, the refresh is reported as failed.
            invalidateItemEverywhere(*providers, id);
            // The message waits for the detail to load again.
            co_await providers->future(itemDetailProvider(id));
            co_return message;
        },
        {.shown = [this](const QString& message) { postSnackBar(this, message, kActionMessage); },
            .failed =
                [this](const std::exception_ptr& error) {
                    qCDebug(lcUi) << "refresh failed:" << exceptionText(error);
                    postSnackBar(this, QStringLiteral("Échec de l'actualisation."), kActionMessage);
                }});
}

void AdminActionsState::applyMatch(const QVariant& candidate)
{
    // A variant that holds no candidate is ignored without a message.
    if (action_.busy() || !container() || !candidate.canConvert<TmdbCandidate>())
        return;
    const auto client = container()->read(clientProvider);
    ProviderContainer* providers = container();
    action_.run([client, id = itemId_,
                    match = candidate.value<TmdbCandidate>()] { return client->applyItemMatch(id, match); },
        {.always = [providers, id = itemId_] { invalidateItemEverywhere(*providers, id); },
            .shown =
                [this] {
                    // An applied match leaves the item shown as locked. The flag is set here
                    // because, after the start, the input no longer drives it.
                    setLocked(true);
                    postSnackBar(this, quotedTitle(title_) + QStringLiteral(" mis à jour."), kActionMessage);
                },
            .failed =
                [this](const std::exception_ptr& error) {
                    qCDebug(lcUi) << "apply match failed:" << exceptionText(error);
                    postSnackBar(this, QStringLiteral("Échec de l'application."), kActionMessage);
                }});
}

void AdminActionsState::metadataSaved()
{
    // Sends no request: it only brings the flag and the message in line with a save already made.
    setLocked(true);
    postSnackBar(this, quotedTitle(title_) + QStringLiteral(" mis à jour."), kActionMessage);
}

void AdminActionsState::toggleLock()
{
    if (action_.busy() || !container())
        return;
    // Fixed at the press, so the request, the flag and the message agree on the same target.
    const bool wanted = !locked_;
    const auto client = container()->read(clientProvider);
    ProviderContainer* providers = container();
    action_.run([client, id = itemId_, wanted] { return client->setItemLocked(id, wanted); },
        {.always = [providers, id = itemId_] { invalidateItemEverywhere(*providers, id); },
            .shown =
                [this, wanted] {
                    // The flag changes only on success, so after a failure the button still shows
                    // the earlier state.
                    setLocked(wanted);
                    postSnackBar(this,
                        quotedTitle(title_) +
                            (wanted ? QStringLiteral(" verrouillé — ignoré par les prochains scans.")
                                    : QStringLiteral(" déverrouillé.")),
                        kActionMessage);
                },
            .failed =
                [this](const std::exception_ptr& error) {
                    qCDebug(lcUi) << "lock change failed:" << exceptionText(error);
                    postSnackBar(this, QStringLiteral("Échec du verrouillage."), kActionMessage);
                }});
}

} // namespace velmora
