/*
 * Registers the font files bundled under :/fonts and finds which family serves a face at a given
 * weight. A file's name tells its face, weight and style; loadApplicationFonts() fills the shared
 * list that fontFamily() searches, so before it runs the family is empty and appFont() names none.
 */
#include "theme/app_fonts.h"

#include "utils/log.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdlib>
#include <vector>

namespace velmora {

namespace {

struct LoadedFont {
    BundledFont font;
    QString family;
};

std::vector<LoadedFont>& loadedFonts()
{
    static std::vector<LoadedFont> fonts;
    return fonts;
}

} // namespace

std::optional<BundledFont> parseBundledFontName(const QString& fileName)
{
    if (fileName == QLatin1String("material-icons.ttf"))
        return BundledFont{FontFace::Icons, 400, false};
    // Weights go from 100 to 900 in hundreds: "work-sans-400-normal.ttf" gives Body, 400, upright,
    // while "fraunces-450-normal.ttf" does not match and gives none.
    static const QRegularExpression pattern(
        QStringLiteral("^(fraunces|work-sans)-([1-9]00)-(normal|italic)\\.ttf$"));
    const auto match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    BundledFont font;
    font.face = match.captured(1) == QLatin1String("fraunces") ? FontFace::Display : FontFace::Body;
    font.weight = match.captured(2).toInt();
    font.italic = match.captured(3) == QLatin1String("italic");
    return font;
}

int loadApplicationFonts()
{
    // The static's initialiser runs on the first call alone; later calls return the stored count.
    static const int registered = [] {
        int count = 0;
        const QDir dir(QStringLiteral(":/fonts"));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const auto font = parseBundledFontName(name);
            if (!font)
                continue;
            const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
            // Qt gives -1 for a font it cannot load. That becomes an empty list, so one check
            // covers both cases and first() below has an entry to take.
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty()) {
                qCDebug(lcFonts) << "police non chargée:" << name;
                continue;
            }
            loadedFonts().push_back({*font, families.first()});
            ++count;
        }
        // Comes after the loop, since appFont() looks in the list just filled.
        if (!fontFamily(FontFace::Body).isEmpty())
            QGuiApplication::setFont(appFont(FontFace::Body, 14));
        return count;
    }();
    return registered;
}

QString fontFamily(FontFace face, int weight, bool italic)
{
    const LoadedFont* best = nullptr;
    for (const LoadedFont& loaded : loadedFonts()) {
        // Icons ignore the style; for the other faces an italic never replaces an upright, so the
        // result may be empty.
        if (loaded.font.face != face || (face != FontFace::Icons && loaded.font.italic != italic))
            continue;
        // Closest weight; between two equally close, the heavier one.
        if (!best || std::abs(loaded.font.weight - weight) < std::abs(best->font.weight - weight) ||
            (std::abs(loaded.font.weight - weight) == std::abs(best->font.weight - weight) &&
                loaded.font.weight > best->font.weight))
            best = &loaded;
    }
    return best ? best->family : QString();
}

QFont appFont(FontFace face, int pixelSize, int weight, bool italic)
{
    QFont font;
    const QString family = fontFamily(face, weight, italic);
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

} // namespace velmora
