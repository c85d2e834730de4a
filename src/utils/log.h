#pragma once
// The program's logging categories, one per tag. A line is written without
// its tag, which install() puts in front of it:
//
//   qCDebug(velmora::lcHttp) << "intercepteur en échec:" << e.what();
//   // [http] intercepteur en échec: "…"
//
// Each category is switched with QT_LOGGING_RULES, for example
// QT_LOGGING_RULES="velmora.http.debug=false" or "velmora.*=false".
#include <QLoggingCategory>

namespace velmora {

Q_DECLARE_LOGGING_CATEGORY(lcApp) // velmora.app: "Velmora:"
Q_DECLARE_LOGGING_CATEGORY(lcChapters) // velmora.chapters: "[chapters]"
Q_DECLARE_LOGGING_CATEGORY(lcFonts) // velmora.fonts: "[fonts]"
Q_DECLARE_LOGGING_CATEGORY(lcHttp) // velmora.http: "[http]"
Q_DECLARE_LOGGING_CATEGORY(lcKeyStore) // velmora.keystore: "[KEYSTORE]"
Q_DECLARE_LOGGING_CATEGORY(lcLibraries) // velmora.libraries: "[libraries]"
Q_DECLARE_LOGGING_CATEGORY(lcLiveHls) // velmora.livehls: "[LIVE-HLS]"
Q_DECLARE_LOGGING_CATEGORY(lcLogin) // velmora.login: "[VELMORA_LOGIN]"
Q_DECLARE_LOGGING_CATEGORY(lcPlayer) // velmora.player: "[player]"
Q_DECLARE_LOGGING_CATEGORY(lcProgress) // velmora.player.progress: "[player][progress]"
Q_DECLARE_LOGGING_CATEGORY(lcResume) // velmora.player.resume: "[player][resume]"
Q_DECLARE_LOGGING_CATEGORY(lcTiming) // velmora.player.timing: "[player][timing]"
Q_DECLARE_LOGGING_CATEGORY(lcManualSkip) // velmora.player.skip: "[player][manual-skip]"
Q_DECLARE_LOGGING_CATEGORY(lcRouter) // velmora.router: "Router:"
Q_DECLARE_LOGGING_CATEGORY(lcSession) // velmora.session: "[session]"
Q_DECLARE_LOGGING_CATEGORY(lcState) // velmora.state: "[state]"
Q_DECLARE_LOGGING_CATEGORY(lcUi) // velmora.ui: "[ui]"
Q_DECLARE_LOGGING_CATEGORY(lcUpdate) // velmora.update: "[update]"
Q_DECLARE_LOGGING_CATEGORY(lcVideo) // velmora.video: "[TV-VIDEO]"

namespace logging {

// The tag written before the lines of a category ("[http]"); empty for a
// category that is not one of these.
const char* tagOf(const char* categoryName);

// Installs the message handler that writes each line of these categories as
// "<tag> <message>" and hands every line on to the handler in place before.
// Called at start-up; called again, it keeps the handler it hands on to.
void install();

// While it lives, Qt's own uncategorised lines beginning with `prefix` are
// dropped: where the program says the same in French ("aucune application
// n'a pu ouvrir le fichier."), the English line would come first.
class QtLineSilencer {
public:
    explicit QtLineSilencer(const char* prefix);
    ~QtLineSilencer();
    QtLineSilencer(const QtLineSilencer&) = delete;
    QtLineSilencer& operator=(const QtLineSilencer&) = delete;

private:
    QtMessageHandler previous_;
    const char* previousPrefix_;
};

} // namespace logging
} // namespace velmora
