/*
 * Lists the account's invoices and turns a chosen row into a PDF file on disk. started() loads the
 * list through the portal client; download() fetches one row's bytes in the single download_
 * action and hands them to showSaving(), which runs saveInvoicePdf(). That function asks for a
 * path, writes the file, checks the bytes and opens the result, returning problems as text in an
 * InvoiceSaving that showSaving() puts in a snack bar. downloadingId_ marks the row at work and is
 * cleared when download_ stops being busy.
 */
#include "screens/account/invoices_screen.h"

#include "api/account_portal_client.h"
#include "api/http/friendly_error.h"
#include "platform/file_services.h"
#include "screens/account/account_screen.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSaveFile>

namespace velmora {

QString invoicePdfPath(const QString& chosen)
{
    // The suffix is added, not exchanged: "mars.PDF" stays as it is, "mars.v2" becomes
    // "mars.v2.pdf".
    if (chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".pdf");
}

bool looksLikePdf(const QByteArray& bytes)
{
    return bytes.startsWith("%PDF-");
}

QString invoiceSubtitle(const QString& planName, const QDateTime& issuedAt)
{
    return planName + QStringLiteral(" · ") + accountDateLabel(issuedAt);
}

namespace {

// The reason the file could not be written, or empty.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // before that leaves an existing invoice file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A failed write gives -1 and a short one fewer bytes than asked; either way the partial
    // content is dropped.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

InvoiceSaving saveInvoicePdf(const InvoiceInfo& invoice, const QByteArray& bytes)
{
    std::optional<QString> chosen;
    try {
        chosen = platform::SaveFileDialog::instance().askSavePath(QStringLiteral("Enregistrer la facture"),
            invoice.label() + QStringLiteral(".pdf"), QStringLiteral("pdf"));
    } catch (const platform::PlatformError& error) {
        return {true, error.reason()};
    }
    // Cancelling is not a problem: the default result has an empty text, so showSaving() stays
    // silent.
    if (!chosen)
        return {};
    const QString path = invoicePdfPath(*chosen);
    QString problem = writeFile(path, bytes);
    // Saved as asked, but bytes of another kind never go to the system's viewer.
    if (problem.isEmpty() && !looksLikePdf(bytes))
        problem = QStringLiteral("le fichier reçu n'est pas un document PDF, il n'a pas été ouvert.");
    // Reached with an empty problem only when the file is written and starts with the PDF marker.
    // If opening fails, the saved file stays and only the reason is reported.
    if (problem.isEmpty()) {
        try {
            platform::FileOpener::instance().open(path);
        } catch (const platform::PlatformError& error) {
            problem = error.reason();
        }
    }
    if (!problem.isEmpty())
        qCWarning(lcUi).noquote() << "facture enregistrée avec un problème :" << problem;
    // The dialog did open, so dialogFailed is false even with a problem; showSaving() picks its
    // message prefix by this flag.
    return {false, problem};
}

InvoicesState::InvoicesState(QObject* parent)
    : ScreenState(parent)
    , invoices_([](const InvoiceInfo& invoice) { return invoice.id; })
{
    // Clears the mark in one place, for a finished download as well as a failed one.
    connect(&download_, &UserAction::busyChanged, this, [this] {
        if (!download_.busy())
            setDownloadingId({});
    });
}

QString InvoicesState::emptyText() const
{
    return QStringLiteral(
        "Aucune facture pour l'instant. Elles apparaîtront ici après ton premier paiement.");
}

void InvoicesState::started()
{
    ProviderContainer* c = container();
    invoices_.load(c, accountPortalClientProvider,
        [](AccountPortalClient& client) { return client.getInvoices(); },
        {.before = [c] { return portalTokenRead(*c); },
            .failed =
                [this](const std::exception_ptr&) {
                    postSnackBar(this, QStringLiteral("Impossible de charger les factures."));
                }});
}

QString InvoicesState::subtitle(int row) const
{
    if (row < 0 || row >= invoices_.model().count())
        return {};
    const InvoiceInfo invoice = invoices_.model().at(row);
    return invoiceSubtitle(invoice.planName, invoice.issuedAt);
}

void InvoicesState::download(int row)
{
    if (!container() || row < 0 || row >= invoices_.model().count())
        return;
    if (download_.busy())
        return;
    // A copy, so the name proposed for the file still belongs to this download if the list changes
    // meanwhile.
    const InvoiceInfo invoice = invoices_.model().at(row);
    const auto client = container()->read(accountPortalClientProvider);
    // Set before run(), because the end of the action is what clears it.
    setDownloadingId(invoice.id);
    download_.run([client, id = invoice.id] { return client->downloadInvoicePdf(id); },
        {.shown = [this, invoice](const QByteArray& bytes) { showSaving(invoice, bytes); },
            .failed =
                [this](const std::exception_ptr& error) {
                    postSnackBar(this,
                        QStringLiteral("Échec du téléchargement depuis le serveur : ") +
                            friendlyErrorMessage(error));
                }});
}

void InvoicesState::showSaving(const InvoiceInfo& invoice, const QByteArray& bytes)
{
    // The modal dialog runs a nested event loop, in which a sign-out may close the page.
    const QPointer<InvoicesState> self(this);
    const InvoiceSaving saving = saveInvoicePdf(invoice, bytes);
    // self is tested first: once the page is gone, nothing below may use this.
    if (!self || saving.problem.isEmpty())
        return;
    postSnackBar(this,
        saving.dialogFailed
            ? QStringLiteral("Échec de l'ouverture de la fenêtre d'enregistrement : ") + saving.problem
            : QStringLiteral("Fichier téléchargé mais échec de l'écriture/ouverture : ") + saving.problem);
}

void InvoicesState::back()
{
    // With no page to go back to, the home page is opened instead.
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

void InvoicesState::setDownloadingId(const QString& id)
{
    if (downloadingId_ == id)
        return;
    downloadingId_ = id;
    emit changed();
}

} // namespace velmora
