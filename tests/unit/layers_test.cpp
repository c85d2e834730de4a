// Includes run downward only: screens → state → api → models → utils, with the
// platform layer beside them knowing none of the client's folders.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Layer {
    const char* folder;
    QStringList allowed; // folders of src/ it may include, its own included
};

TEST(Layers, IncludesRunDownward)
{
    const Layer layers[] = {
        {"utils", {"utils"}},
        {"models", {"models", "utils"}},
        {"api", {"api", "models", "utils"}},
        {"platform", {"platform", "utils"}},
    };
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""), QRegularExpression::MultilineOption);
    const QDir src(QStringLiteral(VELMORA_SOURCE_DIR "/src"));
    const QStringList folders = src.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    int files = 0;
    for (const Layer& layer : layers) {
        QDirIterator it(src.filePath(QString::fromUtf8(layer.folder)), {"*.h", "*.cpp"}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            auto matches = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString target = matches.next().captured(1);
                const QString top = target.section(QLatin1Char('/'), 0, 0);
                // A bare name is a file of the same folder.
                if (!target.contains(QLatin1Char('/')) || !folders.contains(top))
                    continue;
                EXPECT_TRUE(layer.allowed.contains(top))
                    << src.relativeFilePath(path).toStdString() << " includes " << target.toStdString();
            }
        }
    }
    EXPECT_GT(files, 100);
}

} // namespace
