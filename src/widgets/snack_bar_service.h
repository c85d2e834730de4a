#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <deque>

class QQmlEngine;

namespace velmora {

// The window's snack bars: one shows at a time, for its duration (4 s by
// default), and the others wait in order. SnackBarHost draws the current one.
class SnackBarService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(int currentId READ currentId NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QString actionText READ actionText NOTIFY currentChanged)
public:
    static constexpr int defaultDurationMs = 4000;

    explicit SnackBarService(QObject* parent = nullptr);

    // The engine's service (the one its QML sees), for C++ callers.
    static SnackBarService* of(QQmlEngine* engine);

    // Queues a message; returns its id (actionTriggered names it).
    Q_INVOKABLE int show(
        const QString& text, int durationMs = defaultDurationMs, const QString& actionText = QString());
    // Hides the current message; the next one follows.
    Q_INVOKABLE void hideCurrent();
    // Hides the current message and drops the waiting ones.
    Q_INVOKABLE void clear();
    // The user chose the current message's action: reported, then hidden.
    Q_INVOKABLE void triggerAction();

    bool showing() const { return !queue_.empty(); }
    int currentId() const { return showing() ? queue_.front().id : 0; }
    QString text() const { return showing() ? queue_.front().text : QString(); }
    QString actionText() const { return showing() ? queue_.front().actionText : QString(); }
    int durationMs() const { return showing() ? queue_.front().durationMs : 0; }
    int pendingCount() const { return queue_.empty() ? 0 : int(queue_.size()) - 1; }

signals:
    void currentChanged();
    void actionTriggered(int id);

private:
    struct Message {
        int id = 0;
        QString text;
        int durationMs = defaultDurationMs;
        QString actionText;
    };
    void startCurrent();

    std::deque<Message> queue_;
    QTimer timer_;
    int nextId_ = 1;
};

} // namespace velmora
