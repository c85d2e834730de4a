#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmora {

class ProviderContainer;

// The QML face of the process's state container: QML reaches shared state
// through this one singleton.
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit AppState(ProviderContainer* container, QObject* parent = nullptr);
    static AppState* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    ProviderContainer* container() const { return container_; }

private:
    ProviderContainer* container_;
};

} // namespace velmora
