#pragma once
#include "platform/clock.h"
#include "services/windows_update_service.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace velmora {

// What the update host calls; the service's operations unless a test swaps them.
struct WindowsUpdateOperations {
    std::function<QCoro::Task<std::optional<WindowsUpdateInfo>>()> check;
    std::function<QCoro::Task<QString>(WindowsUpdateInfo, http::ProgressCallback)> download;
    std::function<QCoro::Task<void>(QString)> installAndQuit;

    static WindowsUpdateOperations service();
};

// State of the update host around every page: one check per run after the
// first frame, the offer, the download behind its progress dialog, and the
// installer hand-off or the error. The view opens and closes the dialogs on
// the signals and reports each answer back.
class WindowsUpdateHostState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool navigatorReady READ navigatorReady WRITE setNavigatorReady NOTIFY navigatorReadyChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY phaseChanged)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY offerChanged)
    Q_PROPERTY(QString offerNotes READ offerNotes NOTIFY offerChanged)
    Q_PROPERTY(bool offerMandatory READ offerMandatory NOTIFY offerChanged)
    Q_PROPERTY(bool progressKnown READ progressKnown NOTIFY progressChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY progressChanged)
    Q_PROPERTY(QString offerIntro READ offerIntro CONSTANT)
    Q_PROPERTY(QString offerOutro READ offerOutro CONSTANT)
    Q_PROPERTY(QString laterText READ laterText CONSTANT)
    Q_PROPERTY(QString updateText READ updateText CONSTANT)
    Q_PROPERTY(QString progressTitle READ progressTitle CONSTANT)
    Q_PROPERTY(QString progressIntro READ progressIntro CONSTANT)
    Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
    Q_PROPERTY(QString errorText READ errorText CONSTANT)
    Q_PROPERTY(QString okText READ okText CONSTANT)
public:
    enum class Phase {
        NotStarted,
        Checking,
        NoOffer, // final for this run
        Offered,
        Postponed, // final
        Downloading,
        Installing,
        Failed, // final
    };
    Q_ENUM(Phase)

    enum class Answer { UpdateNow, Later, NoAnswer };
    Q_ENUM(Answer)

    static constexpr int retryDelayMs = 500;

    explicit WindowsUpdateHostState(QObject* parent = nullptr);
    ~WindowsUpdateHostState() override;

    // On in Windows builds; elsewhere only when VELMORA_WINDOWS_UPDATE is "1" (tests, demos).
    static bool activeByDefault();
    void setOperations(WindowsUpdateOperations operations);

    bool active() const { return active_; }
    void setActive(bool active);
    bool navigatorReady() const { return navigatorReady_; }
    void setNavigatorReady(bool ready);
    Phase phase() const { return phase_; }
    bool checking() const { return checking_; }
    QString offerTitle() const;
    QString offerNotes() const { return offer_ ? offer_->notes : QString(); }
    bool offerMandatory() const { return offer_ && offer_->mandatory; }
    bool progressKnown() const { return progress_.has_value(); }
    double progress() const { return progress_.value_or(0.0); }
    QString progressLabel() const;
    QString offerIntro() const;
    QString offerOutro() const;
    QString laterText() const;
    QString updateText() const;
    QString progressTitle() const;
    QString progressIntro() const;
    QString errorTitle() const;
    QString errorText() const;
    QString okText() const;

    // Runs the check once the next frame of `window` has been drawn; only the
    // first call counts, and nothing happens while the host is inactive.
    Q_INVOKABLE void startAfterNextFrame(QQuickWindow* window);
    // Runs the check now (the first-frame callback; tests).
    Q_INVOKABLE void checkForUpdate();
    Q_INVOKABLE void answerOffer(Answer answer);
    // The progress dialog has closed, for whatever reason.
    Q_INVOKABLE void progressDialogClosed();

    // The progress shown for received / total bytes (none when total <= 0).
    static std::optional<double> progressFor(qint64 received, qint64 total);
    static QString progressLabelFor(std::optional<double> progress);

signals:
    void activeChanged();
    void navigatorReadyChanged();
    void phaseChanged();
    void offerChanged();
    void progressChanged();
    void offerRequested();
    void progressRequested();
    void progressCloseRequested();
    void errorRequested();

private:
    QCoro::Task<void> runCheck();
    QCoro::Task<void> downloadAndInstall(WindowsUpdateInfo info);
    void setPhase(Phase phase);
    void setProgress(std::optional<double> progress);
    void retryLater();
    void closeProgressDialog();

    WindowsUpdateOperations operations_;
    bool active_;
    bool navigatorReady_ = false;
    bool started_ = false;
    bool checking_ = false;
    bool progressOpen_ = false;
    Phase phase_ = Phase::NotStarted;
    std::optional<WindowsUpdateInfo> offer_;
    std::optional<double> progress_;
    platform::TimerHandle retry_;
};

} // namespace velmora
