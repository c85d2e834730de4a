/*
 * Sets the locale, the translator and the controls style for the whole process. The application
 * object has to exist before the first call, because the translator hangs on it.
 */
#include "theme/ui_defaults.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQuickStyle>
#include <QTranslator>

namespace velmora {

void installUiDefaults()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    installToolkitTranslations();
    // Qt Quick Controls takes its style before any QML that imports it is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

bool installToolkitTranslations()
{
    // Runs once; the result is kept, false included, so later calls do not try again.
    static const bool installed = [] {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return false;
        // "qt" is the catalogue that pulls in qtbase and qtdeclarative.
        auto* translator = new QTranslator(app);
        if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qt"),
                QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
            !QCoreApplication::installTranslator(translator)) {
            qCDebug(lcUi, "traductions de Qt introuvables");
            delete translator;
            return false;
        }
        return true;
    }();
    return installed;
}

} // namespace velmora
