/*
 * Turns an on/off wish into Inhibit and UnInhibit calls on the session bus. setKeptAwake records
 * the wish and acts only when no answer is outstanding; the reply handler stores the cookie, then
 * checks it against the latest wish. Holding a cookie is what marks the display as inhibited, and
 * UnInhibit needs it as its argument.
 */
#ifndef _WIN32
#include "platform/display_awake.h"
#include "utils/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

#include <optional>

namespace velmora::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// The freedesktop screen saver's inhibition on the session bus. The calls
// never wait: Inhibit's cookie arrives later, and a release asked for before
// then is done once it is there.
class FreedesktopDisplayAwake final : public QObject, public DisplayAwake {
public:
    void setKeptAwake(bool on) override
    {
        wanted_ = on;
        // On, off, on during one call sends nothing more: the reply finds wanted_ true and keeps
        // the cookie.
        if (pending_)
            return; // the answer decides
        if (on && !cookie_)
            inhibit();
        else if (!on && cookie_)
            uninhibit();
    }

private:
    void inhibit()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // pending_ is still false here, so a later request tries the bus again.
        if (!bus.isConnected()) {
            complainOnce(QStringLiteral("pas de bus de session"));
            return;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QStringLiteral("Velmora") << QStringLiteral("Lecture vidéo");
        pending_ = true;
        // This object is both parent and connection context, so destroying it drops the handler
        // before it can touch dead members.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            pending_ = false;
            const QDBusPendingReply<uint> reply = *done;
            // No cookie is stored on an error, so the next request to stay awake sends a new
            // Inhibit.
            if (reply.isError()) {
                complainOnce(reply.error().message());
                return;
            }
            cookie_ = reply.value();
            if (!wanted_)
                uninhibit();
        });
    }

    void uninhibit()
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << *cookie_;
        // Forgotten without waiting for the reply, so a following request asks for a fresh cookie.
        cookie_.reset();
        QDBusConnection::sessionBus().asyncCall(call);
    }

    void complainOnce(const QString& why)
    {
        if (std::exchange(complained_, true))
            return;
        qCDebug(lcPlayer).noquote() << "écran de veille non suspendu :" << why;
    }

    bool wanted_ = false;
    bool pending_ = false;
    bool complained_ = false;
    std::optional<uint> cookie_;
};

} // namespace

std::shared_ptr<DisplayAwake> createDisplayAwake()
{
    return std::make_shared<FreedesktopDisplayAwake>();
}

} // namespace velmora::platform
#endif
