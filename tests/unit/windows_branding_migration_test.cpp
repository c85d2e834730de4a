/*
 * Runs the copy of a former settings folder into the current one under a temporary APPDATA, and
 * checks what arrives, what is left alone and when the marker appears. A test lays out files, runs
 * the migration with the fixture's options, then compares the sorted relative paths of the result
 * with an expected list. The options carry callbacks, so a test can replace the environment, the
 * copy or the link check. The marker ends the work for good, so a run that fails must leave it out
 * for the next run to resume.
 */
#include "services/windows_branding_migration.h"

#include "log_capture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using velmora::BrandingMigrationOptions;

namespace {

// Each test has its own temporary home, deleted with the fixture. Neither settings folder exists
// until something is written into it.
class BrandingMigration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        former = home.filePath(QStringLiteral("Korvale/Korvale"));
        current = home.filePath(QStringLiteral("Velmora/Velmora"));
    }

    // A default argument cannot name the member home, so the text "<home>" stands for it. A null
    // string stays free to mean that APPDATA is not set.
    BrandingMigrationOptions options(QString appData = QStringLiteral("<home>")) const
    {
        if (appData == QLatin1String("<home>"))
            appData = home.path();
        BrandingMigrationOptions o;
        // appData is captured by value because the callback outlives this call inside the returned
        // options.
        o.environment = [appData](const QString& name) {
            return name == QLatin1String("APPDATA") ? appData : QString();
        };
        o.processId = 4242;
        return o;
    }

    // Opening a file does not create its folders, so they are made first. A failed ASSERT leaves
    // only this helper, not the calling test.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // An unreadable file gives "<absent>", so it cannot be mistaken for an empty one.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
    }

    // Every file below a folder, links included, as relative paths.
    static QStringList tree(const QString& folder)
    {
        QStringList names;
        // Without Hidden, names starting with a dot, the marker among them, would not be listed on
        // Unix. Links are named but not entered, as FollowSymlinks is not set. The iterator
        // promises no order, hence the sort.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(folder).relativeFilePath(it.next());
        names.sort();
        return names;
    }

    QString marker() const { return current + QStringLiteral("/.branding-migration-v1"); }

    QTemporaryDir home;
    QString former;
    QString current;
};

TEST_F(BrandingMigration, DoesNothingWithoutAppDataOrFormerFolderOrWithMarker)
{
    write(former + "/a.txt", "A");
    velmora::migrateWindowsBrandingStorage(options(QString()));
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Velmora"))) << "APPDATA empty";

    QTemporaryDir otherHome;
    velmora::migrateWindowsBrandingStorage(options(otherHome.path()));
    EXPECT_TRUE(tree(otherHome.path()).isEmpty()) << "no former folder: no marker either";

    // The former a.txt written above is still there to be copied, so a folder holding just the
    // marker shows that the run stopped at it.
    write(marker(), "1\n");
    velmora::migrateWindowsBrandingStorage(options());
    EXPECT_EQ(tree(current), QStringList{".branding-migration-v1"}) << "marker present";
}

TEST_F(BrandingMigration, CopiesMissingFilesKeepsExistingOnesAndWritesTheMarkerLast)
{
    write(former + "/a.txt", "former a");
    write(former + "/b.txt", "former b");
    // The length is given because the first byte is zero: read as a C string, this would be an
    // empty array.
    write(former + "/sub/deep/b.bin", QByteArray("\x00\x01\x02", 3));
    write(former + "/.hidden", "h");
    QDir().mkpath(former + "/empty");
    // Both sides have an a.txt with different text, so its content afterwards tells which one won.
    write(current + "/a.txt", "current a");

    velmora::migrateWindowsBrandingStorage(options());

    EXPECT_EQ(read(current + "/a.txt"), "current a");
    EXPECT_EQ(read(current + "/b.txt"), "former b");
    EXPECT_EQ(read(current + "/sub/deep/b.bin"), QByteArray("\x00\x01\x02", 3));
    // Exactly two bytes: a carriage return added to the line end would fail here.
    EXPECT_EQ(read(marker()), QByteArray("\x31\x0A", 2));
    EXPECT_EQ(tree(current),
        (QStringList{
            ".branding-migration-v1", ".hidden", "a.txt", "b.txt", "sub", "sub/deep", "sub/deep/b.bin"}))
        << "no temporary copy left, empty folders not reproduced";
    // The files are copied, not moved: the former folder keeps its content, its empty folder
    // included.
    EXPECT_EQ(read(former + "/a.txt"), "former a");
    EXPECT_EQ(tree(former),
        (QStringList{".hidden", "a.txt", "b.txt", "empty", "sub", "sub/deep", "sub/deep/b.bin"}));
}

TEST_F(BrandingMigration, SkipsLinksToFilesAndFolders)
{
    // The link targets lie outside the former folder, so neither the links nor the text behind
    // them may turn up in the current one.
    QTemporaryDir outside;
    write(outside.filePath("secret.txt"), "outside");
    write(former + "/plain.txt", "plain");
    fs::create_symlink(outside.filePath("secret.txt").toStdString(), (former + "/file-link").toStdString());
    fs::create_directory_symlink(outside.path().toStdString(), (former + "/folder-link").toStdString());

    velmora::migrateWindowsBrandingStorage(options());

    EXPECT_EQ(tree(current), (QStringList{".branding-migration-v1", "plain.txt"}));
}

// What a Windows compiler's standard library does with a link (it reports the
// target: a file, or a folder to walk), with the system's "is a link" answer
// standing in for a reparse point, which nothing here can make.
TEST_F(BrandingMigration, NeverCopiesOrEntersWhatTheSystemCallsALink)
{
    write(former + "/plain.txt", "plain");
    write(former + "/file-link", "the target's text");
    write(former + "/folder-link/secret.txt", "inside the target");
    write(former + "/folder-link/deeper/more.txt", "deeper");
    write(former + "/sub/kept.txt", "kept");
    write(former + "/sub/nested-link", "nested");
    BrandingMigrationOptions o = options();
    QStringList asked;
    // Plain files and folders play the links here, picked by the end of their name. The list of
    // names asked about shows how far the walk went: entering "folder-link" would add "secret.txt"
    // and "deeper" to it.
    o.isLink = [&](const fs::path& path) {
        const QString name = QString::fromStdU16String(path.filename().u16string());
        asked << name;
        return name.endsWith(QLatin1String("-link"));
    };

    velmora::migrateWindowsBrandingStorage(o);

    EXPECT_EQ(tree(current), (QStringList{".branding-migration-v1", "plain.txt", "sub", "sub/kept.txt"}));
    EXPECT_FALSE(asked.contains(QStringLiteral("secret.txt"))) << "a linked folder is not walked";
    EXPECT_FALSE(asked.contains(QStringLiteral("deeper")));
}

TEST(BrandingMigrationLinks, TheSystemsAnswerKnowsLinksFromFilesAndFolders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("file.txt");
    QFile(file).open(QIODevice::WriteOnly);
    QDir().mkpath(dir.filePath("folder"));
    fs::create_symlink(file.toStdString(), dir.filePath("file-link").toStdString());
    fs::create_directory_symlink(
        dir.filePath("folder").toStdString(), dir.filePath("folder-link").toStdString());
    // "gone" is never created. The answer has to come from the link itself, since following it
    // finds nothing.
    fs::create_symlink(dir.filePath("gone").toStdString(), dir.filePath("dangling-link").toStdString());
    for (const char* name : {"file-link", "folder-link", "dangling-link"})
        EXPECT_TRUE(velmora::isLink(dir.filePath(name).toStdString())) << name;
    for (const char* name : {"file.txt", "folder"})
        EXPECT_FALSE(velmora::isLink(dir.filePath(name).toStdString())) << name;
}

TEST_F(BrandingMigration, AFailureOnTheThirdFileStopsWithoutMarkerAndResumesNextTime)
{
    // Each file holds its own name as text, so the last check can tell a full copy of 3.txt from
    // the "part" left by the failed one.
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"})
        write(former + "/" + name, name);
    int copies = 0;
    BrandingMigrationOptions failing = options();
    // The first two calls really copy; the third leaves four bytes behind and throws, as a full
    // disk would midway. A count picks the failing file, whatever the order of the walk, so the
    // check below expects two files without naming them.
    failing.copyFile = [&copies](const fs::path& from, const fs::path& to) {
        if (++copies == 3) {
            QFile partial(QString::fromStdString(to.string()));
            partial.open(QIODevice::WriteOnly);
            partial.write("part");
            partial.close();
            throw fs::filesystem_error(
                "disk full", from, to, std::make_error_code(std::errc::no_space_on_device));
        }
        fs::copy_file(from, to);
    };

    QStringList loggedLines;
    {
        // This entry point turns the exception into one log line and returns normally. The lines
        // are copied out before the capture ends with its block.
        velmora::test::LogCapture log;
        velmora::runWindowsBrandingMigration(failing);
        loggedLines = log.lines;
    }
    EXPECT_EQ(loggedLines, QStringList{"Velmora: migration des réglages Windows indisponible."});
    // The run stops at the failure: the fourth file is not tried.
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(tree(current).size(), 2)
        << "two copied files, no temporary copy: " << tree(current).join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker()));

    // The second run uses the ordinary copy. It finds two files in place, adds the two that are
    // missing and only then has a marker to show.
    velmora::runWindowsBrandingMigration(options());
    EXPECT_EQ(tree(current), (QStringList{".branding-migration-v1", "1.txt", "2.txt", "3.txt", "4.txt"}));
    EXPECT_EQ(read(current + "/3.txt"), "3.txt");
}

} // namespace
