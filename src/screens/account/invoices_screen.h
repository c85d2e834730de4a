#pragma once
// The invoices page ("/invoices"): the account's invoices, each one saved as
// a PDF file where the user chooses and then opened.
#include "models/account_models.h"
#include "state/screen_load.h"
#include "state/screen_state.h"
#include "state/user_action.h"

#include <QByteArray>
#include <QString>

namespace velmora {

// The path a chosen name is saved under: it always ends in ".pdf".
QString invoicePdfPath(const QString& chosen);
// Only bytes that begin like a PDF document are handed to the system's viewer.
bool looksLikePdf(const QByteArray& bytes);
// "Offre · 31/12/2025": the plan, then the issue date as received.
QString invoiceSubtitle(const QString& planName, const QDateTime& issuedAt);

// What became of downloaded invoice bytes handed to the person.
struct InvoiceSaving {
    bool dialogFailed = false; // the save dialog could not open (problem says why)
    QString problem; // empty: saved and opened, or the person cancelled
};
// Asks where to save the invoice, saves it there as a PDF file and opens it
// when its bytes are a PDF document.
InvoiceSaving saveInvoicePdf(const InvoiceInfo& invoice, const QByteArray& bytes);

class InvoicesState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* invoices READ invoices CONSTANT)
    Q_PROPERTY(QString downloadingId READ downloadingId NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit InvoicesState(QObject* parent = nullptr);

    RecordListModel* invoices() { return &invoices_.model(); }
    QString downloadingId() const { return downloadingId_; }
    QString emptyText() const;

    // The row's plan and date; the date read here keeps the zone its text carried.
    Q_INVOKABLE QString subtitle(int row) const;
    // Downloads the row's invoice, asks where to save it, saves it and opens
    // it; one at a time, and nothing is asked once the page is left.
    Q_INVOKABLE void download(int row);
    Q_INVOKABLE void back();

signals:
    void changed();

protected:
    void started() override;

private:
    void showSaving(const InvoiceInfo& invoice, const QByteArray& bytes);
    void setDownloadingId(const QString& id);

    ListLoad<InvoiceInfo> invoices_;
    QString downloadingId_;
    UserAction download_{this};
};

} // namespace velmora
