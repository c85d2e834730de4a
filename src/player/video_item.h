#pragma once
#include <QPointer>
#include <memory>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickFramebufferObject>

namespace velmora {

namespace platform {
class MpvVideoEngine;
}

// How libmpv's threads and the render thread reach the item: through this,
// emptied when the item goes, since they may outlive it.
struct VideoItemLink;

// Draws the engine's picture through libmpv's render API on Qt's OpenGL
// context, letter-boxed inside the item. The render context is made on the
// render thread when the item first draws; the engine opens its stream only
// after that.
class VideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit VideoItem(QQuickItem* parent = nullptr);
    ~VideoItem() override;

    QObject* engine() const;
    void setEngine(QObject* engine);
    int framesDrawn() const { return framesDrawn_; }

    Renderer* createRenderer() const override;

signals:
    void engineChanged();
    void framesDrawnChanged();

private:
    friend class VideoRenderer;
    Q_INVOKABLE void renderContextReady(quint64 generation);
    Q_INVOKABLE void frameDrawn();

    QPointer<platform::MpvVideoEngine> engine_;
    std::shared_ptr<VideoItemLink> link_;
    quint64 generation_ = 1;
    int framesDrawn_ = 0;
};

} // namespace velmora
