// The theme's rules: palette roles, button looks, focus mark, text styles.
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "widgets/focus/focus_mark.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace velmora;

TEST(AppTheme, OpacityRoundsToTheNearestAlpha)
{
    struct Case {
        QRgb in;
        double opacity;
        QRgb out;
    };
    // The alpha is the opacity times 255, rounded: 0.14 gives 35.7, hence 36 or 0x24, where
    // cutting would give 0x23. The colour's other 24 bits stay as they were.
    const Case cases[] = {
        {palette::gold, 0.14, 0x24E8B54A},
        {palette::gold, 0.16, 0x29E8B54A},
        {palette::white, 0.08, 0x14FFFFFF},
        {palette::white, 0.10, 0x1AFFFFFF},
        {palette::white, 0.12, 0x1FFFFFFF},
        {palette::white, 0.24, 0x3DFFFFFF},
        {palette::white, 0.0, 0x00FFFFFF},
        {palette::white, 1.0, 0xFFFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withOpacity(c.in, c.opacity), c.out) << c.opacity;
}

TEST(AppTheme, ButtonLookDependsOnKeyboardFocusOnly)
{
    struct Case {
        ButtonKind kind;
        bool focus;
        ButtonLook look;
    };
    // The translucent values match the opacity table above: 0x24 is gold at 0.14, 0x29 gold at
    // 0.16 and 0x3D white at 0.24. Every focused look ends in opaque gold, and a look whose third
    // value is 0.0 ends in full transparency.
    const Case cases[] = {
        {ButtonKind::Filled, true, {0xFFFFFFFF, 0xFF000000, 3.0, 0xFFE8B54A}},
        {ButtonKind::Filled, false, {0xFFE8B54A, 0xFF0B0F1A, 0.0, 0x00000000}},
        {ButtonKind::Outlined, true, {0x24E8B54A, 0xFFE8B54A, 3.0, 0xFFE8B54A}},
        {ButtonKind::Outlined, false, {0x00000000, 0xFFF5F3EC, 1.0, 0x3DFFFFFF}},
        {ButtonKind::Text, true, {0x24E8B54A, 0xFFE8B54A, 2.5, 0xFFE8B54A}},
        {ButtonKind::Text, false, {0x00000000, 0xFFF5F3EC, 0.0, 0x00000000}},
        {ButtonKind::Icon, true, {0x29E8B54A, 0xFFE8B54A, 3.0, 0xFFE8B54A}},
        {ButtonKind::Icon, false, {0x00000000, 0xFFF5F3EC, 0.0, 0x00000000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buttonLook(c.kind, c.focus), c.look) << int(c.kind) << " " << c.focus;
}

TEST(FocusMarkRule, KeyboardShowsMouseNeverProgramFollowsLastInput)
{
    struct Case {
        Qt::FocusReason reason;
        bool lastKeyboard;
        bool shown;
    };
    // Tab, backtab and shortcut show the mark even when the last input was not the keyboard, and
    // the mouse hides it even when it was. For the other reasons listed, the last input decides,
    // so each of them needs both rows.
    const Case cases[] = {
        {Qt::TabFocusReason, false, true},
        {Qt::BacktabFocusReason, false, true},
        {Qt::ShortcutFocusReason, false, true},
        {Qt::MouseFocusReason, true, false},
        {Qt::MouseFocusReason, false, false},
        {Qt::OtherFocusReason, true, true},
        {Qt::OtherFocusReason, false, false},
        {Qt::ActiveWindowFocusReason, true, true},
        {Qt::ActiveWindowFocusReason, false, false},
        {Qt::PopupFocusReason, true, true},
        {Qt::PopupFocusReason, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(focusMarkOnFocusIn(c.reason, c.lastKeyboard), c.shown)
            << int(c.reason) << " " << c.lastKeyboard;
}

TEST(AppTheme, BrandDisplayStyle)
{
    // The size passes straight through, and the colour has a default that the second argument
    // replaces without touching the rest of the style.
    EXPECT_EQ(brandDisplayStyle(22), (TextStyle{FontFace::Display, 22, 500, true, 0, 0xFFF5F3EC}));
    EXPECT_EQ(
        brandDisplayStyle(16, palette::danger), (TextStyle{FontFace::Display, 16, 500, true, 0, 0xFFE5484D}));
}

TEST(AppFonts, BundledFileNames)
{
    struct Case {
        const char* name;
        std::optional<BundledFont> font;
    };
    // A name is read as face, weight and style, and all of it must be known: weight 450 or another
    // extension gives no font. The icon file carries no weight or style in its name and reads as
    // 400 upright.
    const Case cases[] = {
        {"fraunces-500-italic.ttf", BundledFont{FontFace::Display, 500, true}},
        {"fraunces-400-italic.ttf", BundledFont{FontFace::Display, 400, true}},
        {"work-sans-700-normal.ttf", BundledFont{FontFace::Body, 700, false}},
        {"material-icons.ttf", BundledFont{FontFace::Icons, 400, false}},
        {"work-sans-450-normal.ttf", std::nullopt},
        {"fraunces-500-italic.woff2", std::nullopt},
        {"arial.ttf", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseBundledFontName(QString::fromLatin1(c.name)), c.font) << c.name;
}

TEST(AppFonts, BundledFacesLoadAndMatchTheirStyles)
{
    // Nothing below makes sense unless the fonts are registered, so a wrong count ends the test
    // here.
    ASSERT_EQ(loadApplicationFonts(), 7);
    EXPECT_EQ(loadApplicationFonts(), 7); // once per process
    struct Case {
        TextStyle style;
        const char* family;
        const char* styleName;
    };
    const Case cases[] = {
        {brandDisplayStyle(22), "Fraunces", "Medium Italic"},
        {textStyle(TextRole::AppBarTitle), "Fraunces", "SemiBold Italic"},
        {textStyle(TextRole::BodyMedium), "Work Sans", "Regular"},
        {textStyle(TextRole::LabelLarge), "Work Sans", "Medium"},
        {TextStyle{FontFace::Body, 14, 700, false, 0, 0}, "Work Sans", "Bold"},
        {TextStyle{FontFace::Icons, 24, 400, false, 0, 0}, "Material Icons", "Regular"},
    };
    for (const Case& c : cases) {
        // QFontInfo describes the font that was really matched, while QFont only repeats the
        // request. A substitute family would therefore show up here.
        const QFontInfo info(toFont(c.style));
        EXPECT_EQ(info.family(), QString::fromLatin1(c.family)) << c.family << " " << c.styleName;
        // The style name proves the weight: a family that fell back to its regular face would pass
        // the family check but fail this one.
        EXPECT_EQ(info.styleName(), QString::fromLatin1(c.styleName)) << c.family;
        EXPECT_EQ(info.pixelSize(), c.style.pixelSize) << c.family;
    }
}

TEST(AppFonts, EachFaceCoversBothLatinSubsets)
{
    // Tests can be run alone or in another order, so this one loads the fonts itself; a repeated
    // call is harmless.
    loadApplicationFonts();
    // é and ’ come from the latin subset, Ł and ő from latin-ext: one file holds both.
    const char32_t characters[] = {U'é', U'\u2019', U'\u0141', U'\u0151', U'\u0153'};
    for (const TextStyle& style : {brandDisplayStyle(22), textStyle(TextRole::AppBarTitle),
             textStyle(TextRole::BodyMedium), textStyle(TextRole::LabelLarge)}) {
        // A raw font stands for one physical face, without the fallback that ordinary text drawing
        // uses. A glyph missing from the bundled file thus cannot be hidden by another font that
        // has it.
        const QRawFont raw = QRawFont::fromFont(toFont(style));
        ASSERT_TRUE(raw.isValid());
        for (char32_t c : characters)
            EXPECT_TRUE(raw.supportsCharacter(uint(c)))
                << raw.familyName().toStdString() << " U+" << std::hex << uint(c);
    }
}

// A hint too long for its field is shortened to whole words, never cut inside one.
TEST(AppTheme, WholeWordsFittingShortensAtAWord)
{
    const velmora::AppTheme theme;
    const QFont font = theme.bodyLarge();
    const QFontMetricsF metrics(font);
    const QString hint = QStringLiteral("Rechercher un titre déjà présent dans le catalogue…");
    // Widths are measured with the very font passed to the function, so the cases hold no fixed
    // pixel sizes and survive a change of font.
    const auto width = [&](const char* text) { return metrics.horizontalAdvance(QString::fromUtf8(text)); };
    // The second and third rows sit one pixel either side of the same boundary: with room for
    // "dans…" the word stays, and just below it the text steps back to "présent…". At width 4 not
    // even the first word fits, yet it is kept whole with its ellipsis, so the result can be wider
    // than the field.
    const struct {
        double width;
        QString expected;
    } cases[] = {
        {width("Rechercher un titre déjà présent dans le catalogue…") + 1, hint},
        {width("Rechercher un titre déjà présent dans…") + 1,
            QStringLiteral("Rechercher un titre déjà présent dans…")},
        {width("Rechercher un titre déjà présent dans…") - 1,
            QStringLiteral("Rechercher un titre déjà présent…")},
        {width("Rechercher un…") + 1, QStringLiteral("Rechercher un…")},
        {4, QStringLiteral("Rechercher…")},
    };
    for (const auto& c : cases) {
        // The trace adds the width to a failure message, which tells apart rows that share the
        // same hint.
        SCOPED_TRACE(c.width);
        EXPECT_EQ(theme.wholeWordsFitting(hint, font, c.width), c.expected);
    }
    // A text that fits comes back without an ellipsis, and an empty one stays empty.
    EXPECT_EQ(theme.wholeWordsFitting(QStringLiteral("ex: 1399"), font, 400), QStringLiteral("ex: 1399"));
    EXPECT_EQ(theme.wholeWordsFitting(QString(), font, 10), QString());
}
