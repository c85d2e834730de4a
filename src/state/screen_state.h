#pragma once
// The base of every screen's state (FooState beside FooScreen.qml). Made by
// QML, it finds the container through the engine's AppState once the
// component is complete, then calls started(), where the screen binds its
// models to providers. Its subscriptions end with it.
#include "state/navigation.h"
#include "state/providers.h"
#include "state/record_list_model.h"
#include "state/value_holder.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velmora {

class ScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    // Known to the QML tooling, so that every state reads there as an object.
    // Derived states name it velmora::ScreenState: Qt 6.4's type registrar
    // finds a base class by its full name only.
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit ScreenState(QObject* parent = nullptr);
    ~ScreenState() override;

    // For a state made in C++ (tests): starts it on this container.
    void start(ProviderContainer& container);
    ProviderContainer* container() const { return container_; }

protected:
    // Called once, with the container known.
    virtual void started() = 0;

    // Calls onValue with the provider's value now and at every change, for as
    // long as this state lives.
    template <class P, class F>
    void watch(const P& provider, F onValue)
    {
        subscriptions_.push_back(container_->listen(provider, onValue));
        onValue(container_->read(provider));
    }
    // A model or holder that is a member of the derived state dies before
    // these subscriptions: the guard keeps a late change away from it.
    template <class T, class P>
    void bind(ListModelOf<T>& model, const P& provider)
    {
        watch(provider, [guard = QPointer<QObject>(&model), &model](const typename P::Value& value) {
            if (guard)
                model.show(value);
        });
    }
    template <class T, class P>
    void bind(ValueHolderOf<T>& holder, const P& provider)
    {
        watch(provider, [guard = QPointer<QObject>(&holder), &holder](const typename P::Value& value) {
            if (guard)
                holder.show(value);
        });
    }

    // The router; one that refuses every change until start-up installed it.
    Navigation& navigation() const;

    void classBegin() override { }
    void componentComplete() override;

private:
    ProviderContainer* container_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

} // namespace velmora
