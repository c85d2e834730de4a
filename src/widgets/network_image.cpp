#include "widgets/network_image.h"

#include "api/media_catalog_client.h"
#include "api/server_addresses.h"
#include "platform/heap.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QMutex>
#include <QQuickAsyncImageProvider>
#include <QQuickWindow>
#include <QSGTexture>
#include <QStandardPaths>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <utility>

namespace velmora {

bool isNetworkImageSource(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

namespace {

// The catalog session's limits, with its rule: a request waits for one of
// Qt's few connections to its host, and for that connection, at most connect
// + receive (the host is slow, not gone); once sent, its whole answer may take
// the receive limit, however it trickles. A host that accepts and then stalls
// or trickles would otherwise hold each of its connections, and every other
// image of that host, for good.
std::atomic<qint64> imageReceiveTimeoutMs{CatalogClientSettings{}.receiveTimeout.count()};
const qint64 kImageConnectTimeoutMs = CatalogClientSettings{}.connectTimeout.count();
// A poster given up is asked once more, a receive limit later, while it is
// still shown (its response not cancelled).
constexpr int kImageAttempts = 2;

class ImageNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override
    {
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
        // HTTP/1.1 only, as the HTTP session. Offered HTTP/2 over TLS, Qt 6.4
        // opens one connection to learn the server's protocol and queues the
        // rest; against a server without HTTP/2 some of a first burst of
        // images were then never sent at all.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        // The authorities the HTTP session trusts. A redirect keeps the
        // development CA within the origin it was given for. (Checking each
        // redirect ourselves, with the user-verified policy, left some of a
        // screenful of images pending for good here.)
        if (const auto tls = tlsConfigurationFor(request.url())) {
            request.setSslConfiguration(*tls);
            if (trustsDevelopmentCa(request.url()))
                request.setAttribute(
                    QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

class ImageNetworkAccessFactory : public QQmlNetworkAccessManagerFactory {
public:
    // The engine may call this from its image loading threads.
    QNetworkAccessManager* create(QObject* parent) override
    {
        auto* manager = new ImageNetworkAccessManager(parent);
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!base.isEmpty()) {
            auto* cache = new QNetworkDiskCache(manager);
            cache->setCacheDirectory(QDir(base).filePath(QStringLiteral("images")));
            cache->setMaximumCacheSize(kImageDiskCacheBytes);
            manager->setCache(cache);
        }
        return manager;
    }
};

ImageNetworkAccessFactory& imageNetworkAccessFactory()
{
    static ImageNetworkAccessFactory factory; // outlives every engine
    return factory;
}

const QString kProviderId = QStringLiteral("netimage");

// Decodes `bytes` as read from the network, at most at `box` (see
// decodedImageSize), in a format the scene graph uploads without converting.
QImage decodeImage(QByteArray bytes, const QSize& box, bool crop, QString* error)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = decodedImageSize(reader.size(), box, crop);
    if (size.isValid())
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return image;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Qt's own factory keeps the decoded picture for as long as the Image lives,
// beside the texture made of it. This one lets the pixels go once a texture
// holds them and keeps only the encoded bytes (mostly a small fraction of the
// decoded size): any later need (a rebuilt scene graph, a second window, a
// grab) decodes them again, at the same size. A large original shown small
// weighs more encoded than decoded: then the decoded picture is kept.
class ReleasingTextureFactory : public QQuickTextureFactory {
public:
    ReleasingTextureFactory(QByteArray encoded, const QSize& box, bool crop, QImage decoded)
        : keepDecoded_(encoded.size() >= decoded.sizeInBytes())
        , encoded_(keepDecoded_ ? QByteArray() : std::move(encoded))
        , box_(box)
        , crop_(crop)
        , size_(decoded.size())
        , byteCount_(int(decoded.sizeInBytes()))
        , image_(std::move(decoded))
    { }

    // On the render thread.
    QSGTexture* createTexture(QQuickWindow* window) const override
    {
        QImage image;
        {
            QMutexLocker lock(&mutex_);
            image = keepDecoded_ ? image_ : std::exchange(image_, QImage());
        }
        if (image.isNull())
            image = decodeImage(encoded_, box_, crop_, nullptr);
        if (image.isNull())
            return nullptr;
        // A texture of its own, not a place in the shared atlas: the atlas
        // is one window-sized texture that never shrinks, and the software
        // renderer keeps all of it in memory.
        return window->createTextureFromImage(image);
    }

    QSize textureSize() const override { return size_; }
    int textureByteCount() const override { return byteCount_; }

    // On any thread.
    QImage image() const override
    {
        {
            QMutexLocker lock(&mutex_);
            if (!image_.isNull())
                return image_;
        }
        return decodeImage(encoded_, box_, crop_, nullptr);
    }

private:
    const bool keepDecoded_;
    const QByteArray encoded_;
    const QSize box_;
    const bool crop_;
    const QSize size_;
    const int byteCount_;
    mutable QMutex mutex_;
    mutable QImage image_; // until the first texture, unless kept
};

// Loads in flight, over every loading thread. The allocator keeps the pages a
// burst of decoding freed for itself; once the last load of a burst has ended
// and none has started for a moment, they are given back.
std::atomic<int> loadsInFlight{0};
constexpr int kLoadsSettledMs = 500;

void loadStarted()
{
    ++loadsInFlight;
}

void loadEnded()
{
    if (--loadsInFlight != 0)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [app] {
            // One timer, on the GUI thread, gone with the application.
            static QPointer<QTimer> settled;
            if (!settled) {
                settled = new QTimer(app);
                settled->setSingleShot(true);
                settled->setInterval(kLoadsSettledMs);
                QObject::connect(settled, &QTimer::timeout, [] {
                    if (loadsInFlight == 0)
                        platform::releaseFreeHeap();
                });
            }
            settled->start();
        },
        Qt::QueuedConnection);
}

// One download and decode. Created and finished on the engine's image loading
// thread, whose event loop runs the reply.
class NetworkImageResponse : public QQuickImageResponse {
public:
    NetworkImageResponse(const QUrl& url, const QSize& box, bool crop)
        : box_(box)
        , crop_(crop)
    {
        if (!isNetworkImageSource(url)) {
            error_ = QStringLiteral("not a network image");
            QTimer::singleShot(0, this, [this] { emit finished(); });
            return;
        }
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &NetworkImageResponse::expire);
        loadStarted();
        loading_ = true;
        ask(url);
    }

    ~NetworkImageResponse() override
    {
        if (reply_)
            reply_->deleteLater();
        if (loading_)
            loadEnded();
    }

    QQuickTextureFactory* textureFactory() const override
    {
        if (image_.isNull())
            return nullptr;
        return new ReleasingTextureFactory(bytes_, box_, crop_, image_);
    }
    QString errorString() const override { return error_; }
    void cancel() override
    {
        cancelled_ = true;
        if (reply_) {
            reply_->abort();
        } else if (loading_ && deadline_.isActive()) {
            // Waiting to ask again: nothing is in flight.
            deadline_.stop();
            error_ = QStringLiteral("cancelled");
            end();
        }
    }

private:
    void ask(const QUrl& url)
    {
        url_ = url;
        ++attempts_;
        timedOut_ = false;
        // One manager per loading thread, deleted with it.
        static QThreadStorage<QNetworkAccessManager*> managers;
        if (!managers.hasLocalData())
            managers.setLocalData(imageNetworkAccessFactory().create(nullptr));
        reply_ = managers.localData()->get(QNetworkRequest(url));
        const qint64 receive = imageReceiveTimeoutMs.load();
        deadline_.start(int(kImageConnectTimeoutMs + receive));
        // The whole answer from the moment the request went out.
        connect(
            reply_, &QNetworkReply::requestSent, this, [this, receive] { deadline_.start(int(receive)); });
        connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            if (received > kMaxImageBytes && reply_) {
                tooLarge_ = true;
                reply_->abort();
            }
        });
        connect(reply_, &QNetworkReply::finished, this, &NetworkImageResponse::read);
    }

    void expire()
    {
        if (reply_) {
            timedOut_ = true;
            reply_->abort();
        } else if (!cancelled_) {
            ask(url_); // the retry's wait is over
        }
    }

    void read()
    {
        deadline_.stop();
        if (timedOut_ && !cancelled_ && attempts_ < kImageAttempts) {
            reply_->deleteLater();
            reply_ = nullptr;
            deadline_.start(int(imageReceiveTimeoutMs.load()));
            return;
        }
        if (tooLarge_) {
            error_ = QStringLiteral("image too large");
        } else if (timedOut_) {
            error_ = QStringLiteral("image host too slow");
        } else if (reply_->error() != QNetworkReply::NoError) {
            error_ = reply_->errorString();
        } else {
            bytes_ = reply_->readAll();
            image_ = decodeImage(bytes_, box_, crop_, &error_);
            if (image_.isNull())
                bytes_.clear();
        }
        reply_->deleteLater();
        reply_ = nullptr;
        end();
    }

    void end()
    {
        loading_ = false;
        loadEnded();
        emit finished();
    }

    // Posters and backdrops weigh far less; an answer past this is not read
    // into memory.
    static constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;

    QSize box_;
    bool crop_;
    QUrl url_;
    int attempts_ = 0;
    // Runs the wait for a connection, then the whole answer; between two
    // attempts, the wait before the next.
    QTimer deadline_;
    bool timedOut_ = false;
    bool cancelled_ = false;
    bool tooLarge_ = false;
    bool loading_ = false;
    QPointer<QNetworkReply> reply_;
    QByteArray bytes_;
    QImage image_;
    QString error_;
};

class NetworkImageProvider : public QQuickAsyncImageProvider {
public:
    // id: "crop/<address>" or "fit/<address>", the address base64url-encoded.
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override
    {
        const qsizetype slash = id.indexOf(QLatin1Char('/'));
        const QUrl url = QUrl::fromEncoded(QByteArray::fromBase64(
            id.mid(slash + 1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        return new NetworkImageResponse(url, requestedSize, id.left(slash) == QLatin1String("crop"));
    }
};

} // namespace

QSize decodedImageSize(const QSize& original, const QSize& box, bool crop)
{
    if (original.isEmpty())
        return {};
    double ratio = 0;
    const auto take = [&](int shown, int own) {
        if (shown <= 0)
            return;
        const double r = double(shown) / own;
        ratio = ratio == 0 ? r : crop ? std::max(ratio, r) : std::min(ratio, r);
    };
    take(box.width(), original.width());
    take(box.height(), original.height());
    if (ratio == 0 || ratio >= 1)
        return original;
    return {
        std::max(1, int(original.width() * ratio + 0.5)), std::max(1, int(original.height() * ratio + 0.5))};
}

QUrl NetworkImages::providerSource(const QUrl& url, bool crop) const
{
    if (!isNetworkImageSource(url))
        return {};
    return QUrl(QStringLiteral("image://%1/%2/%3")
                    .arg(kProviderId, crop ? QStringLiteral("crop") : QStringLiteral("fit"),
                        QString::fromLatin1(url.toEncoded().toBase64(
                            QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))));
}

void setImageReceiveTimeout(std::chrono::milliseconds limit)
{
    imageReceiveTimeoutMs = limit.count();
}

void installImageNetworkAccess(QQmlEngine& engine)
{
    if (!engine.networkAccessManagerFactory())
        engine.setNetworkAccessManagerFactory(&imageNetworkAccessFactory());
    if (!engine.imageProvider(kProviderId))
        engine.addImageProvider(kProviderId, new NetworkImageProvider);
}

} // namespace velmora
