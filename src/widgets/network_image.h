#pragma once
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace velmora {

// Only http and https addresses with a host may be loaded as network images;
// anything else (file:, qrc:, data:, relative paths) shows the placeholder.
bool isNetworkImageSource(const QUrl& url);

// The size bound of the image disk cache.
inline constexpr qint64 kImageDiskCacheBytes = 150ll * 1024 * 1024;

// Gives the engine's image loading a bounded disk cache and requests without
// HTTP pipelining (it stalls image batches against some servers). Call once
// per engine, before it loads anything.
void installImageNetworkAccess(QQmlEngine& engine);

class NetworkImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The address itself when it may be loaded, else an empty one.
    Q_INVOKABLE QUrl accepted(const QUrl& url) const { return isNetworkImageSource(url) ? url : QUrl(); }
};

} // namespace velmora
