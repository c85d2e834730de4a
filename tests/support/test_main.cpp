// Test programs run inside a Qt application object, so that Qt's event loop,
// networking and (offscreen) views are available to every test.
#include <QGuiApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
