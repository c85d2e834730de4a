// The controls overlay on a scripted engine and a fake clock: when the bars
// show, the lock, gestures and keys, the speed and its boost, volume and full
// screen, the menus.
#include "player/player_controls.h"
#include "player_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmora;
using platform::EngineTrack;
using player::Chapter;
using test::FakeVideoEngine;
using test::PlayerFeatures;
using test::PlayerPartsAlone;
using test::Reply;

namespace {

TEST_F(PlayerFeatures, OverlayHidesTapsAndLocks)
{
    auto& s = open(film());
    clock.advance(10); // the state's start armed the first timer
    EXPECT_TRUE(s.controls.controlsVisible());
    // The hide delay is bracketed: still shown after 3.9 s, gone 200 ms later.
    advance(3900);
    EXPECT_TRUE(s.controls.controlsVisible());
    advance(200);
    EXPECT_FALSE(s.controls.controlsVisible());

    s.controls.onVideoTap(); // hidden: shows and arms
    EXPECT_TRUE(s.controls.controlsVisible());
    s.controls.onVideoTap(); // shown: hides at once
    EXPECT_FALSE(s.controls.controlsVisible());
    s.controls.onVideoTap();
    // Bars shown by a tap get the whole delay again, so 4.1 s are needed here too.
    advance(4100);
    EXPECT_FALSE(s.controls.controlsVisible());

    // Locking shows the hidden bars and suspends their timer: 10 s, more than twice the delay,
    // leave them up, and a tap no longer hides them. A long press starts no boost either.
    s.controls.toggleControlsLock();
    EXPECT_TRUE(s.controls.controlsVisible());
    advance(10'000);
    EXPECT_TRUE(s.controls.controlsVisible());
    s.controls.onVideoTap();
    EXPECT_TRUE(s.controls.controlsVisible());
    s.controls.onLongPressStart();
    EXPECT_FALSE(s.controls.speedBoostActive());
    // From 20 s, Left goes back 15 s to 5 s. The double tap at x = 640 of a width of 1280 then
    // goes forward 15 s from there, to 20 s again, which gives the two seeks expected below.
    engine->setPosition(20'000);
    EXPECT_TRUE(s.controls.handleKey(Qt::Key_Left)); // keys act while locked
    s.controls.onDoubleTapDown(640);
    s.controls.onDoubleTap(1280); // exactly half: forward
    pump();
    EXPECT_EQ(engine->calls.filter("seek:").mid(0), (QStringList{"seek:5000", "seek:20000"}));
    // Unlocking arms the timer again, so the bars hide after the usual delay without a tap.
    s.controls.toggleControlsLock();
    advance(4100);
    EXPECT_FALSE(s.controls.controlsVisible());
}

TEST_F(PlayerFeatures, KeysActOnKeyDownAndOthersPassOn)
{
    auto& s = open(film());
    // Left from 10 s would land at -5 s and is held at 0; the forward key then adds 15 s to that.
    // Up returns false, which leaves it to whoever handles keys next.
    engine->setPosition(10'000);
    EXPECT_TRUE(s.controls.handleKey(Qt::Key_Left));
    EXPECT_TRUE(s.controls.handleKey(Qt::Key_AudioForward));
    EXPECT_FALSE(s.controls.handleKey(Qt::Key_Up));
    // Plays and pauses are summed because the toggle may send either one, depending on the state
    // at that moment; one key press must add exactly one call.
    const int plays = engine->count("play") + engine->count("pause");
    EXPECT_TRUE(s.controls.handleKey(Qt::Key_Return));
    pump();
    EXPECT_EQ(engine->count("play") + engine->count("pause"), plays + 1);
    EXPECT_EQ(engine->calls.filter("seek:"), (QStringList{"seek:0", "seek:15000"}));
}

TEST_F(PlayerFeatures, BoostRampsAndRestoresTheChosenRate)
{
    auto& s = open(film());
    s.controls.chooseSpeed(5); // 1.5x
    ASSERT_DOUBLE_EQ(s.controls.playbackRate(), 1.5);
    // Drops the 1.5 just sent, so that the list below holds nothing but what the boost asks for.
    engine->rates.clear();
    s.controls.onLongPressStart();
    EXPECT_EQ(s.controls.speedBoostRate(), 2);
    QList<double> seen;
    // Each 900 ms moves the boost one step up from its starting 2. The sixth step reaches 10 and
    // the last two change nothing, so the engine gets seven rates for eight ticks and no repeated
    // 10.
    for (int i = 0; i < 8; ++i) {
        clock.advance(900);
        seen << s.controls.speedBoostRate();
    }
    EXPECT_EQ(seen, (QList<double>{3, 4, 5, 6, 8, 10, 10, 10}));
    EXPECT_EQ(engine->rates, (QList<double>{2, 3, 4, 5, 6, 8, 10}));
    // The chosen speed is kept apart from the boost: its text stays at 1.5 meanwhile, and the
    // release goes back to it.
    EXPECT_EQ(s.controls.playbackRateText(), "1.5");
    s.controls.onLongPressEnd();
    EXPECT_FALSE(s.controls.speedBoostActive());
    EXPECT_EQ(engine->rates.last(), 1.5);
}

TEST_F(PlayerFeatures, VolumeAndFullScreen)
{
    auto& s = open(film());
    // The controls count from 0 to 100 and the system volume from 0 to 1, so 37 is sent as 0.37.
    s.controls.setVolume(37);
    EXPECT_EQ(volume->set, QList<double>{0.37});
    EXPECT_EQ(s.controls.volumeLevel(), "low");
    s.controls.setVolume(0);
    EXPECT_EQ(s.controls.volumeLevel(), "muted");
    // The session enters full screen by itself some time after its start; toggling before that
    // would test the wrong direction.
    ASSERT_TRUE(waitFor([&] { return s.session.isFullScreen(); }));
    s.controls.toggleFullScreen();
    EXPECT_FALSE(s.session.isFullScreen());
    windows.fail = true;
    s.controls.toggleFullScreen();
    EXPECT_FALSE(s.session.isFullScreen()); // unchanged when the window manager refuses
}

TEST_F(PlayerFeatures, MenusCheckTheCurrentChoiceAndWriteThePreference)
{
    // 2 h 3 min in milliseconds, read back below as 2:03:00.
    auto& s = open(film(), 2 * 3'600'000 + 3 * 60'000);
    engine->setTracks(test::engineTracks({{"1", QStringLiteral("Français"), QStringLiteral("fre")},
                                             {"2", std::nullopt, QStringLiteral("eng")}},
        {{"3", std::nullopt, QStringLiteral("fre")}}));
    const auto checked = [](const QVariantList& rows) {
        QStringList labels;
        for (const auto& row : rows) {
            if (row.toMap().value("checked").toBool())
                labels << row.toMap().value("label").toString();
        }
        return labels;
    };
    EXPECT_EQ(checked(s.controls.speedRows()), QStringList{"1.0x"});
    s.controls.chooseSpeed(4);
    EXPECT_EQ(checked(s.controls.speedRows()), QStringList{"1.25x"});

    const auto audio = s.controls.audioRows();
    // Two real tracks make four rows, as the engine's automatic and "no" entries come first. Row 2
    // is therefore the first real track, engine id 1.
    ASSERT_EQ(audio.size(), 4);
    EXPECT_EQ(audio[2].toMap().value("label"), "Français");
    s.controls.chooseAudio(2);
    // What is remembered is the track's language, not its title or its id, which mean nothing in
    // another film.
    EXPECT_EQ(container.read(preferredAudioLanguageProvider), "fre");
    EXPECT_EQ(engine->calls.last(), "aid:1");

    engine->setSubtitleTrack("no");
    const auto subtitles = s.controls.subtitleRows();
    ASSERT_EQ(subtitles.size(), 4);
    // One real subtitle track also makes four rows: the menu's own off row stands before the
    // engine's entries. With subtitles off, that row and the engine's "no" entry are both checked,
    // under the same label.
    EXPECT_EQ(checked(subtitles), (QStringList{"Désactivés", "Désactivés"}));
    s.controls.chooseSubtitle(1); // "auto"
    EXPECT_EQ(container.read(preferredSubtitleProvider), "auto");
    s.controls.chooseSubtitle(0);
    EXPECT_EQ(container.read(preferredSubtitleProvider), "off");

    engine->setPosition(5'000);
    QStringList info;
    for (const auto& row : s.controls.playbackInfoRows())
        info << row.toMap().value("label").toString() + "=" + row.toMap().value("value").toString();
    EXPECT_TRUE(info.contains("Position=0:05 / 2:03:00")) << info.join('\n').toStdString();
    EXPECT_TRUE(info.contains("Sous-titres=Désactivés"));
    EXPECT_TRUE(info.contains("Vitesse=1.25x"));
    EXPECT_EQ(s.session.streamAddress(), "/api/stream/film-a?x=1");
    auto withToken = film();
    // The token and the profile are left out of the address shown to the user, while the other
    // parameter stays.
    withToken.streamUrl = QStringLiteral("/api/stream/film-a?token=s3cret&x=1&profileId=p1");
    s.session.setArgs(withToken);
    EXPECT_EQ(s.session.streamAddress(), "/api/stream/film-a?x=1");
}

TEST_F(PlayerPartsAlone, ControlsGivenAStartedSessionArmAndOutliveIt)
{
    auto session = openSession(film());
    PlayerControls controls;
    EXPECT_DOUBLE_EQ(controls.volume(), 100.0);
    controls.setSession(session.get());
    EXPECT_DOUBLE_EQ(controls.volume(), 50.0); // the system's
    EXPECT_TRUE(controls.controlsVisible());
    // The session was already started when it was handed over, so setSession itself has to arm the
    // timer; otherwise the bars would stay up for good.
    advance(PlayerControls::kControlsHideMs + 100);
    EXPECT_FALSE(controls.controlsVisible());
    // The started session is in full screen by now, so the first toggle leaves it and the second
    // returns.
    controls.toggleFullScreen();
    EXPECT_FALSE(session->isFullScreen());
    controls.toggleFullScreen();
    EXPECT_TRUE(session->isFullScreen());

    session.reset(); // the session goes first
    EXPECT_EQ(controls.session(), nullptr);
    // From here each call must find the null session and do without it. Return is still reported
    // as handled, and the playback information keeps its six rows, although there are no audio
    // rows to list.
    controls.onVideoTap();
    EXPECT_TRUE(controls.controlsVisible());
    controls.skipForward();
    controls.onLongPressStart();
    EXPECT_FALSE(controls.speedBoostActive());
    EXPECT_TRUE(controls.handleKey(Qt::Key_Return));
    controls.toggleFullScreen();
    controls.setSubtitleLift(40);
    advance(PlayerControls::kControlsHideMs + 100); // no timer of the gone session fires
    EXPECT_TRUE(controls.controlsVisible());
    EXPECT_TRUE(controls.audioRows().isEmpty());
    EXPECT_EQ(controls.playbackInfoRows().size(), 6);
}

} // namespace
