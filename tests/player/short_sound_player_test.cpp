// The short-sound player through the real libmpv: a sound from the resources
// starts (with or without an audio device), a missing one fails quietly.
#include "platform/short_sound_player.h"
#include "screens/home/splash_screen.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using velmora::platform::ShortSoundPlayer;

TEST(ShortSoundPlayer, PlaysTheSplashChimeFromTheResources)
{
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(velmora::splash::chimeAsset)));
    ShortSoundPlayer player;
    EXPECT_TRUE(player.play(QString::fromLatin1(velmora::splash::chimeAsset)));
    QTest::qWait(300); // destroyed while it plays: stops without a trace
}

TEST(ShortSoundPlayer, MissingSoundFailsWithoutStartingMpv)
{
    ShortSoundPlayer player;
    EXPECT_FALSE(player.play(QStringLiteral(":/Velmora/assets/audio/absent.mp3")));
}
