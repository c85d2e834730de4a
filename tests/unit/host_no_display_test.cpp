// The real program where no window can open: a clear line and exit code 1,
// never an abort.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct DisplayCase {
    const char* name;
    const char* display; // nullptr: unset
    const char* platform;
};

} // namespace

TEST(HostWithoutDisplay, ExitsWithOneAndSaysWhy)
{
    const DisplayCase cases[] = {
        {"no DISPLAY", nullptr, "xcb"},
        {"DISPLAY with no server", ":4711", "xcb"},
        {"every platform of a list unusable", nullptr, "wayland;xcb"},
    };
    QTemporaryDir home;
    for (const DisplayCase& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The session running the tests may have a display of its own; with these variables
        // inherited, the program could open its window and run on until the wait times out.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_SESSION_TYPE"));
        // HOME and the runtime directory both point at a temporary directory, so the program finds
        // neither the user's files nor a Wayland socket, which the wayland entry of the third case
        // would otherwise try.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELMORA_BIN_DIR "/Velmora"), {});
        ASSERT_TRUE(program.waitForFinished(60000)) << c.name;
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        // An abort is reported as CrashExit, and an exit code means something only after a normal
        // exit, so both are checked.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name << ": " << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 1) << c.name;
        EXPECT_TRUE(errors.contains(
            QStringLiteral("Velmora: aucun affichage utilisable, la fenêtre ne peut pas s'ouvrir.")))
            << c.name << ": " << errors.toStdString();
    }
}
