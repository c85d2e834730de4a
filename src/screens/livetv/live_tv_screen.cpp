/*
 * Loads the TV guide, keeps all of it in memory and shows the channels of the selected category.
 * Each load converts the answer to variant maps, stores them, and derives the rows from them; a
 * category change derives the rows again without a new request. Chips and rows come from the same
 * stored guide, and guideChanged announces changes to either. Opening a channel either asks for
 * the live player, hands the address to the browser, or posts a message.
 */
#include "screens/livetv/live_tv_screen.h"

#include "api/media_catalog_client.h"
#include "platform/clock.h"
#include "screens/livetv/live_tv_rules.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "api/http/friendly_error.h"
#include "utils/log.h"

#include <QDesktopServices>
#include <nlohmann/json.hpp>
#include <QJsonDocument>
#include <QQmlEngine>

namespace velmora {

namespace {

// One opener is shared by all instances of the page. Keeping it inside the function creates it on
// first use, so it does not depend on static initialisation order.
LiveTvState::UrlOpener& urlOpener()
{
    static LiveTvState::UrlOpener opener;
    return opener;
}

bool openExternally(const QUrl& url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

void LiveTvState::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

// The load is made here, not in the header, so its code is instantiated once.
LiveTvState::LiveTvState(QObject* parent)
    : ScreenState(parent)
    , channels_([](const LiveTvChannel& c) { return c.id; })
{ }

void LiveTvState::started()
{
    // The tiles follow the guide in place, by id, so the focused one stays.
    channels_.load(
        [this](const LatestRequest::Ticket& ticket) -> QCoro::Task<QList<LiveTvChannel>> {
            // Read at each load, not watched: a later change of client does not reload.
            const auto client = container()->read(clientProvider);
            const QList<nlohmann::ordered_json> answer = co_await client->getTvGuide();
            // The channels are gathered in a local list, so the page's guide is left alone until
            // the answer is known to be the latest. Each one passes through JSON text to become
            // the variant map that the rules read.
            QVariantList channels;
            for (const auto& channel : answer)
                channels.append(
                    QJsonDocument::fromJson(QByteArray::fromStdString(channel.dump())).toVariant());
            // An outrun answer must not touch the page, which may be gone.
            if (!ticket.isLatest())
                co_return {};
            // Stored before rowsOf(), which reads it. The category is read only now, so a chip
            // chosen while the request was pending applies to this answer.
            all_ = channels;
            co_return rowsOf(category_);
        },
        {.describe =
                [](const std::exception_ptr& error) {
                    // The friendly text comes first, then the exception's own message. Something
                    // thrown that is not a std::exception gives a null text.
                    const QString text = friendlyErrorMessage(error);
                    if (!text.isEmpty())
                        return text;
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& failure) {
                        return QString::fromUtf8(failure.what());
                    } catch (...) {
                        return QString();
                    }
                },
            .shown = [this](const QList<LiveTvChannel>&) { emit guideChanged(); }});
}

void LiveTvState::setSelectedView(int view)
{
    // The two views are 0 and 1; another number leaves the current view in place.
    if (view == view_ || view < 0 || view > 1)
        return;
    view_ = view;
    emit viewChanged();
}

QStringList LiveTvState::chips() const
{
    return livetv::chipsFor(all_);
}

QList<LiveTvChannel> LiveTvState::rowsOf(const QString& category) const
{
    QList<LiveTvChannel> rows;
    for (const QVariant& channel : livetv::channelsOf(all_, category)) {
        const QVariantMap map = channel.toMap();
        // The id is the record's key in the list model, so it must stay the same from one load to
        // the next for a tile to be kept.
        QString id = livetv::textOf(map.value(QStringLiteral("id")));
        // A channel without an id is known by its name and address.
        if (id.isEmpty())
            id = livetv::textOf(map.value(QStringLiteral("name"))) + QLatin1Char('\x1f') +
                livetv::textOf(map.value(QStringLiteral("sourceUrl")));
        rows.append({id, map});
    }
    return rows;
}

void LiveTvState::reload()
{
    channels_.reload();
}

void LiveTvState::selectCategory(const QString& name)
{
    // A name outside the fixed category list is ignored, and choosing the current category again
    // does not rebuild the rows.
    if (!livetv::categoryNames().contains(name) || name == category_)
        return;
    category_ = name;
    // The rows are replaced before the signal, so a listener that reads the model then finds the
    // new category's channels.
    channels_.model().setRecords(rowsOf(category_));
    emit guideChanged();
}

void LiveTvState::open(const QVariantMap& channel)
{
    const QString source = livetv::textOf(channel.value(QStringLiteral("sourceUrl")));
    if (source.isEmpty()) {
        postSnackBar(
            this, QStringLiteral("Adresse de lecture indisponible. Vérifiez la mise à jour du serveur."));
        return;
    }
    // An absent or null type counts as OFFICIAL, while an empty text is kept as it is and ends at
    // the unsupported-format message.
    const QVariant typeValue = channel.value(QStringLiteral("sourceType"));
    const QString type =
        typeValue.isNull() || !typeValue.isValid() ? QStringLiteral("OFFICIAL") : livetv::textOf(typeValue);
    if (type == QLatin1String("HLS")) {
        if (livetv::isHttpsAddress(source)) {
            const QString name = livetv::textOf(channel.value(QStringLiteral("name")));
            emit playRequested(name.isEmpty() ? QStringLiteral("TV en direct") : name, source);
        }
        return;
    }
    if (type == QLatin1String("OFFICIAL")) {
        // The opener runs only for an https address, and the message appears only when the opener
        // reports failure.
        if (livetv::isHttpsAddress(source) && !openExternally(QUrl(source)))
            postSnackBar(this, QStringLiteral("Service officiel indisponible sur cet appareil."));
        return;
    }
    postSnackBar(this, QStringLiteral("Ce format TV n’est pas encore pris en charge."));
}

void LiveTvState::back()
{
    // Without a page to return to, the home route is opened instead.
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

int LiveTvState::columns(double width) const
{
    return livetv::gridColumns(width);
}

QString LiveTvState::channelName(const QVariantMap& channel) const
{
    const QString name = livetv::textOf(channel.value(QStringLiteral("name")));
    return name.isEmpty() ? QStringLiteral("Chaîne") : name;
}

QString LiveTvState::programmeLine(const QVariantMap& channel) const
{
    // The time is read at each call, so a line already shown changes only when the page asks
    // again.
    return livetv::programmeLine(channel, platform::Clock::instance().now());
}

bool LiveTvState::isHttps(const QString& address) const
{
    return livetv::isHttpsAddress(address.trimmed());
}

} // namespace velmora
