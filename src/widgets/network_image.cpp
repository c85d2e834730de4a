#include "widgets/network_image.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QStandardPaths>

namespace velmora {

bool isNetworkImageSource(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

namespace {

class ImageNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override
    {
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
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

} // namespace

void installImageNetworkAccess(QQmlEngine& engine)
{
    static ImageNetworkAccessFactory factory; // outlives every engine
    if (!engine.networkAccessManagerFactory())
        engine.setNetworkAccessManagerFactory(&factory);
}

} // namespace velmora
