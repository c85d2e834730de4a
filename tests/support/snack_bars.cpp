/*
 * Records the text and duration of each message the engine's snack-bar service shows, in two lists
 * with matching indexes. The constructors connect the recorder, so messages shown earlier are not
 * caught.
 */
#include "snack_bars.h"

#include "app_bootstrap.h"
#include "widgets/snack_bar_service.h"

#include <QQmlComponent>
#include <QQmlContext>

namespace velmora::test {

SnackBars::SnackBars()
    : own_(std::make_unique<QQmlEngine>())
    , engine_(own_.get())
{
    AppBootstrap::prepareEngine(*engine_);
    QQmlComponent module(engine_);
    module.setData("import QtQml\nimport Velmora\nQtObject {}", QUrl());
    // The object is dropped at once; creating it makes the engine load the import.
    std::unique_ptr<QObject>(module.create()).reset();
    listen();
}

SnackBars::SnackBars(QQmlEngine& engine)
    : engine_(&engine)
{
    listen();
}

SnackBars::~SnackBars() = default;

void SnackBars::adopt(QObject* state)
{
    QQmlEngine::setContextForObject(state, engine_->rootContext());
}

void SnackBars::listen()
{
    service_ = SnackBarService::of(engine_);
    if (!service_)
        return;
    QObject::connect(service_, &SnackBarService::currentChanged, &receiver_, [this] {
        if (!service_->showing())
            return;
        // Read before hideCurrent() lets the message go.
        texts << service_->text();
        durationsMs << service_->durationMs();
        service_->hideCurrent();
    });
}

} // namespace velmora::test
