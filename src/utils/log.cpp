/*
 * Passes Qt log messages through a chain of handlers that tag the lines of known categories and
 * can drop unwanted ones. install() puts the tagging handler in front of the one already there. A
 * QtLineSilencer created afterwards puts a filter in front of that, so the filter still sees the
 * original category. The chain is process-wide state held in static pointers, so nested silencers
 * must be destroyed in reverse order of creation.
 */
#include "utils/log.h"

#include <QString>

#include <cstring>

namespace velmora {

Q_LOGGING_CATEGORY(lcApp, "velmora.app")
Q_LOGGING_CATEGORY(lcChapters, "velmora.chapters")
Q_LOGGING_CATEGORY(lcFonts, "velmora.fonts")
Q_LOGGING_CATEGORY(lcHttp, "velmora.http")
Q_LOGGING_CATEGORY(lcKeyStore, "velmora.keystore")
Q_LOGGING_CATEGORY(lcLibraries, "velmora.libraries")
Q_LOGGING_CATEGORY(lcLiveHls, "velmora.livehls")
Q_LOGGING_CATEGORY(lcLogin, "velmora.login")
Q_LOGGING_CATEGORY(lcPlayer, "velmora.player")
Q_LOGGING_CATEGORY(lcProgress, "velmora.player.progress")
Q_LOGGING_CATEGORY(lcResume, "velmora.player.resume")
Q_LOGGING_CATEGORY(lcTiming, "velmora.player.timing")
Q_LOGGING_CATEGORY(lcManualSkip, "velmora.player.skip")
Q_LOGGING_CATEGORY(lcRouter, "velmora.router")
Q_LOGGING_CATEGORY(lcSession, "velmora.session")
Q_LOGGING_CATEGORY(lcState, "velmora.state")
Q_LOGGING_CATEGORY(lcUi, "velmora.ui")
Q_LOGGING_CATEGORY(lcUpdate, "velmora.update")
Q_LOGGING_CATEGORY(lcVideo, "velmora.video")

namespace logging {

namespace {

// The name must equal the one given to Q_LOGGING_CATEGORY above, since tagOf() compares whole
// strings; a category without an entry here is logged untagged.
struct Tag {
    const char* category;
    const char* text;
};

// The tags the log lines have always carried.
constexpr Tag tags[] = {
    {"velmora.app", "Velmora:"},
    {"velmora.chapters", "[chapters]"},
    {"velmora.fonts", "[fonts]"},
    {"velmora.http", "[http]"},
    {"velmora.keystore", "[KEYSTORE]"},
    {"velmora.libraries", "[libraries]"},
    {"velmora.livehls", "[LIVE-HLS]"},
    {"velmora.login", "[VELMORA_LOGIN]"},
    {"velmora.player", "[player]"},
    {"velmora.player.progress", "[player][progress]"},
    {"velmora.player.resume", "[player][resume]"},
    {"velmora.player.timing", "[player][timing]"},
    {"velmora.player.skip", "[player][manual-skip]"},
    {"velmora.router", "Router:"},
    {"velmora.session", "[session]"},
    {"velmora.state", "[state]"},
    {"velmora.ui", "[ui]"},
    {"velmora.update", "[update]"},
    {"velmora.video", "[TV-VIDEO]"},
};

QtMessageHandler g_next = nullptr;

void writeTagged(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* tag = tagOf(context.category);
    // An empty tag means a foreign or unlisted category, whose line goes on with its context
    // unchanged.
    if (!*tag) {
        g_next(type, context, message);
        return;
    }
    // The tag replaces the category's name, which the default pattern would
    // otherwise print in front of the line.
    const QMessageLogContext plain(context.file, context.line, context.function, "default");
    g_next(type, plain, QLatin1String(tag) + u' ' + message);
}

} // namespace

const char* tagOf(const char* categoryName)
{
    if (!categoryName || std::strncmp(categoryName, "velmora.", 8) != 0)
        return "";
    // Exact comparison gives "velmora.player.progress" its own tag rather than "[player]".
    for (const Tag& tag : tags) {
        if (std::strcmp(tag.category, categoryName) == 0)
            return tag.text;
    }
    return "";
}

void install()
{
    const QtMessageHandler previous = qInstallMessageHandler(writeTagged);
    // On a repeated call the previous handler is writeTagged itself; storing it would make
    // writeTagged call itself without end.
    if (previous != writeTagged)
        g_next = previous;
}

namespace {

QtMessageHandler g_beforeSilence = nullptr;
const char* g_silenced = nullptr;

void writeUnlessSilenced(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Lines logged without a category arrive as "default"; the program's own categories are never
    // dropped, even when the text matches.
    const bool qtLine = !context.category || std::strcmp(context.category, "default") == 0;
    if (g_silenced && qtLine && message.startsWith(QLatin1String(g_silenced)))
        return;
    if (g_beforeSilence)
        g_beforeSilence(type, context, message);
}

} // namespace

QtLineSilencer::QtLineSilencer(const char* prefix)
    : previous_(g_beforeSilence)
    , previousPrefix_(g_silenced)
{
    const QtMessageHandler current = qInstallMessageHandler(writeUnlessSilenced);
    // In a nested silencer the filter is already installed, so the handler behind it stays and
    // only the prefix changes.
    if (current != writeUnlessSilenced)
        g_beforeSilence = current;
    // Only the pointer is kept, so the prefix text must outlive this object.
    g_silenced = prefix;
}

QtLineSilencer::~QtLineSilencer()
{
    g_silenced = previousPrefix_;
    // A null earlier prefix marks the outermost silencer, which alone takes the filter out of the
    // chain.
    if (!previousPrefix_) {
        qInstallMessageHandler(g_beforeSilence);
        g_beforeSilence = previous_;
    }
}

} // namespace logging
} // namespace velmora
