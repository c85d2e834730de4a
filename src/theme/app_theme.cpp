/*
 * Turns the palette constants into the colours, button looks, text styles and fonts that the
 * interface draws with. Free functions make the choices and return plain values, and the AppTheme
 * methods wrap them for QML: they take ints, replace those out of range with a fallback, and
 * convert the result to a Qt type. Font requests end in appFont, so the constructor loads the
 * application fonts first. The file dialogs' palette and the shortening of text by whole words
 * stand apart from that path.
 */
#include "theme/app_theme.h"

#include "theme/curves.h"

#include <QFontMetricsF>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace velmora {

// The QML enums name only their first value and count on from there, so comparing the last members
// catches an entry added to one list alone. The order in between must be kept the same by hand.
static_assert(int(AppTheme::IconButton) == int(ButtonKind::Icon));
static_assert(int(AppTheme::AppBarTitle) == int(TextRole::AppBarTitle));

// The colour's own alpha is dropped, not multiplied: 0x3DFFFFFF at 0.5 gives 127.5, rounded to
// 128, so 0x80FFFFFF.
QRgb withOpacity(QRgb color, double opacity)
{
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    return qRgba(qRed(color), qGreen(color), qBlue(color), int(std::lround(clamped * 255.0)));
}

// Several roles share one constant, so changing a palette entry moves all of them together. The
// switch has no default, which lets the compiler warn when a new role has no case.
QRgb colorValue(ColorRole role)
{
    using namespace palette;
    switch (role) {
    case ColorRole::Background:
    case ColorRole::Surface:
    case ColorRole::OnPrimary:
        return background;
    case ColorRole::Raised:
        return raised;
    case ColorRole::Container:
    case ColorRole::SurfaceContainerHighest:
        return container;
    case ColorRole::Text:
    case ColorRole::OnSurface:
    case ColorRole::AppBarIcon:
        return text;
    case ColorRole::MutedText:
    case ColorRole::Outline:
        return mutedText;
    case ColorRole::Gold:
    case ColorRole::Primary:
        return gold;
    case ColorRole::SecondaryGold:
    case ColorRole::Secondary:
        return secondaryGold;
    case ColorRole::Danger:
    case ColorRole::Error:
        return danger;
    case ColorRole::FocusRing:
        return focusRing;
    case ColorRole::OnSecondary:
    case ColorRole::OnError:
        return black;
    case ColorRole::LegacyBackground:
        return 0xFF121212;
    case ColorRole::OnLegacyBackground:
        return white;
    case ColorRole::InputBorder:
    case ColorRole::Divider:
        return withOpacity(white, 0.08);
    case ColorRole::ChipBorder:
        return withOpacity(white, 0.10);
    case ColorRole::HoverTint:
        return withOpacity(text, 0.06);
    case ColorRole::FilledButtonOverlay:
        return withOpacity(white, 0.12);
    }
    // Reached only by a value outside the enum.
    return text;
}

// The initialisers are positional: background, foreground, border width, border. Reordering
// ButtonLook's fields would change their meaning here.
ButtonLook buttonLook(ButtonKind kind, bool keyboardFocus)
{
    using namespace palette;
    constexpr QRgb transparent = 0x00000000;
    switch (kind) {
    case ButtonKind::Filled:
        // The focused button swaps its gold ground for white, against which the gold border stands
        // out.
        return keyboardFocus ? ButtonLook{white, black, 3.0, gold}
                             : ButtonLook{gold, background, 0.0, transparent};
    case ButtonKind::Outlined:
        // The idle border has the same value as palette::line but is written out, so a change to
        // that constant does not reach it.
        return keyboardFocus ? ButtonLook{withOpacity(gold, 0.14), gold, 3.0, gold}
                             : ButtonLook{transparent, text, 1.0, 0x3DFFFFFF};
    case ButtonKind::Text:
        return keyboardFocus ? ButtonLook{withOpacity(gold, 0.14), gold, 2.5, gold}
                             : ButtonLook{transparent, text, 0.0, transparent};
    case ButtonKind::Icon:
        return keyboardFocus ? ButtonLook{withOpacity(gold, 0.16), gold, 3.0, gold}
                             : ButtonLook{transparent, text, 0.0, transparent};
    }
    return {};
}

TextStyle textStyle(TextRole role)
{
    // Fixes what the body styles share (face, upright, text colour), leaving size, weight and
    // letter spacing to vary.
    const auto body = [](int size, int weight, double spacing) {
        return TextStyle{FontFace::Body, size, weight, false, spacing, palette::text};
    };
    switch (role) {
    case TextRole::DisplayLarge:
        return body(57, 400, -0.25);
    case TextRole::DisplayMedium:
        return body(45, 400, 0);
    case TextRole::DisplaySmall:
        return body(36, 400, 0);
    case TextRole::HeadlineLarge:
        return body(32, 400, 0);
    case TextRole::HeadlineMedium:
        return body(28, 400, 0);
    case TextRole::HeadlineSmall:
        return body(24, 400, 0);
    case TextRole::TitleLarge:
        return body(22, 400, 0);
    case TextRole::TitleMedium:
        return body(16, 500, 0.15);
    case TextRole::TitleSmall:
        return body(14, 500, 0.1);
    case TextRole::BodyLarge:
        return body(16, 400, 0.5);
    case TextRole::BodyMedium:
        return body(14, 400, 0.25);
    case TextRole::BodySmall:
        return body(12, 400, 0.4);
    case TextRole::LabelLarge:
        return body(14, 500, 0.1);
    case TextRole::LabelMedium:
        return body(12, 500, 0.5);
    case TextRole::LabelSmall:
        return body(11, 500, 0.5);
    case TextRole::AppBarTitle:
        return TextStyle{FontFace::Display, 22, 600, true, 0, palette::text};
    }
    // Same values as BodyMedium, for a role outside the enum.
    return body(14, 400, 0.25);
}

// Fonts are sized in whole pixels here, so a size of 20.5 becomes 21.
TextStyle brandDisplayStyle(double size, QRgb color)
{
    return TextStyle{FontFace::Display, int(std::lround(size)), 500, true, 0, color};
}

// A QFont carries no colour, so style.color is lost here and the caller must apply it separately.
QFont toFont(const TextStyle& style)
{
    QFont font = appFont(style.face, style.pixelSize, style.weight, style.italic);
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

AppTheme::AppTheme(QObject* parent)
    : QObject(parent)
{
    // The font properties are CONSTANT, so QML bindings are not told of later changes; the fonts
    // have to be loaded before the first read.
    loadApplicationFonts();
}

QColor AppTheme::withOpacity(const QColor& color, double opacity) const
{
    // The velmora:: prefix is needed because this member hides the free function of the same name.
    // fromRgba keeps the alpha, which QColor's plain QRgb constructor ignores.
    return QColor::fromRgba(velmora::withOpacity(color.rgba(), opacity));
}

QVariantMap AppTheme::buttonLook(int kind, bool keyboardFocus) const
{
    // Checked before the cast, since QML can pass any int: -1 or 4 gives the Text look. Icon must
    // stay the last ButtonKind for this bound to hold.
    const ButtonKind k = kind >= 0 && kind <= int(ButtonKind::Icon) ? ButtonKind(kind) : ButtonKind::Text;
    const ButtonLook look = velmora::buttonLook(k, keyboardFocus);
    return {
        {QStringLiteral("background"), QColor::fromRgba(look.background)},
        {QStringLiteral("foreground"), QColor::fromRgba(look.foreground)},
        {QStringLiteral("borderWidth"), look.borderWidth},
        {QStringLiteral("border"), QColor::fromRgba(look.border)},
    };
}

QFont AppTheme::textStyle(int style) const
{
    // AppBarTitle is 15, so 16 or a negative number falls back to BodyMedium.
    const TextRole role =
        style >= 0 && style <= int(TextRole::AppBarTitle) ? TextRole(style) : TextRole::BodyMedium;
    return toFont(velmora::textStyle(role));
}

QFont AppTheme::brandDisplayStyle(double size) const
{
    return toFont(velmora::brandDisplayStyle(size));
}

// Goes straight to appFont, so no letter spacing is set: bodyFont(16) lacks the 0.5 that BodyLarge
// has.
QFont AppTheme::bodyFont(int pixelSize, int weight) const
{
    return appFont(FontFace::Body, pixelSize, weight);
}

QFont AppTheme::displayFont(int pixelSize, int weight) const
{
    return appFont(FontFace::Display, pixelSize, weight, true);
}

QFont AppTheme::iconFont(int pixelSize) const
{
    return appFont(FontFace::Icons, pixelSize);
}

QVariantList AppTheme::indeterminateBarSegments(double phase) const
{
    const auto segments = curves::indeterminateBarSegments(phase);
    return {segments[0], segments[1], segments[2], segments[3]};
}

QPalette fileDialogPalette()
{
    QPalette look;
    const QColor background = QColor::fromRgba(palette::background);
    const QColor raised = QColor::fromRgba(palette::raised);
    const QColor text = QColor::fromRgba(palette::text);
    const QColor muted = QColor::fromRgba(palette::mutedText);
    const QColor gold = QColor::fromRgba(palette::gold);
    look.setColor(QPalette::Window, background);
    look.setColor(QPalette::WindowText, text);
    look.setColor(QPalette::Base, raised);
    look.setColor(QPalette::AlternateBase, QColor::fromRgba(palette::container));
    look.setColor(QPalette::Text, text);
    look.setColor(QPalette::Button, raised);
    look.setColor(QPalette::ButtonText, text);
    look.setColor(QPalette::ToolTipBase, raised);
    look.setColor(QPalette::ToolTipText, text);
    look.setColor(QPalette::PlaceholderText, muted);
    look.setColor(QPalette::Highlight, gold);
    look.setColor(QPalette::HighlightedText, background);
    look.setColor(QPalette::Link, gold);
    look.setColor(QPalette::BrightText, text);
    // setColor without a group writes all the groups, so this must come after the calls above or
    // they would overwrite the muted disabled text.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        look.setColor(QPalette::Disabled, role, muted);
    return look;
}

QString AppTheme::wholeWordsFitting(const QString& text, const QFont& font, double width) const
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("…");
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A text that ends in its own ellipsis drops it first.
    if (!words.isEmpty() && words.last().endsWith(ellipsis)) {
        // Without this a single word "Night…" would come back with two ellipses. A last word that
        // was only the ellipsis is now empty and is removed.
        words.last().chop(ellipsis.size());
        if (words.last().isEmpty())
            words.removeLast();
    }
    // The whole text is already known to be too wide, so a word goes before each measurement: "The
    // Long Night" tries "The Long…", then "The…".
    while (words.size() > 1) {
        words.removeLast();
        const QString shortened = words.join(QLatin1Char(' ')) + ellipsis;
        if (metrics.horizontalAdvance(shortened) <= width)
            return shortened;
    }
    // The first word is returned even when it is wider than width, so the caller must cope with
    // overflow. Text with no words left gives an empty string.
    return words.isEmpty() ? QString() : words.first() + ellipsis;
}

} // namespace velmora
