#pragma once
// The live player page of one HLS channel: opens the address exactly as
// received and plays it at once, shows the engine's errors with a retry, one
// play/pause button, and leaves through a single stop.
#include "player/playback_awake.h"
#include "platform/video_engine.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace velmora {

// Space, select and the enter keys toggle play/pause on their key-down only.
bool togglesLivePlayback(int key, bool autoRepeat);

class LiveHlsPlayerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString sourceUrl READ sourceUrl WRITE setSourceUrl NOTIFY sourceUrlChanged)
    Q_PROPERTY(QObject* engine READ engineObject NOTIFY engineChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool closing READ closing NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    explicit LiveHlsPlayerState(QObject* parent = nullptr);
    ~LiveHlsPlayerState() override;

    QString name() const { return name_; }
    void setName(const QString& name);
    QString sourceUrl() const { return sourceUrl_; }
    void setSourceUrl(const QString& url);
    QObject* engineObject() const { return engine_.get(); }
    bool loading() const { return loading_; }
    bool closing() const { return closing_; }
    QString errorText() const { return error_; }
    bool playing() const { return playing_; }
    bool starting() const { return starting_; }

    // Creates the player, listens to its errors and opens the stream.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void close();
    Q_INVOKABLE bool togglesPlayback(int key, bool autoRepeat) const
    {
        return togglesLivePlayback(key, autoRepeat);
    }

    void classBegin() override { }
    void componentComplete() override { start(); }

signals:
    void nameChanged();
    void sourceUrlChanged();
    void engineChanged();
    void stateChanged();
    void playingChanged();
    // The page is to go: the stop is done.
    void leaveRequested();

private:
    void setPlaying(bool playing);
    QCoro::Task<void> runStart();
    QCoro::Task<void> runClose();

    QString name_;
    QString sourceUrl_;
    std::unique_ptr<platform::VideoEngine> engine_;
    PlaybackAwake awake_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool started_ = false;
    bool loading_ = true;
    bool closing_ = false;
    bool starting_ = false;
    bool playing_ = false;
    QString error_;
};

} // namespace velmora
