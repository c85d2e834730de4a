#pragma once
#include <QString>
#include <optional>

class QFont;

namespace velmora {

// The bundled type faces: Fraunces (display), Work Sans (body) and the
// Material Icons font.
enum class FontFace { Display, Body, Icons };

struct BundledFont {
    FontFace face = FontFace::Body;
    int weight = 400;
    bool italic = false;
    friend bool operator==(const BundledFont&, const BundledFont&) = default;
};

// What a bundled file holds, read from its name ("fraunces-500-italic.ttf",
// "work-sans-400-normal.ttf", "material-icons.ttf"); none for another name.
std::optional<BundledFont> parseBundledFontName(const QString& fileName);

// Registers the faces bundled under :/fonts once per process (later calls do
// nothing) and makes Work Sans the application's default face. A face that
// cannot be loaded leaves the platform face in its place. Returns the number
// of files registered.
int loadApplicationFonts();

// The family name Qt registered for the face's closest loaded weight (the
// names differ by file and platform), or an empty text when the face is absent.
QString fontFamily(FontFace face, int weight = 400, bool italic = false);

// A font of the face at a pixel size and weight.
QFont appFont(FontFace face, int pixelSize, int weight = 400, bool italic = false);

} // namespace velmora
