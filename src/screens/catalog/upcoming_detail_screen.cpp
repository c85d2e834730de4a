/*
 * Fetches the preview of one announced title and derives the page's texts, images and rows from
 * it. setRelease() stores the release, started() sends its ids to the catalog client, and the
 * answer lands in detail_, after which changed is emitted. The getters compute their value from
 * detail_ on each read and give empty values until it has arrived. The release must be set before
 * the start, because the request works on a copy taken then.
 */
#include "screens/catalog/upcoming_detail_screen.h"

#include "api/media_catalog_client.h"
#include "state/app_state.h"
#include "utils/log.h"

#include <QtDebug>

#include <exception>
#include <stdexcept>

namespace velmora {

namespace {

bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

UpcomingBackground upcomingBackground(const ItemDetail& detail, const UpcomingRelease& release)
{
    // An empty address counts as missing, so a detail with backdropUrl "" and a poster yields
    // {posterUrl, 0.45, true}.
    if (present(detail.backdropUrl))
        return {detail.backdropUrl, 0.35, false};
    if (present(detail.posterUrl))
        return {detail.posterUrl, 0.45, true};
    if (present(release.imageUrl))
        return {release.imageUrl, 0.45, true};
    return {};
}

std::optional<QString> upcomingSubtitle(const UpcomingRelease& release)
{
    if (release.type == QLatin1String("EPISODE") && present(release.subtitle))
        return release.subtitle;
    return std::nullopt;
}

QStringList upcomingChips(const ItemDetail& detail)
{
    QStringList chips;
    if (detail.year)
        chips.append(QString::number(*detail.year));
    if (const auto runtime = detail.runtimeLabel())
        chips.append(*runtime);
    // mid() takes what there is, so a title with one genre or none needs no check.
    chips.append(detail.genres.mid(0, 2));
    return chips;
}

QString availabilityText(const QDateTime& availableAt)
{
    return QStringLiteral("Disponible sur Velmora le ") + availableAt.toString(QStringLiteral("dd/MM/yyyy")) +
        QStringLiteral(" à ") + availableAt.toString(QStringLiteral("HH:mm"));
}

QString episodeCountText(qsizetype count)
{
    // French keeps the singular below two: 0 gives "0 épisode", 2 gives "2 épisodes".
    return QString::number(count) + QStringLiteral(" épisode") +
        (count >= 2 ? QStringLiteral("s") : QString());
}

bool isUpcomingNarrow(double width)
{
    return width < 700;
}

UpcomingDetailState::UpcomingDetailState(QObject* parent)
    : ScreenState(parent)
{
    // Connected in the constructor, ahead of outside receivers, so the rows are already refilled
    // when those handle changed.
    connect(this, &UpcomingDetailState::changed, this, &UpcomingDetailState::showRows);
}

void UpcomingDetailState::setRelease(const QVariant& release)
{
    release_ = release.value<UpcomingRelease>();
    emit inputsChanged();
}

void UpcomingDetailState::started()
{
    const auto profile = container()->read(selectedProfileProvider);
    const std::optional<QString> profileId = profile ? std::optional(profile->id) : std::nullopt;
    preview_.load(container(), clientProvider,
        [release = release_, profileId](MediaCatalogClient& client) -> QCoro::Task<ItemDetail> {
            // Throwing inside the task ends it before any request is sent.
            if (!present(release.sourceMediaItemId))
                throw std::runtime_error("Fiche source indisponible");
            co_return co_await client.getUpcomingPreview(*release.sourceMediaItemId, release.id, profileId);
        },
        {.failureText = QStringLiteral("Impossible de charger la fiche à venir."),
            .shown = [this](const ItemDetail& detail) {
                // detail_ has to be stored before the signal, since showRows() and the getters
                // read it in response.
                detail_ = detail;
                emit changed();
            }});
}

QString UpcomingDetailState::title() const
{
    return detail_ ? detail_->title : QString();
}

QString UpcomingDetailState::posterUrl() const
{
    return detail_ ? detail_->posterUrl.value_or(QString()) : QString();
}

QString UpcomingDetailState::backgroundUrl() const
{
    return detail_ ? upcomingBackground(*detail_, release_).url.value_or(QString()) : QString();
}

double UpcomingDetailState::backgroundDarken() const
{
    return detail_ ? upcomingBackground(*detail_, release_).darken : 0;
}

bool UpcomingDetailState::backgroundBlurred() const
{
    return detail_ && upcomingBackground(*detail_, release_).blurred;
}

QString UpcomingDetailState::subtitle() const
{
    return upcomingSubtitle(release_).value_or(QString());
}

QStringList UpcomingDetailState::chips() const
{
    return detail_ ? upcomingChips(*detail_) : QStringList();
}

QString UpcomingDetailState::overview() const
{
    // Trimming only serves the test for blank text; the overview itself is returned with its
    // spacing.
    if (!detail_ || !detail_->overview || detail_->overview->trimmed().isEmpty())
        return {};
    return *detail_->overview;
}

QString UpcomingDetailState::availability() const
{
    return availabilityText(release_.availableAt);
}

void UpcomingDetailState::showRows()
{
    // A title that is not a series gets an empty season list even if its detail carries seasons.
    seasons_.setRecords(detail_ && detail_->isSeries() ? detail_->seasons : QList<SeasonInfo>());
    cast_.setRecords(detail_ ? detail_->cast : QList<CastMember>());
}

void UpcomingDetailState::back()
{
    // When there is no page to go back to, the home page is opened instead.
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

} // namespace velmora
