// The live player page on the real libmpv against the made HLS channel, served
// over HTTPS by the scripted server: it plays (and draws under an X display),
// pauses and plays again from its button, ends in the error panel with its
// text when the playlist is gone, and plays again on "Réessayer" once the
// playlist is back. No sound device.
#include "api/server_addresses.h"
#include "memory_key_store.h"
#include "platform/video_engine_mpv.h"
#include "player/video_item.h"
#include "qml_view.h"
#include "scripted_server.h"
#include "screens/livetv/live_hls_player.h"
#include "state/app_state.h"
#include "state/provider_container.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Joined at compile time from the build's media directory. The test reads this folder and serves a
// copy of it, because it deletes the playlist halfway through.
const QString kLive = QStringLiteral(VELMORA_STANDIN_MEDIA_DIR "/media/live/velmora-info");

// A namespace-scope initialiser, so the variable is in the environment before the fixture builds
// its server and its engine. The bool only gives the lambda a reason to run.
const bool kLiveDevelopmentCa = [] {
    qputenv("VELMORA_DEV_CA_FILE", test::testCaFile().toUtf8());
    return true;
}();

// Copies the plain files of one level; subfolders are skipped. QFile::copy never overwrites, so a
// file already present at the destination makes this return false: the test removes the folder
// before it copies a second time. A missing source lists no files and still returns true, which is
// why SetUp looks for the playlist first.
bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            return false;
    }
    return true;
}

class LiveHlsRealEngine : public ::testing::Test {
protected:
    LiveHlsRealEngine()
    {
        const bool drawn = QGuiApplication::platformName() == QLatin1String("xcb");
        // drawn is captured by value because the factory is called after the constructor has
        // returned.
        platform::setVideoEngineFactory([drawn] {
            return std::make_unique<platform::MpvVideoEngine>(
                platform::MpvVideoEngine::Options{drawn, false, developmentCaFileFor});
        });
        ProviderContainer::setInstance(&container);
        // The development authority is trusted for the catalog host only.
        savedUrl_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_CATALOG_URL", server->baseUrl().toUtf8());
    }
    // The order matters: the page goes first, then qWait runs the event loop so that its queued
    // events and deferred deletions finish while the factory and the container are still
    // installed.
    ~LiveHlsRealEngine() override
    {
        // qgetenv gives a null array for a variable that was not set, so it is removed again
        // instead of being left behind as an empty value.
        if (savedUrl_.isNull())
            qunsetenv("VELMORA_CATALOG_URL");
        else
            qputenv("VELMORA_CATALOG_URL", savedUrl_);
        view.reset();
        QTest::qWait(100);
        platform::setVideoEngineFactory({});
        ProviderContainer::setInstance(nullptr);
    }
    void SetUp() override
    {
        if (!QFile::exists(kLive + QStringLiteral("/index.m3u8")))
            GTEST_SKIP() << "media not made (build the standin_assets target)";
        ASSERT_TRUE(copyFolder(kLive, served.filePath(QStringLiteral("info"))));
        ASSERT_TRUE(server->mount("/live", served.path().toStdString()));
    }

    // Fills view and state, which engine(), errorShown() and playsOn() dereference; none of them
    // may be called before it.
    void open()
    {
        const QString url = server->baseUrl() + QStringLiteral("/live/info/index.m3u8");
        view = std::make_unique<test::QmlView>(QStringLiteral("screens/livetv/LiveHlsPlayerScreen.qml"),
            QVariantMap{{"name", QStringLiteral("Velmora Info")}, {"sourceUrl", url}}, QSize{1280, 800});
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
        // Found among the descendants of the page's root, so it dies with the view and is not
        // owned here.
        state = view->root()->findChild<LiveHlsPlayerState*>();
        ASSERT_TRUE(state);
    }
    platform::VideoEngine* engine() const
    {
        return dynamic_cast<platform::VideoEngine*>(state->engineObject());
    }
    // Empty means that no error can be read: the panel is absent, hidden, or without its text
    // item.
    QString errorShown() const
    {
        QQuickItem* panel = view->find(QStringLiteral("livePlayerError"));
        QQuickItem* text = view->find(QStringLiteral("livePlayerErrorText"));
        return panel && panel->isVisible() && text ? text->property("text").toString() : QString();
    }
    // isPlaying() alone would not show that time moves, so the position must also have passed the
    // mark.
    bool playsOn(qint64 beyondMs) const
    {
        return engine() && engine()->isPlaying() && engine()->positionMs() > beyondMs;
    }

    // Built by its member initialiser, hence ready when the constructor's body asks for baseUrl().
    std::unique_ptr<test::ScriptedServer> server = test::ScriptedServer::withTls();
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    QTemporaryDir served;
    std::unique_ptr<test::QmlView> view;
    LiveHlsPlayerState* state = nullptr;

private:
    QByteArray savedUrl_;
};

TEST_F(LiveHlsRealEngine, PlaysPausesFailsWhenThePlaylistIsGoneAndRetries)
{
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return playsOn(1500); }, 20000)) << errorShown().toStdString();
    EXPECT_FALSE(view->find(QStringLiteral("livePlayerLoading"))->isVisible());
    EXPECT_EQ(errorShown(), QString());
    QQuickItem* toggle = view->find(QStringLiteral("livePlayPause"));
    EXPECT_EQ(toggle->property("toolTipText").toString(), "Pause");
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* video = qobject_cast<VideoItem*>(view->find(QStringLiteral("liveVideo")));
        ASSERT_TRUE(video);
        ASSERT_TRUE(QTest::qWaitFor([&] { return video->framesDrawn() > 5; }, 5000));
        view->screenshot(QStringLiteral("live_player_real"));
    }

    // The button pauses, the position holds; it plays again.
    view->click(toggle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->playing(); }, 5000));
    EXPECT_EQ(toggle->property("toolTipText").toString(), "Lecture");
    const qint64 pausedAt = engine()->positionMs();
    QTest::qWait(800);
    // A position that still ran would have moved by about 800 ms during the wait, well over the
    // 250 ms allowed here.
    EXPECT_NEAR(double(engine()->positionMs()), double(pausedAt), 250.0);
    view->click(toggle);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state->playing() && engine()->positionMs() > pausedAt + 500; }, 10000));

    // The playlist goes away: a retry ends in the panel with the engine's reason.
    ASSERT_TRUE(QDir(served.filePath(QStringLiteral("info"))).removeRecursively());
    // Called on the state directly; the button is tried further down, once the error is up.
    state->retry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errorShown().isEmpty(); }, 20000));
    EXPECT_TRUE(errorShown().startsWith(QStringLiteral("Lecture impossible : ")))
        << errorShown().toStdString();
    EXPECT_FALSE(view->find(QStringLiteral("livePlayerLoading"))->isVisible());
    EXPECT_FALSE(state->playing());
    view->screenshot(QStringLiteral("live_player_real_error"));

    // Back again: "Réessayer" plays it.
    ASSERT_TRUE(copyFolder(kLive, served.filePath(QStringLiteral("info"))));
    QQuickItem* retry = view->find(QStringLiteral("livePlayerRetry"));
    ASSERT_TRUE(retry && retry->isVisible());
    view->click(retry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errorShown().isEmpty() && playsOn(1000); }, 20000))
        << errorShown().toStdString();

    // Back: one stop, then the page asks to leave.
    int leaves = 0;
    QObject::connect(state, &LiveHlsPlayerState::leaveRequested, [&] { ++leaves; });
    // The second Escape arrives while the first stop may still be under way. If each key left on
    // its own, leaves would reach 2; the 200 ms after the first signal give a late one time to
    // arrive.
    view->key(Qt::Key_Escape);
    view->key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return leaves > 0; }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(leaves, 1);
}

} // namespace
