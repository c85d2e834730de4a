// The Velmora program: prepares the process, creates the main window, loads the
// application library from the "data" folder beside the executable and runs
// the event loop until the window is destroyed.
#include "../src/app_entry.h"
#include "platform.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QSGRendererInterface>
#include <QTimer>
#include <QtDebug>
#include <cstdio>
#include <memory>

namespace {

using namespace velmora::host;

#if defined(_WIN32)
constexpr const char* kAppLibraryName = "app.dll";
#else
constexpr const char* kAppLibraryName = "libapp.so";
#endif

// Always beside the executable: a library planted in the working directory
// must never be the one that loads.
QString appLibraryPath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("data/") + QLatin1String(kAppLibraryName));
}

VelmoraMainFunction loadEntry()
{
    const QString path = appLibraryPath();
    if (!QFileInfo::exists(path)) {
        qWarning("Velmora: bibliothèque de l'application introuvable.");
        return nullptr;
    }
    // Never unloaded: Qt-linked libraries must stay mapped until exit. Held
    // for the whole run, so it is kept on purpose rather than lost.
    static QLibrary* library = nullptr;
    library = new QLibrary(path);
    if (!library->load()) {
        qWarning() << "Velmora: chargement de l'application impossible:" << library->errorString();
        return nullptr;
    }
    auto entry = reinterpret_cast<VelmoraMainFunction>(library->resolve("velmoraMain"));
    if (!entry)
        qWarning("Velmora: point d'entrée de l'application introuvable.");
    return entry;
}

// The scene graph is OpenGL's (the video engine's): without a usable driver
// the first frame never comes and the window stays hidden. Say what is
// missing, then end with 1 (queued: the error may come before the loop runs).
void reportSceneGraphError(const QString& detail)
{
    const QString text = QStringLiteral("Velmora ne peut pas s'afficher : OpenGL est indisponible sur cet "
                                        "ordinateur.\n\nInstallez ou mettez à jour le pilote de la carte "
                                        "graphique, puis relancez Velmora.");
    qWarning().noquote() << QStringLiteral("Velmora: OpenGL indisponible:") << detail;
    QMessageBox::critical(nullptr, QStringLiteral("Velmora"), text);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
}

} // namespace

int main(int argc, char** argv)
{
    platform::prepareProcess();
    if (const auto problem = platform::displayProblem(argc, argv)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        platform::finishProcess();
        return 1;
    }
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);

    // The video engine renders through OpenGL; the trailer's web view shares
    // its contexts. Set before the application object, which then makes the
    // shared context the web engine finds when the first trailer loads it.
    // Nothing of the web view is loaded before that: its module alone maps
    // some 17 MiB and links the web engine on the way to the first frame.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // QGuiApplication keeps a reference to argc: it must outlive the application.
    static int appArgc = argc;
    int exitCode = 1;
    {
        // The widgets application: the library's save-file dialog is Qt's widget one.
        QApplication app(appArgc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("Velmora"));
        QGuiApplication::setOrganizationName(QStringLiteral("Velmora"));
        QGuiApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION_TEXT));
        QGuiApplication::setQuitOnLastWindowClosed(true);

        auto window = std::make_unique<QQuickWindow>();
        window->setTitle(QString::fromUtf8(kWindowTitle));
        window->setColor(QColor(0x0B, 0x0F, 0x1A));
        window->setGeometry(
            QRect(QPoint(kWindowOrigin.x, kWindowOrigin.y), QSize(kWindowSize.width, kWindowSize.height)));
        platform::placeMainWindow(window.get(), kWindowOrigin, kWindowSize);
        platform::decorateMainWindow(window.get());

        VelmoraMainFunction entry = loadEntry();
        std::vector<const char*> argumentPointers;
        for (const std::string& a : arguments)
            argumentPointers.push_back(a.c_str());
        const VelmoraHost host{static_cast<int>(sizeof(VelmoraHost)), window.get(), argumentPointers.data(),
            static_cast<int>(argumentPointers.size())};
        if (entry && entry(&host) == 0) {
            QQuickWindow* raw = window.release();
            // The application destroys the window when its own close handling is
            // done; that ends the loop.
            QObject::connect(raw, &QObject::destroyed, &app, &QCoreApplication::quit);
            QObject::connect(raw, &QQuickWindow::sceneGraphError, &app,
                [](QQuickWindow::SceneGraphError, const QString& detail) { reportSceneGraphError(detail); });
            platform::hideUntilFirstFrame(raw);
            raw->show();
            QObject::connect(
                raw, &QQuickWindow::frameSwapped, raw, [raw] { platform::revealAfterFirstFrame(raw); },
                Qt::SingleShotConnection);
            QPointer<QQuickWindow> alive(raw);
            exitCode = app.exec();
            delete alive.data();
        }
    }
    platform::finishProcess();
    return exitCode;
}
