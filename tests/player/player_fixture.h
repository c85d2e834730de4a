/*
 * Gives every test the same wiring: the fakes become the process-wide instances, a signed-in
 * profile is put in the container, and the catalog address points at the scripted server.
 * PlayerFeatures does this in its constructor and undoes it in its destructor; open() then starts
 * a session and keeps a pointer to the engine made for it. From there a test moves time with
 * advance(), lets events run with pump() or waitFor(), and reads the outcome from the fakes and
 * from count(). PlayerPartsAlone uses the same wiring for a bare PlayerState, leaving the test to
 * choose the siblings.
 */
#pragma once
// The player's parts on a scripted engine and a fake clock, against the
// scripted catalog server, with a window manager, a system volume and a
// navigation that record what they are asked.
#include "player_parts.h"

#include "fake_clock.h"
#include "fake_video_engine.h"
#include "memory_key_store.h"
#include "platform/system_volume.h"
#include "platform/window_manager.h"
#include "run_task.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/provider_container.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora::test {

class FakeWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool on) override
    {
        // Throws before anything is recorded, so a refused change leaves both calls and full as
        // they were.
        if (fail)
            throw std::runtime_error("refusé");
        calls << (on ? QStringLiteral("full") : QStringLiteral("window"));
        full = on;
    }
    bool isFullScreen() const override { return full; }
    void setPreventClose(bool) override { }
    bool isPreventClose() const override { return false; }
    void destroyWindow() override { }
    QStringList calls;
    bool full = false;
    bool fail = false;
};

class FakeVolume final : public platform::SystemVolume {
public:
    bool isAvailable() override { return true; }
    double volume() override { return 0.5; }
    void setVolume(double v) override { set << v; }
    void setSystemDisplaySuppressed(bool) override { }
    QList<double> set;
};

// episode(2) has the id "ep2", the stream "/api/stream/ep2" and the name "Nom 2", so an expected
// value can be worked out from the number.
inline EpisodeInfo episode(int n)
{
    EpisodeInfo e;
    e.id = QStringLiteral("ep%1").arg(n);
    e.seasonNumber = 1;
    e.episodeNumber = n;
    e.streamUrl = QStringLiteral("/api/stream/ep%1").arg(n);
    e.name = QStringLiteral("Nom %1").arg(n);
    return e;
}

class PlayerFeatures : public ::testing::Test {
public:
    PlayerFeatures()
    {
        // A null array means the variable was unset, which differs from set but empty; the
        // destructor relies on this to put back the right one.
        previousUrl_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_CATALOG_URL", server.baseUrl().toUtf8());
        overrideKeyStore(container, store);
        ProviderContainer::setInstance(&container);
        platform::WindowManager::setInstance(&windows);
        platform::SystemVolume::setInstance(volume);
        container.set(navigationProvider, std::static_pointer_cast<Navigation>(navigation));
        server.on("POST", "/api/profiles/p1/progress", Reply::empty(204));
        server.on("DELETE", "/api/profiles/p1/progress", Reply::empty(204));
        // The token has to be stored before the provider is run on the next line, or the sign-in
        // would be read from an empty store.
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        Profile profile;
        profile.id = QStringLiteral("p1");
        container.set(selectedProfileProvider, profile);
    }
    ~PlayerFeatures() override
    {
        // The parts go while the instances are still installed, and the pump lets the events they
        // leave behind run before those become null.
        state.reset();
        pump();
        ProviderContainer::setInstance(nullptr);
        platform::WindowManager::setInstance(nullptr);
        platform::SystemVolume::setInstance(nullptr);
        if (previousUrl_.isNull())
            qunsetenv("VELMORA_CATALOG_URL");
        else
            qputenv("VELMORA_CATALOG_URL", previousUrl_);
    }

    static PlayerRouteArgs film()
    {
        PlayerRouteArgs args;
        args.title = QStringLiteral("Film A");
        args.streamUrl = QStringLiteral("/api/stream/film-a?x=1");
        args.mediaItemId = QStringLiteral("film-a");
        return args;
    }
    // index picks one of three episodes and must be 0 to 2: series(1) plays "ep2" under the title
    // "Série — S01E02".
    static PlayerRouteArgs series(int index)
    {
        PlayerRouteArgs args;
        args.episodeList = QList<EpisodeInfo>{episode(1), episode(2), episode(3)};
        args.episodeIndex = index;
        args.episodeId = (*args.episodeList)[index].id;
        args.streamUrl = (*args.episodeList)[index].streamUrl;
        args.title = QStringLiteral("Série — S01E0%1").arg(index + 1);
        args.seriesTitle = QStringLiteral("Série");
        args.seriesId = QStringLiteral("series-1");
        args.cast = QList<CastMember>{};
        return args;
    }

    // Several rounds, because handling one event may post another.
    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Time passes in steps of 50 ms at most, with events run after each, so a timer started by a
    // handler on the way can still fire: advance(120) steps 50, 50, then 20.
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 50) {
            clock.advance(std::min<qint64>(50, ms - done));
            pump();
        }
    }
    test::PlayerParts& open(PlayerRouteArgs args, qint64 durationMs = 60'000)
    {
        state = std::make_unique<test::PlayerParts>();
        state->session.setArgs(std::move(args));
        state->session.start(container);
        engine = FakeVideoEngine::made().last();
        engine->setDuration(durationMs);
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitFor([this] { return engine->count(QStringLiteral("open")) == 1; }));
        pump();
        return *state;
    }
    int count(const std::string& method, const std::string& path) const
    {
        int n = 0;
        // Each comparison adds 0 or 1; method and path must both match in full.
        for (const auto& r : server.requests())
            n += r.method == method && r.path == path;
        return n;
    }
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] {
            pump();
            return done();
        });
    }

    test::ScriptedServer server;
    ProviderContainer container;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    test::FakeClock clock;
    FakeVideoEngine::Install fakes;
    FakeWindowManager windows;
    std::shared_ptr<FakeVolume> volume = std::make_shared<FakeVolume>();
    std::shared_ptr<test::RecordingNavigation> navigation = std::make_shared<test::RecordingNavigation>();
    // Declared after the fakes it runs on, so it would also be destroyed before them.
    std::unique_ptr<test::PlayerParts> state;
    FakeVideoEngine* engine = nullptr;

private:
    QByteArray previousUrl_;
};

// The screen's parts are siblings: QML gives the session to the others in any
// order and destroys them in any order.
class PlayerPartsAlone : public PlayerFeatures {
public:
    // A session alone, opened.
    std::unique_ptr<PlayerState> openSession(PlayerRouteArgs args, EpisodeNavigation* episodes = nullptr)
    {
        auto session = std::make_unique<PlayerState>();
        session->setArgs(std::move(args));
        // The sibling learns of the session before start(), so it is already attached when the
        // opening begins. It holds a plain pointer, which stays good while the caller keeps the
        // returned session.
        if (episodes)
            episodes->setSession(session.get());
        session->start(container);
        engine = FakeVideoEngine::made().last();
        engine->setDuration(60'000);
        EXPECT_TRUE(waitFor([this] { return engine->count(QStringLiteral("open")) == 1; }));
        return session;
    }
};

} // namespace velmora::test
