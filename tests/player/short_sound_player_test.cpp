// The short-sound player through the real libmpv: the splash chime starts
// when an audio output exists, and whether it plays or fails nothing reaches
// the terminal; a missing sound fails quietly. A film with sound on a machine
// without any sound output plays and leaves the terminal quiet too.
#include "platform/short_sound_player.h"
#include "platform/video_engine_mpv.h"
#include "scoped_env.h"
#include "screens/home/splash_screen.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

using velmora::platform::ShortSoundPlayer;
using velmora::test::ScopedEnv;

namespace {

// What the process writes to its standard error while it lives: libasound and
// libpipewire write there directly, past Qt's message handler.
class StderrCapture {
public:
    StderrCapture()
    {
        file_.open();
        fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace

TEST(ShortSoundPlayer, TheChimeLeavesNoTraceOnTheTerminal)
{
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(velmora::splash::chimeAsset)));
    const bool kernelDevice =
        !QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*p")}, QDir::System).isEmpty();
    QTemporaryDir runtime; // no sound server's socket in it
    struct Case {
        const char* name;
        QString pulseServer;
        bool starts;
    };
    const Case cases[] = {
        {"a sound server that does not answer", "unix:" + runtime.filePath("absent"), true},
        {"no audio output at all", QString(), false},
    };
    for (const Case& c : cases) {
        if (!c.starts && kernelDevice)
            continue; // this machine has a playback device
        const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path());
        const ScopedEnv pulse("PULSE_SERVER", c.pulseServer);
        StderrCapture terminal;
        {
            ShortSoundPlayer player;
            EXPECT_EQ(player.play(QString::fromLatin1(velmora::splash::chimeAsset)), c.starts) << c.name;
            QTest::qWait(500); // the output is opened meanwhile; then destroyed while it plays
        }
        EXPECT_EQ(terminal.text(), QByteArray()) << c.name;
    }
}

TEST(ShortSoundPlayer, MissingSoundFailsWithoutStartingMpv)
{
    ShortSoundPlayer player;
    EXPECT_FALSE(player.play(QStringLiteral(":/Velmora/assets/audio/absent.mp3")));
}

TEST(VideoEngineSound, WithoutASoundOutputAFilmPlaysAndTheTerminalStaysQuiet)
{
    if (!QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*p")}, QDir::System).isEmpty())
        GTEST_SKIP() << "this machine has a playback device";
    const QString film = QStringLiteral(VELMORA_STANDIN_MEDIA_DIR "/media/films/film-a.mkv");
    if (!QFile::exists(film))
        GTEST_SKIP() << "media not made (build the standin_assets target)";
    QTemporaryDir runtime; // no sound server's socket in it
    const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path());
    const ScopedEnv pulse("PULSE_SERVER", QString());
    const ScopedEnv pipewire("PIPEWIRE_REMOTE", QString());
    StderrCapture terminal;
    {
        velmora::platform::MpvVideoEngine engine(velmora::platform::MpvVideoEngine::Options{false, true, {}});
        bool opened = false;
        velmora::startDetached(
            [](velmora::platform::MpvVideoEngine* e, QString url, bool* done) -> QCoro::Task<> {
                co_await e->open(url);
                co_await e->play();
                *done = true;
            }(&engine, film, &opened),
            velmora::lcPlayer());
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened && engine.positionMs() > 500; }, 15000));
        EXPECT_GT(engine.tracks().audio.size(), 2) << "the film's own audio track besides auto and none";
        engine.dispose();
        QTest::qWait(50);
    }
    const QByteArray shown = terminal.text();
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
}
