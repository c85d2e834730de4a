#include "player/video_item.h"

#include "platform/video_engine_mpv.h"
#include "utils/log.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QtDebug>

#include <mutex>

#include "platform/mpv_library.h"

namespace velmora {

struct VideoItemLink {
    std::mutex mutex;
    VideoItem* item = nullptr;

    // Queues a call on the item if it still exists.
    template <typename... Args>
    void post(const char* method, Args... args)
    {
        std::lock_guard lock(mutex);
        if (item)
            QMetaObject::invokeMethod(item, method, Qt::QueuedConnection, args...);
    }
};

namespace {
void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(QByteArray(name))) : nullptr;
}
} // namespace

// Lives on the render thread. It keeps the engine's handle alive until its
// render context is freed, whatever becomes of the engine meanwhile.
class VideoRenderer final : public QQuickFramebufferObject::Renderer {
public:
    ~VideoRenderer() override { release(); }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override
    {
        if (!context_ && core_)
            createContext();
        // Colour only: the engine draws the picture without depth or stencil.
        return new QOpenGLFramebufferObject(size);
    }

    // The GUI thread is blocked here: the item and its engine can be read.
    void synchronize(QQuickFramebufferObject* item) override
    {
        auto* video = static_cast<VideoItem*>(item);
        link_ = video->link_;
        if (video->generation_ != generation_) {
            release();
            generation_ = video->generation_;
            core_ = video->engine_ ? video->engine_->core() : nullptr;
            if (core_)
                invalidateFramebufferObject(); // a new context is made with the next one
        }
    }

    void render() override
    {
        QOpenGLFramebufferObject* fbo = framebufferObject();
        if (!context_) {
            QOpenGLContext::currentContext()->functions()->glClearColor(0, 0, 0, 1);
            QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        platform::mpvLibrary().render_context_render(context_, params);
        link_->post("frameDrawn");
    }

private:
    void createContext()
    {
        mpv_opengl_init_params gl{procAddress, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (platform::mpvLibrary().render_context_create(&context_, core_->handle(), params) < 0) {
            qCWarning(lcPlayer, "rendu vidéo indisponible");
            context_ = nullptr;
            return;
        }
        // Called from libmpv's threads: only a queued update of the item.
        platform::mpvLibrary().render_context_set_update_callback(
            context_, [](void* link) { static_cast<VideoItemLink*>(link)->post("update"); }, link_.get());
        link_->post("renderContextReady", Q_ARG(quint64, generation_));
    }

    void release()
    {
        if (context_) {
            platform::mpvLibrary().render_context_set_update_callback(context_, nullptr, nullptr);
            platform::mpvLibrary().render_context_free(context_); // before the handle goes
            context_ = nullptr;
        }
        core_.reset();
    }

    // Kept until the render context is freed: libmpv calls back through it.
    std::shared_ptr<VideoItemLink> link_;
    quint64 generation_ = 0;
    std::shared_ptr<platform::MpvCore> core_;
    mpv_render_context* context_ = nullptr;
};

// libmpv draws into the framebuffer object the way OpenGL lays it out, which
// is how the item shows it: no mirroring.
VideoItem::VideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent)
    , link_(std::make_shared<VideoItemLink>())
{
    link_->item = this;
}

VideoItem::~VideoItem()
{
    std::lock_guard lock(link_->mutex);
    link_->item = nullptr;
}

QObject* VideoItem::engine() const
{
    return engine_.data();
}

void VideoItem::setEngine(QObject* engine)
{
    auto* mpv = qobject_cast<platform::MpvVideoEngine*>(engine);
    if (mpv == engine_)
        return;
    engine_ = mpv;
    ++generation_;
    emit engineChanged();
    update();
}

QQuickFramebufferObject::Renderer* VideoItem::createRenderer() const
{
    return new VideoRenderer();
}

void VideoItem::renderContextReady(quint64 generation)
{
    if (generation == generation_ && engine_)
        engine_->renderContextAttached();
}

void VideoItem::frameDrawn()
{
    ++framesDrawn_;
    emit framesDrawnChanged();
}

} // namespace velmora
