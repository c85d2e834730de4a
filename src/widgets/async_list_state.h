#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// What the view of an asynchronous list shows. Data already shown stays
// while a refresh runs or fails (never a spinner over it), unless the page
// wants a failure seen in its place (errorReplacesData); without data an
// error shows its text and a retry, a first load the spinner.
class AsyncList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Shown { Loading, Error, Data };
    Q_ENUM(Shown)
    using QObject::QObject;

    static Shown shown(bool loading, bool hasError, bool hasData, bool errorReplacesData = false);
    Q_INVOKABLE int shownFor(bool loading, bool hasError, bool hasData, bool errorReplacesData) const
    {
        return shown(loading, hasError, hasData, errorReplacesData);
    }
};

} // namespace velmora
