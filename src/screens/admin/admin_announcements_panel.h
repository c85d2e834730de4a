#pragma once
// The console's announcement drafts and history: a draft written here is
// published to every account or archived, and each change reloads both this
// list and the viewers' bell.
#include "models/announcement.h"
#include "state/providers.h"
#include "state/record_list_model.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QCoroTask>
#include <QVariantMap>

#include <functional>

namespace velmora {

// Every announcement the administrator's server holds, in server order.
extern const FutureProvider<QList<VelmoraAnnouncement>> adminAnnouncementsProvider;
// After any change to announcements: this list and the viewers' one reload.
void refreshAdminAnnouncements(ProviderContainer& container);

// "Archivée", "Publiée" or "Brouillon".
QString announcementStateLabel(const VelmoraAnnouncement& announcement);

// The message field's limit, in characters as the field counts them.
inline constexpr int announcementMessageLimit = 6000;

// An edit that took a text past `limit`: the part of what was typed or pasted
// that does not fit, as [start, end) of the new text, so that removing it
// keeps everything that was there. The edit is taken to end at `cursor` when
// the texts agree with that; otherwise the longest common start and end of
// the two texts frame it. None when the new text is within the limit.
struct TextSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};
std::optional<TextSpan> overflowOfEdit(
    const QString& before, const QString& after, qsizetype cursor, qsizetype limit);

class AnnouncementsPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // A draft, a publish or an archive runs: one change at a time.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The line under the form: an empty field or a failed change.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The list's status (loading, failed); its rows are `announcements`.
    Q_PROPERTY(RecordListModel* list READ list CONSTANT)
    Q_PROPERTY(RecordListModel* announcements READ announcements CONSTANT)
    Q_PROPERTY(int messageLimit READ messageLimit CONSTANT)

public:
    explicit AnnouncementsPanelState(QObject* parent = nullptr);

    bool busy() const { return change_.busy(); }
    QString errorText() const { return errorText_; }
    RecordListModel* list() { return &list_; }
    RecordListModel* announcements() { return &rows_; }
    int messageLimit() const { return announcementMessageLimit; }

    Q_INVOKABLE void retry();
    // overflowOfEdit for the message field: {start, end} to remove, or an
    // empty map when the text fits.
    Q_INVOKABLE QVariantMap messageOverflow(const QString& before, const QString& after, int cursor) const;
    Q_INVOKABLE void saveDraft(
        const QString& title, const QString& message, const QString& image, bool important);
    // action "publish" or "archive", once confirmed.
    Q_INVOKABLE void act(const QString& id, const QString& action);

signals:
    void changed();
    // A draft was stored: the fields are emptied.
    void draftSaved();

protected:
    void started() override;

private:
    void run(std::function<QCoro::Task<void>()> work, bool clearsForm);
    void showRows();

    ListModelOf<VelmoraAnnouncement> list_;
    ListModelOf<AdminAnnouncementRow> rows_{[](const AdminAnnouncementRow& r) { return r.id; }};
    UserAction change_{this};
    QString errorText_;
    // The form is as a saved draft left it: a press on it sends nothing and
    // says nothing (the second Enter of a quick double press).
    bool justSaved_ = false;
};

} // namespace velmora
