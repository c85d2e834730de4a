#include "screens/livetv/live_tv_screen.h"

#include "api/media_catalog_client.h"
#include "platform/clock.h"
#include "screens/livetv/live_tv_rules.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "api/http/friendly_error.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QDesktopServices>
#include <nlohmann/json.hpp>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlEngine>

namespace velmora {

namespace {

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

LiveTvState::LiveTvState(QObject* parent)
    : ScreenState(parent)
{
    // The tiles follow the guide and the category in place, by id.
    connect(this, &LiveTvState::guideChanged, this, &LiveTvState::showRows);
}

void LiveTvState::started()
{
    reload();
}

void LiveTvState::setSelectedView(int view)
{
    if (view == view_ || view < 0 || view > 1)
        return;
    view_ = view;
    emit viewChanged();
}

QStringList LiveTvState::chips() const
{
    return livetv::chipsFor(all_);
}

void LiveTvState::showRows()
{
    QList<LiveTvChannel> rows;
    for (const QVariant& channel : livetv::channelsOf(all_, category_)) {
        const QVariantMap map = channel.toMap();
        QString id = livetv::textOf(map.value(QStringLiteral("id")));
        // A channel without an id is known by its name and address.
        if (id.isEmpty())
            id = livetv::textOf(map.value(QStringLiteral("name"))) + QLatin1Char('\x1f') +
                livetv::textOf(map.value(QStringLiteral("sourceUrl")));
        rows.append({id, map});
    }
    channels_.setRecords(rows);
}

void LiveTvState::reload()
{
    if (!container())
        return;
    // Read once, not watched: a later change of client does not reload.
    const auto client = container()->read(clientProvider);
    loading_ = true;
    const quint64 generation = ++generation_;
    emit guideChanged();
    startDetached(fetchGuide(this, client, generation), lcUi());
}

void LiveTvState::selectCategory(const QString& name)
{
    if (!livetv::categoryNames().contains(name) || name == category_)
        return;
    category_ = name;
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
        if (livetv::isHttpsAddress(source) && !openExternally(QUrl(source)))
            postSnackBar(this, QStringLiteral("Service officiel indisponible sur cet appareil."));
        return;
    }
    postSnackBar(this, QStringLiteral("Ce format TV n’est pas encore pris en charge."));
}

void LiveTvState::back()
{
    if (!navigation().pop())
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
    return livetv::programmeLine(channel, platform::Clock::instance().now());
}

bool LiveTvState::isHttps(const QString& address) const
{
    return livetv::isHttpsAddress(address.trimmed());
}

QCoro::Task<> LiveTvState::fetchGuide(
    QPointer<LiveTvState> page, std::shared_ptr<MediaCatalogClient> client, quint64 generation)
{
    QVariantList channels;
    QString error;
    try {
        const QList<nlohmann::ordered_json> answer = co_await client->getTvGuide();
        for (const auto& channel : answer)
            channels.append(QJsonDocument::fromJson(QByteArray::fromStdString(channel.dump())).toVariant());
    } catch (const std::exception& failure) {
        error = friendlyErrorMessage(failure);
        if (error.isEmpty())
            error = QString::fromUtf8(failure.what());
    }
    // A newer refresh replaced this one.
    if (!page || page->generation_ != generation)
        co_return;
    page->loading_ = false;
    page->hasOutcome_ = true;
    page->error_ = error;
    page->all_ = error.isEmpty() ? channels : QVariantList();
    emit page->guideChanged();
}

} // namespace velmora
