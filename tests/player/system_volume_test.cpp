#include "platform/system_volume.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

#if defined(Q_OS_LINUX)
// The sound library is loaded on first use; with no server to reach, the
// volume says so instead of failing later.
TEST(SystemVolumeLinux, NoSoundServerMeansNoControl)
{
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", QByteArray("unix:") + dir.filePath(QStringLiteral("absent.sock")).toUtf8());
    auto volume = velmora::platform::createSystemVolume();
    EXPECT_FALSE(volume->isAvailable());
    EXPECT_THROW(volume->volume(), velmora::platform::SystemVolumeUnavailable);
    EXPECT_THROW(volume->setVolume(0.5), velmora::platform::SystemVolumeUnavailable);
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}
#endif

} // namespace
