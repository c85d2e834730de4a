#pragma once
#include "theme/app_fonts.h"

#include <QColor>
#include <QFont>
#include <QObject>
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
    Q_PROPERTY(QColor divider READ divider CONSTANT)
    Q_PROPERTY(QColor filledButtonOverlay READ filledButtonOverlay CONSTANT)
    Q_PROPERTY(QColor appBarIcon READ appBarIcon CONSTANT)
    Q_PROPERTY(QColor progress READ progress CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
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
    QColor divider() const { return QColor::fromRgba(colorValue(ColorRole::Divider)); }
    QColor filledButtonOverlay() const
    {
        return QColor::fromRgba(colorValue(ColorRole::FilledButtonOverlay));
    }
    QColor appBarIcon() const { return QColor::fromRgba(colorValue(ColorRole::AppBarIcon)); }
    QColor progress() const { return QColor::fromRgba(colorValue(ColorRole::Gold)); }
    QColor scrim() const { return QColor::fromRgba(0x8A000000); }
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

} // namespace velmora
