#pragma once
// The console's "Signalements" section (the viewers' problem reports, opened
// or marked as handled) and its "Factures" section (a client's invoices found
// by e-mail and saved as PDF files).
#include "models/account_models.h"
#include "models/media_models_lists.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QDateTime>

namespace velmora {

// "05/03/2026 à 21h07", on the clock of the zone the time carries (local for records).
QString reportDateLabel(const QDateTime& time);
// "0 signalement en attente", "2 signalements en attente".
QString pendingReportsLabel(qint64 count);
// The reason, who reported it and when: "Problème de son · signalé par Léa · 05/03/2026 à 21h07".
QString reportDetailLine(const ReportEntry& report);

class ReportsPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* reports READ reports CONSTANT)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)

public:
    explicit ReportsPanelState(QObject* parent = nullptr);

    RecordListModel* reports() { return &reports_.model(); }
    QString countLine() const { return pendingReportsLabel(reports_.model().count()); }

    Q_INVOKABLE void reload();
    // The lines of a row's record, so that they follow it when it changes in place.
    Q_INVOKABLE QString detail(const QVariant& record) const;
    // The comment when there is one to show, else "".
    Q_INVOKABLE QString comment(const QVariant& record) const;
    Q_INVOKABLE void openItem(const QString& reportId);
    // Takes the report off at once; a failure puts it back at the top.
    // Several reports are resolved side by side, each once.
    Q_INVOKABLE void resolve(const QString& reportId);

signals:
    void changed();

protected:
    void started() override;

private:
    ListLoad<ReportEntry> reports_;
    RecordActions resolves_{this};
};

class InvoicesAdminPanelState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* invoices READ invoices CONSTANT)
    // A search came back once: its empty text stays through a failed one.
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
    Q_PROPERTY(QString downloadingId READ downloadingId NOTIFY changed)

public:
    explicit InvoicesAdminPanelState(QObject* parent = nullptr);

    RecordListModel* invoices() { return &invoices_.model(); }
    bool hasResults() const { return invoices_.arrived(); }
    QString downloadingId() const { return downloadingId_; }

    // The address as typed; blanks around it are dropped, a blank one does nothing.
    Q_INVOKABLE void search(const QString& email);
    Q_INVOKABLE QString subtitle(const QVariant& record) const;
    // Downloads the row's invoice, asks where to save it, saves it and opens it.
    Q_INVOKABLE void download(int row);

signals:
    void changed();

protected:
    void started() override { }

private:
    ListLoad<InvoiceInfo> invoices_;
    QString downloadingId_;
    UserAction download_{this};
};

} // namespace velmora
