// Test programs run inside a Qt application object, so that Qt's event loop,
// networking and views are available to every test. Views show in real
// windows on the X display when there is one (CI runs under a virtual
// display), offscreen otherwise. The library links Qt Widgets (the save
// dialog), so the application object is the widgets one, as in the program.
#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A run that shows a web view asks, before the application object, for
    // the OpenGL contexts the web engine shares, as the program does.
    if (qEnvironmentVariableIsSet("VELMORA_TEST_WEB_VIEW")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
