pragma Singleton
import QtQuick
import Velmora

// The application's one theme, dark with a gold accent: palette, colour-scheme
// roles, type faces and text styles, and the sizes of the shared components.
// Colours and fonts come from AppTheme (C++), where the rules live.
QtObject {
    // Palette
    readonly property color background: AppTheme.color(AppTheme.Background)
    readonly property color surface: AppTheme.color(AppTheme.Surface)
    readonly property color raised: AppTheme.color(AppTheme.Raised)
    readonly property color container: AppTheme.color(AppTheme.Container)
    readonly property color text: AppTheme.color(AppTheme.Text)
    readonly property color mutedText: AppTheme.color(AppTheme.MutedText)
    readonly property color gold: AppTheme.color(AppTheme.Gold)
    readonly property color secondaryGold: AppTheme.color(AppTheme.SecondaryGold)
    readonly property color danger: AppTheme.color(AppTheme.Danger)
    readonly property color focusRing: AppTheme.color(AppTheme.FocusRing)

    // Colour-scheme roles
    readonly property color primary: AppTheme.color(AppTheme.Primary)
    readonly property color onPrimary: AppTheme.color(AppTheme.OnPrimary)
    readonly property color secondary: AppTheme.color(AppTheme.Secondary)
    readonly property color onSecondary: AppTheme.color(AppTheme.OnSecondary)
    readonly property color error: AppTheme.color(AppTheme.Error)
    readonly property color onError: AppTheme.color(AppTheme.OnError)
    readonly property color onSurface: AppTheme.color(AppTheme.OnSurface)
    readonly property color surfaceContainerHighest: AppTheme.color(AppTheme.SurfaceContainerHighest)
    readonly property color outline: AppTheme.color(AppTheme.Outline)

    // Component colours
    readonly property color inputBorder: AppTheme.color(AppTheme.InputBorder)
    readonly property color chipBorder: AppTheme.color(AppTheme.ChipBorder)
    readonly property color divider: AppTheme.color(AppTheme.Divider)
    readonly property color filledButtonOverlay: AppTheme.color(AppTheme.FilledButtonOverlay)
    readonly property color appBarIcon: AppTheme.color(AppTheme.AppBarIcon)
    readonly property color progress: gold
    readonly property color scrim: "#8A000000"

    // Component sizes
    readonly property real cardRadius: 6
    readonly property real inputRadius: 6
    readonly property real inputBorderWidth: 1
    readonly property real inputFocusedBorderWidth: 1.5
    readonly property real chipRadius: 20
    readonly property real chipBorderWidth: 1
    readonly property real filledButtonRadius: 6
    readonly property real buttonRadius: 8
    readonly property real filledButtonPaddingH: 20
    readonly property real filledButtonPaddingV: 14
    readonly property real dialogRadius: 28
    readonly property real appBarHeight: 64

    // Type faces and text styles
    readonly property string bodyFamily: AppTheme.bodyFont(14).family
    readonly property string displayFamily: AppTheme.displayFont(22).family
    readonly property string iconFamily: AppTheme.iconFont(24).family
    readonly property font displayLarge: AppTheme.textStyle(AppTheme.DisplayLarge)
    readonly property font displayMedium: AppTheme.textStyle(AppTheme.DisplayMedium)
    readonly property font displaySmall: AppTheme.textStyle(AppTheme.DisplaySmall)
    readonly property font headlineLarge: AppTheme.textStyle(AppTheme.HeadlineLarge)
    readonly property font headlineMedium: AppTheme.textStyle(AppTheme.HeadlineMedium)
    readonly property font headlineSmall: AppTheme.textStyle(AppTheme.HeadlineSmall)
    readonly property font titleLarge: AppTheme.textStyle(AppTheme.TitleLarge)
    readonly property font titleMedium: AppTheme.textStyle(AppTheme.TitleMedium)
    readonly property font titleSmall: AppTheme.textStyle(AppTheme.TitleSmall)
    readonly property font bodyLarge: AppTheme.textStyle(AppTheme.BodyLarge)
    readonly property font bodyMedium: AppTheme.textStyle(AppTheme.BodyMedium)
    readonly property font bodySmall: AppTheme.textStyle(AppTheme.BodySmall)
    readonly property font labelLarge: AppTheme.textStyle(AppTheme.LabelLarge)
    readonly property font labelMedium: AppTheme.textStyle(AppTheme.LabelMedium)
    readonly property font labelSmall: AppTheme.textStyle(AppTheme.LabelSmall)
    readonly property font appBarTitle: AppTheme.textStyle(AppTheme.AppBarTitle)

    // The italic display style of headings (Fraunces italic 500); the colour
    // is the Text's own (Theme.text unless a heading passes another).
    function brandDisplayStyle(size) { return AppTheme.brandDisplayStyle(size) }
    function bodyFont(size, weight) { return AppTheme.bodyFont(size, weight === undefined ? 400 : weight) }
    function iconFont(size) { return AppTheme.iconFont(size) }

    // Dates and numbers are written for France.
    readonly property var locale: Qt.locale("fr_FR")
}
