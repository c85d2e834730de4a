#pragma once
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QQmlEngine;

namespace velmora {

// Only http and https addresses with a host may be loaded as network images;
// anything else (file:, qrc:, data:, relative paths) shows the placeholder.
bool isNetworkImageSource(const QUrl& url);

// The size bound of the image disk cache.
inline constexpr qint64 kImageDiskCacheBytes = 150ll * 1024 * 1024;

// Gives the engine's image loading a bounded disk cache and plain HTTP/1.1
// requests, without pipelining or HTTP/2 (either stalls image batches against
// some servers), and the "netimage" provider. Call once per engine, before it
// loads anything.
void installImageNetworkAccess(QQmlEngine& engine);

// How long an image's whole answer may take once its request is sent (and,
// with the connect limit, how long it may wait for a connection) before it is
// given up and, while still shown, asked once more that long later: the
// catalog session's receive limit unless changed (tests shorten it). Counts
// for the requests made after the call.
void setImageReceiveTimeout(std::chrono::milliseconds limit);

// The decoded size of an image of `original` pixels shown in `box` with the
// aspect kept (cropping to cover it, or fitting inside it): scaled down to the
// shown size, never up (the scene graph scales a small image up when drawing).
// An empty box dimension leaves that side free.
QSize decodedImageSize(const QSize& original, const QSize& box, bool crop);

class NetworkImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The provider address loading `url` at most at its own size, or an empty
    // one when it may not be loaded.
    Q_INVOKABLE QUrl providerSource(const QUrl& url, bool crop) const;
};

} // namespace velmora
