#pragma once
#include "theme/app_fonts.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The palette (32-bit ARGB).
namespace palette {
inline constexpr QRgb background = 0xFF0B0F1A; // pages, app bars, text on gold
inline constexpr QRgb raised = 0xFF131829; // fields, cards, snack bars, chips
inline constexpr QRgb container = 0xFF1B2237; // highest surface container
inline constexpr QRgb text = 0xFFF5F3EC;
inline constexpr QRgb mutedText = 0xFF8A93A6; // outline, hints
inline constexpr QRgb gold = 0xFFE8B54A; // primary and every focus mark
inline constexpr QRgb secondaryGold = 0xFFB98F3B;
inline constexpr QRgb danger = 0xFFE5484D;
inline constexpr QRgb focusRing = 0xFFFFC247; // the focusable tiles' ring
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
// The screens' own roles.
inline constexpr QRgb onPicture = 0xE6FFFFFF; // text and icons over a picture
inline constexpr QRgb softText = 0xB3FFFFFF; // secondary text on the dark pages and the player
inline constexpr QRgb dimText = 0x99FFFFFF; // tertiary text, an idle rail icon
inline constexpr QRgb faintText = 0x8AFFFFFF; // labels of the player's menus, hints
inline constexpr QRgb placeholderText = 0x61FFFFFF; // a field's placeholder, an empty picture's icon
inline constexpr QRgb addressText = 0x62FFFFFF; // the player's stream address
inline constexpr QRgb brokenImageIcon = 0x4DFFFFFF; // the icon of a picture that failed
inline constexpr QRgb line = 0x3DFFFFFF; // thin lines and borders on dark
inline constexpr QRgb pillFill = 0x33FFFFFF; // a pill over the item page's picture
inline constexpr QRgb faintFill = 0x1FFFFFFF; // hover fills, tracks, grid lines
inline constexpr QRgb fieldFill = 0x1AFFFFFF; // the search field
inline constexpr QRgb pictureShade = 0xDE000000; // the shade under text on a picture
inline constexpr QRgb overlayPanel = 0xDD000000; // a panel over the video
inline constexpr QRgb darkShade = 0xB3000000; // a darker shade over a picture, a hovered poster button
inline constexpr QRgb controlsShade = 0xCC000000; // the bottom of the player's controls shade
inline constexpr QRgb tileShadeTop = 0x18000000; // the top of a library tile's shade
inline constexpr QRgb tileShadeBottom = 0xD9000000; // the bottom of a library tile's shade
inline constexpr QRgb cardShadow = 0xA6000000; // the upcoming card's shadow
inline constexpr QRgb busyShade = 0x8C000000; // a busy card's veil
inline constexpr QRgb searchBackdrop = 0xF0000000; // behind the search layer
inline constexpr QRgb libraryTile = 0xFF101010; // a library tile, the bottom of its gradient
inline constexpr QRgb libraryTileTop = 0xFF292929; // the top of a library tile's gradient
inline constexpr QRgb trailerBackground = 0xFF101014; // the trailer dialog
inline constexpr QRgb textOnCurrent = 0xFF111111; // the text of the saga's current film badge
inline constexpr QRgb upcomingCard = 0xFF111522; // an upcoming release's card
inline constexpr QRgb thumbPlaceholder = 0xFF14161C; // an episode still or upcoming poster not yet shown
inline constexpr QRgb rowActive = 0xFF151922; // an episode row with the focus
inline constexpr QRgb guideCell = 0xFF192435; // a channel cell of the TV guide
inline constexpr QRgb posterPlaceholder = 0xFF1C1C20; // a poster or portrait not yet shown on the item page
inline constexpr QRgb upcomingChip = 0xFF1C1F27; // the upcoming page's chips and portraits
inline constexpr QRgb profileTile = 0xFF202020; // an avatar's ground, an age option
inline constexpr QRgb libraryRow = 0xFF1A1A1A; // a library row of the profile editor
inline constexpr QRgb optionChosen = 0xFF514323; // the chosen age option
inline constexpr QRgb textOnWhite = 0xFF555555; // secondary text on a white row
inline constexpr QRgb guideOnAir = 0xFF205244; // the programme on air in the guide
inline constexpr QRgb guideProgram = 0xFF253149; // another programme in the guide
inline constexpr QRgb infoBadge = 0xFF2196F3; // an episode's badge
inline constexpr QRgb guideAccent = 0xFF69F0AE; // the guide's accent and its now line
inline constexpr QRgb liveAccent = 0xFFFFC107; // the live channels' accent
inline constexpr QRgb available = 0xFF2DD4BF; // available, online
inline constexpr QRgb attention = 0xFFFFB020; // an important or unread announcement
inline constexpr QRgb readText = 0xFF9E9E9E; // a read announcement
inline constexpr QRgb softError = 0xFFEF5350; // an error line of the announcements
inline constexpr QRgb badge = 0xFFE53935; // the bell's count
inline constexpr QRgb posterGlow = 0x8CE8B54A; // a focused poster's glow
inline constexpr QRgb railGlow = 0x94E8B54A; // a focused rail button's glow
inline constexpr QRgb goldTint = 0x29E8B54A; // a focused rail button's ground
inline constexpr QRgb heroGlow = 0xFFE50914; // the red glow of home's hero
} // namespace palette

// The colour with an opacity (0..1) replacing its alpha, rounded to 0..255.
QRgb withOpacity(QRgb color, double opacity);

// Every colour the theme names, the colour-scheme roles included.
enum class ColorRole {
    Background,
    Surface,
    Raised,
    Container,
    Text,
    MutedText,
    Gold,
    SecondaryGold,
    Danger,
    FocusRing,
    Primary,
    OnPrimary,
    Secondary,
    OnSecondary,
    Error,
    OnError,
    OnSurface,
    SurfaceContainerHighest,
    Outline,
    LegacyBackground,
    OnLegacyBackground,
    InputBorder,
    ChipBorder,
    // Under the pointer, on a row or option the keyboard's focus is not on.
    HoverTint,
    Divider,
    FilledButtonOverlay,
    AppBarIcon,
};
QRgb colorValue(ColorRole role);

// The buttons' look, decided by one test only: does the button hold the
// keyboard focus? Hover, press and the disabled state change none of it.
enum class ButtonKind { Filled, Outlined, Text, Icon };
struct ButtonLook {
    QRgb background = 0;
    QRgb foreground = 0; // text and icon
    double borderWidth = 0;
    QRgb border = 0;
    friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};
ButtonLook buttonLook(ButtonKind kind, bool keyboardFocus);

// The standard type scale in Work Sans, and the app-bar title in Fraunces.
enum class TextRole {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
    AppBarTitle,
};
struct TextStyle {
    FontFace face = FontFace::Body;
    int pixelSize = 14;
    int weight = 400;
    bool italic = false;
    double letterSpacing = 0; // logical pixels
    QRgb color = palette::text;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};
TextStyle textStyle(TextRole role);
// The italic display style of headings: Fraunces italic 500 at a size.
TextStyle brandDisplayStyle(double size, QRgb color = palette::text);
QFont toFont(const TextStyle& style);

// The one theme object of QML, named Theme there: the palette and the colour
// scheme's roles, the shared components' sizes, the type faces and text
// styles, and the buttons' focus rules. Every value comes from the functions
// above; QML names none of them again.
class AppTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor raised READ raised CONSTANT)
    Q_PROPERTY(QColor container READ container CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor mutedText READ mutedText CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    Q_PROPERTY(QColor secondaryGold READ secondaryGold CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor onError READ onError CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor inputBorder READ inputBorder CONSTANT)
    Q_PROPERTY(QColor chipBorder READ chipBorder CONSTANT)
    Q_PROPERTY(QColor hoverTint READ hoverTint CONSTANT)
    Q_PROPERTY(QColor divider READ divider CONSTANT)
    Q_PROPERTY(QColor filledButtonOverlay READ filledButtonOverlay CONSTANT)
    Q_PROPERTY(QColor appBarIcon READ appBarIcon CONSTANT)
    Q_PROPERTY(QColor progress READ progress CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor white READ white CONSTANT)
    Q_PROPERTY(QColor black READ black CONSTANT)
    Q_PROPERTY(QColor onPicture READ onPicture CONSTANT)
    Q_PROPERTY(QColor softText READ softText CONSTANT)
    Q_PROPERTY(QColor dimText READ dimText CONSTANT)
    Q_PROPERTY(QColor faintText READ faintText CONSTANT)
    Q_PROPERTY(QColor placeholderText READ placeholderText CONSTANT)
    Q_PROPERTY(QColor addressText READ addressText CONSTANT)
    Q_PROPERTY(QColor brokenImageIcon READ brokenImageIcon CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor pillFill READ pillFill CONSTANT)
    Q_PROPERTY(QColor faintFill READ faintFill CONSTANT)
    Q_PROPERTY(QColor fieldFill READ fieldFill CONSTANT)
    Q_PROPERTY(QColor pictureShade READ pictureShade CONSTANT)
    Q_PROPERTY(QColor overlayPanel READ overlayPanel CONSTANT)
    Q_PROPERTY(QColor darkShade READ darkShade CONSTANT)
    Q_PROPERTY(QColor controlsShade READ controlsShade CONSTANT)
    Q_PROPERTY(QColor tileShadeTop READ tileShadeTop CONSTANT)
    Q_PROPERTY(QColor tileShadeBottom READ tileShadeBottom CONSTANT)
    Q_PROPERTY(QColor cardShadow READ cardShadow CONSTANT)
    Q_PROPERTY(QColor busyShade READ busyShade CONSTANT)
    Q_PROPERTY(QColor searchBackdrop READ searchBackdrop CONSTANT)
    Q_PROPERTY(QColor libraryTile READ libraryTile CONSTANT)
    Q_PROPERTY(QColor libraryTileTop READ libraryTileTop CONSTANT)
    Q_PROPERTY(QColor trailerBackground READ trailerBackground CONSTANT)
    Q_PROPERTY(QColor textOnCurrent READ textOnCurrent CONSTANT)
    Q_PROPERTY(QColor upcomingCard READ upcomingCard CONSTANT)
    Q_PROPERTY(QColor thumbPlaceholder READ thumbPlaceholder CONSTANT)
    Q_PROPERTY(QColor rowActive READ rowActive CONSTANT)
    Q_PROPERTY(QColor guideCell READ guideCell CONSTANT)
    Q_PROPERTY(QColor posterPlaceholder READ posterPlaceholder CONSTANT)
    Q_PROPERTY(QColor upcomingChip READ upcomingChip CONSTANT)
    Q_PROPERTY(QColor profileTile READ profileTile CONSTANT)
    Q_PROPERTY(QColor libraryRow READ libraryRow CONSTANT)
    Q_PROPERTY(QColor optionChosen READ optionChosen CONSTANT)
    Q_PROPERTY(QColor textOnWhite READ textOnWhite CONSTANT)
    Q_PROPERTY(QColor guideOnAir READ guideOnAir CONSTANT)
    Q_PROPERTY(QColor guideProgram READ guideProgram CONSTANT)
    Q_PROPERTY(QColor infoBadge READ infoBadge CONSTANT)
    Q_PROPERTY(QColor guideAccent READ guideAccent CONSTANT)
    Q_PROPERTY(QColor liveAccent READ liveAccent CONSTANT)
    Q_PROPERTY(QColor available READ available CONSTANT)
    Q_PROPERTY(QColor attention READ attention CONSTANT)
    Q_PROPERTY(QColor readText READ readText CONSTANT)
    Q_PROPERTY(QColor softError READ softError CONSTANT)
    Q_PROPERTY(QColor badge READ badge CONSTANT)
    Q_PROPERTY(QColor posterGlow READ posterGlow CONSTANT)
    Q_PROPERTY(QColor railGlow READ railGlow CONSTANT)
    Q_PROPERTY(QColor goldTint READ goldTint CONSTANT)
    Q_PROPERTY(QColor heroGlow READ heroGlow CONSTANT)
    Q_PROPERTY(qreal cardRadius MEMBER cardRadius_ CONSTANT)
    Q_PROPERTY(qreal inputRadius MEMBER inputRadius_ CONSTANT)
    Q_PROPERTY(qreal inputBorderWidth MEMBER inputBorderWidth_ CONSTANT)
    Q_PROPERTY(qreal inputFocusedBorderWidth MEMBER inputFocusedBorderWidth_ CONSTANT)
    Q_PROPERTY(qreal chipRadius MEMBER chipRadius_ CONSTANT)
    Q_PROPERTY(qreal chipBorderWidth MEMBER chipBorderWidth_ CONSTANT)
    Q_PROPERTY(qreal filledButtonRadius MEMBER filledButtonRadius_ CONSTANT)
    Q_PROPERTY(qreal buttonRadius MEMBER buttonRadius_ CONSTANT)
    Q_PROPERTY(qreal filledButtonPaddingH MEMBER filledButtonPaddingH_ CONSTANT)
    Q_PROPERTY(qreal filledButtonPaddingV MEMBER filledButtonPaddingV_ CONSTANT)
    Q_PROPERTY(qreal dialogRadius MEMBER dialogRadius_ CONSTANT)
    Q_PROPERTY(qreal appBarHeight MEMBER appBarHeight_ CONSTANT)
    Q_PROPERTY(QString bodyFamily READ bodyFamily CONSTANT)
    Q_PROPERTY(QString displayFamily READ displayFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)
    Q_PROPERTY(QFont appBarTitle READ appBarTitle CONSTANT)

public:
    enum Button { FilledButton = int(ButtonKind::Filled), OutlinedButton, TextButton, IconButton };
    Q_ENUM(Button)
    enum Style {
        DisplayLarge = int(TextRole::DisplayLarge),
        DisplayMedium,
        DisplaySmall,
        HeadlineLarge,
        HeadlineMedium,
        HeadlineSmall,
        TitleLarge,
        TitleMedium,
        TitleSmall,
        BodyLarge,
        BodyMedium,
        BodySmall,
        LabelLarge,
        LabelMedium,
        LabelSmall,
        AppBarTitle,
    };
    Q_ENUM(Style)

    explicit AppTheme(QObject* parent = nullptr);

    QColor background() const { return QColor::fromRgba(colorValue(ColorRole::Background)); }
    QColor surface() const { return QColor::fromRgba(colorValue(ColorRole::Surface)); }
    QColor raised() const { return QColor::fromRgba(colorValue(ColorRole::Raised)); }
    QColor container() const { return QColor::fromRgba(colorValue(ColorRole::Container)); }
    QColor text() const { return QColor::fromRgba(colorValue(ColorRole::Text)); }
    QColor mutedText() const { return QColor::fromRgba(colorValue(ColorRole::MutedText)); }
    QColor gold() const { return QColor::fromRgba(colorValue(ColorRole::Gold)); }
    QColor secondaryGold() const { return QColor::fromRgba(colorValue(ColorRole::SecondaryGold)); }
    QColor danger() const { return QColor::fromRgba(colorValue(ColorRole::Danger)); }
    QColor focusRing() const { return QColor::fromRgba(colorValue(ColorRole::FocusRing)); }
    QColor primary() const { return QColor::fromRgba(colorValue(ColorRole::Primary)); }
    QColor onPrimary() const { return QColor::fromRgba(colorValue(ColorRole::OnPrimary)); }
    QColor secondary() const { return QColor::fromRgba(colorValue(ColorRole::Secondary)); }
    QColor onSecondary() const { return QColor::fromRgba(colorValue(ColorRole::OnSecondary)); }
    QColor error() const { return QColor::fromRgba(colorValue(ColorRole::Error)); }
    QColor onError() const { return QColor::fromRgba(colorValue(ColorRole::OnError)); }
    QColor onSurface() const { return QColor::fromRgba(colorValue(ColorRole::OnSurface)); }
    QColor surfaceContainerHighest() const
    {
        return QColor::fromRgba(colorValue(ColorRole::SurfaceContainerHighest));
    }
    QColor outline() const { return QColor::fromRgba(colorValue(ColorRole::Outline)); }
    QColor inputBorder() const { return QColor::fromRgba(colorValue(ColorRole::InputBorder)); }
    QColor chipBorder() const { return QColor::fromRgba(colorValue(ColorRole::ChipBorder)); }
    QColor hoverTint() const { return QColor::fromRgba(colorValue(ColorRole::HoverTint)); }
    QColor divider() const { return QColor::fromRgba(colorValue(ColorRole::Divider)); }
    QColor filledButtonOverlay() const
    {
        return QColor::fromRgba(colorValue(ColorRole::FilledButtonOverlay));
    }
    QColor appBarIcon() const { return QColor::fromRgba(colorValue(ColorRole::AppBarIcon)); }
    QColor progress() const { return QColor::fromRgba(colorValue(ColorRole::Gold)); }
    QColor scrim() const { return QColor::fromRgba(0x8A000000); }
    QColor white() const { return QColor::fromRgba(palette::white); }
    QColor black() const { return QColor::fromRgba(palette::black); }
    QColor onPicture() const { return QColor::fromRgba(palette::onPicture); }
    QColor softText() const { return QColor::fromRgba(palette::softText); }
    QColor dimText() const { return QColor::fromRgba(palette::dimText); }
    QColor faintText() const { return QColor::fromRgba(palette::faintText); }
    QColor placeholderText() const { return QColor::fromRgba(palette::placeholderText); }
    QColor addressText() const { return QColor::fromRgba(palette::addressText); }
    QColor brokenImageIcon() const { return QColor::fromRgba(palette::brokenImageIcon); }
    QColor line() const { return QColor::fromRgba(palette::line); }
    QColor pillFill() const { return QColor::fromRgba(palette::pillFill); }
    QColor faintFill() const { return QColor::fromRgba(palette::faintFill); }
    QColor fieldFill() const { return QColor::fromRgba(palette::fieldFill); }
    QColor pictureShade() const { return QColor::fromRgba(palette::pictureShade); }
    QColor overlayPanel() const { return QColor::fromRgba(palette::overlayPanel); }
    QColor darkShade() const { return QColor::fromRgba(palette::darkShade); }
    QColor controlsShade() const { return QColor::fromRgba(palette::controlsShade); }
    QColor tileShadeTop() const { return QColor::fromRgba(palette::tileShadeTop); }
    QColor tileShadeBottom() const { return QColor::fromRgba(palette::tileShadeBottom); }
    QColor cardShadow() const { return QColor::fromRgba(palette::cardShadow); }
    QColor busyShade() const { return QColor::fromRgba(palette::busyShade); }
    QColor searchBackdrop() const { return QColor::fromRgba(palette::searchBackdrop); }
    QColor libraryTile() const { return QColor::fromRgba(palette::libraryTile); }
    QColor libraryTileTop() const { return QColor::fromRgba(palette::libraryTileTop); }
    QColor trailerBackground() const { return QColor::fromRgba(palette::trailerBackground); }
    QColor textOnCurrent() const { return QColor::fromRgba(palette::textOnCurrent); }
    QColor upcomingCard() const { return QColor::fromRgba(palette::upcomingCard); }
    QColor thumbPlaceholder() const { return QColor::fromRgba(palette::thumbPlaceholder); }
    QColor rowActive() const { return QColor::fromRgba(palette::rowActive); }
    QColor guideCell() const { return QColor::fromRgba(palette::guideCell); }
    QColor posterPlaceholder() const { return QColor::fromRgba(palette::posterPlaceholder); }
    QColor upcomingChip() const { return QColor::fromRgba(palette::upcomingChip); }
    QColor profileTile() const { return QColor::fromRgba(palette::profileTile); }
    QColor libraryRow() const { return QColor::fromRgba(palette::libraryRow); }
    QColor optionChosen() const { return QColor::fromRgba(palette::optionChosen); }
    QColor textOnWhite() const { return QColor::fromRgba(palette::textOnWhite); }
    QColor guideOnAir() const { return QColor::fromRgba(palette::guideOnAir); }
    QColor guideProgram() const { return QColor::fromRgba(palette::guideProgram); }
    QColor infoBadge() const { return QColor::fromRgba(palette::infoBadge); }
    QColor guideAccent() const { return QColor::fromRgba(palette::guideAccent); }
    QColor liveAccent() const { return QColor::fromRgba(palette::liveAccent); }
    QColor available() const { return QColor::fromRgba(palette::available); }
    QColor attention() const { return QColor::fromRgba(palette::attention); }
    QColor readText() const { return QColor::fromRgba(palette::readText); }
    QColor softError() const { return QColor::fromRgba(palette::softError); }
    QColor badge() const { return QColor::fromRgba(palette::badge); }
    QColor posterGlow() const { return QColor::fromRgba(palette::posterGlow); }
    QColor railGlow() const { return QColor::fromRgba(palette::railGlow); }
    QColor goldTint() const { return QColor::fromRgba(palette::goldTint); }
    QColor heroGlow() const { return QColor::fromRgba(palette::heroGlow); }
    QString bodyFamily() const { return bodyFont(14).family(); }
    QString displayFamily() const { return displayFont(22).family(); }
    QString iconFamily() const { return iconFont(24).family(); }
    QFont displayLarge() const { return textStyle(DisplayLarge); }
    QFont displayMedium() const { return textStyle(DisplayMedium); }
    QFont displaySmall() const { return textStyle(DisplaySmall); }
    QFont headlineLarge() const { return textStyle(HeadlineLarge); }
    QFont headlineMedium() const { return textStyle(HeadlineMedium); }
    QFont headlineSmall() const { return textStyle(HeadlineSmall); }
    QFont titleLarge() const { return textStyle(TitleLarge); }
    QFont titleMedium() const { return textStyle(TitleMedium); }
    QFont titleSmall() const { return textStyle(TitleSmall); }
    QFont bodyLarge() const { return textStyle(BodyLarge); }
    QFont bodyMedium() const { return textStyle(BodyMedium); }
    QFont bodySmall() const { return textStyle(BodySmall); }
    QFont labelLarge() const { return textStyle(LabelLarge); }
    QFont labelMedium() const { return textStyle(LabelMedium); }
    QFont labelSmall() const { return textStyle(LabelSmall); }
    QFont appBarTitle() const { return textStyle(AppBarTitle); }

    Q_INVOKABLE QColor withOpacity(const QColor& color, double opacity) const;
    // {background, foreground, borderWidth, border} of a button kind.
    Q_INVOKABLE QVariantMap buttonLook(int kind, bool keyboardFocus) const;
    Q_INVOKABLE QFont textStyle(int style) const;
    // The italic display style of headings (Fraunces italic 500); the colour
    // is the Text's own (Theme.text unless a heading passes another).
    Q_INVOKABLE QFont brandDisplayStyle(double size) const;
    // Work Sans, Fraunces italic and Material Icons at any size and weight.
    Q_INVOKABLE QFont bodyFont(int pixelSize, int weight = 400) const;
    Q_INVOKABLE QFont displayFont(int pixelSize, int weight = 400) const;
    Q_INVOKABLE QFont iconFont(int pixelSize) const;
    // The indeterminate linear bar's two segments at a phase of its cycle.
    Q_INVOKABLE QVariantList indeterminateBarSegments(double phase) const;
    // The text as it fits in width with the font: whole, else its first
    // words followed by "…" (the first word alone when nothing more fits).
    Q_INVOKABLE QString wholeWordsFitting(const QString& text, const QFont& font, double width) const;

private:
    qreal cardRadius_ = 6;
    qreal inputRadius_ = 6;
    qreal inputBorderWidth_ = 1;
    qreal inputFocusedBorderWidth_ = 1.5;
    qreal chipRadius_ = 20;
    qreal chipBorderWidth_ = 1;
    qreal filledButtonRadius_ = 6;
    qreal buttonRadius_ = 8;
    qreal filledButtonPaddingH_ = 20;
    qreal filledButtonPaddingV_ = 14;
    qreal dialogRadius_ = 28;
    qreal appBarHeight_ = 64;
};

// The program's dark look for Qt's own file dialogs (the save and open
// dialogs are widgets, outside the QML theme).
QPalette fileDialogPalette();

} // namespace velmora
