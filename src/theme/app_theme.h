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

// The theme as QML reads it (through the Theme singleton).
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Color {
        Background = int(ColorRole::Background),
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
    Q_ENUM(Color)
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

    Q_INVOKABLE QColor color(int role) const;
    Q_INVOKABLE QColor withOpacity(const QColor& color, double opacity) const;
    // {background, foreground, borderWidth, border} of a button kind.
    Q_INVOKABLE QVariantMap buttonLook(int kind, bool keyboardFocus) const;
    Q_INVOKABLE QFont textStyle(int style) const;
    Q_INVOKABLE QFont brandDisplayStyle(double size) const;
    // Work Sans, Fraunces italic and Material Icons at any size and weight.
    Q_INVOKABLE QFont bodyFont(int pixelSize, int weight = 400) const;
    Q_INVOKABLE QFont displayFont(int pixelSize, int weight = 400) const;
    Q_INVOKABLE QFont iconFont(int pixelSize) const;
    // The indeterminate linear bar's two segments at a phase of its cycle.
    Q_INVOKABLE QVariantList indeterminateBarSegments(double phase) const;
};

} // namespace velmora
