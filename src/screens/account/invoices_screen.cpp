#include "screens/account/invoices_screen.h"

#include "api/account_portal_client.h"
#include "api/http/friendly_error.h"
#include "platform/file_services.h"
#include "screens/account/account_screen.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "utils/log.h"
#include "utils/start_detached.h"
#include "widgets/snack_bar_service.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSaveFile>

namespace velmora {

QString invoicePdfPath(const QString& chosen)
{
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

struct InvoicesFlow {
    static QCoro::Task<void> load(ProviderContainer* container, QPointer<InvoicesState> page)
    {
        co_await portalTokenRead(*container);
        if (!page)
            co_return;
        const auto client = container->read(accountPortalClientProvider);
        try {
            const QList<InvoiceInfo> invoices = co_await client->getInvoices();
            if (!page)
                co_return;
            page->invoices_.setRecords(invoices);
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "invoices load failed:" << error.what();
            if (!page)
                co_return;
            page->showSnackBar(QStringLiteral("Impossible de charger les factures."));
        }
        page->loading_ = false;
        emit page->changed();
    }

    // Runs to its end even when the page closes; only the page's part is skipped then.
    static QCoro::Task<void> download(
        ProviderContainer* container, QPointer<InvoicesState> page, InvoiceInfo invoice)
    {
        page->setDownloadingId(invoice.id);
        const auto client = container->read(accountPortalClientProvider);
        QByteArray bytes;
        try {
            bytes = co_await client->downloadInvoicePdf(invoice.id);
        } catch (const std::exception& error) {
            if (page) {
                page->showSnackBar(QStringLiteral("Échec du téléchargement depuis le serveur : ") +
                    friendlyErrorMessage(error));
                page->setDownloadingId({});
            }
            co_return;
        }

        std::optional<QString> chosen;
        try {
            chosen =
                platform::SaveFileDialog::instance().askSavePath(QStringLiteral("Enregistrer la facture"),
                    invoice.label() + QStringLiteral(".pdf"), QStringLiteral("pdf"));
        } catch (const platform::PlatformError& error) {
            if (page) {
                page->showSnackBar(QStringLiteral("Échec de l'ouverture de la fenêtre d'enregistrement : ") +
                    error.reason());
                page->setDownloadingId({});
            }
            co_return;
        }
        if (!chosen) {
            if (page)
                page->setDownloadingId({});
            co_return;
        }

        const QString path = invoicePdfPath(*chosen);
        QString problem = writeFile(path, bytes);
        if (problem.isEmpty() && !looksLikePdf(bytes)) {
            // Saved as asked, but bytes of another kind never go to the system's viewer.
            problem = QStringLiteral("le fichier reçu n'est pas un document PDF, il n'a pas été ouvert.");
        }
        if (problem.isEmpty()) {
            try {
                platform::FileOpener::instance().open(path);
            } catch (const platform::PlatformError& error) {
                problem = error.reason();
            }
        }
        if (!problem.isEmpty()) {
            qCWarning(lcUi) << "invoice saved with a problem:" << problem;
            if (page)
                page->showSnackBar(
                    QStringLiteral("Fichier téléchargé mais échec de l'écriture/ouverture : ") + problem);
        }
        if (page)
            page->setDownloadingId({});
    }
};

InvoicesState::InvoicesState(QObject* parent)
    : ScreenState(parent)
    , invoices_([](const InvoiceInfo& invoice) { return invoice.id; })
{ }

QString InvoicesState::emptyText() const
{
    return QStringLiteral(
        "Aucune facture pour l'instant. Elles apparaîtront ici après ton premier paiement.");
}

void InvoicesState::started()
{
    startDetached(InvoicesFlow::load(container(), this), lcUi());
}

QString InvoicesState::subtitle(int row) const
{
    if (row < 0 || row >= invoices_.count())
        return {};
    const InvoiceInfo invoice = invoices_.at(row);
    return invoiceSubtitle(invoice.planName, invoice.issuedAt);
}

void InvoicesState::download(int row)
{
    if (!container() || row < 0 || row >= invoices_.count())
        return;
    startDetached(InvoicesFlow::download(container(), this, invoices_.at(row)), lcUi());
}

void InvoicesState::back()
{
    if (!navigation().pop())
        navigation().go(QStringLiteral("/"));
}

void InvoicesState::showSnackBar(const QString& text, int durationMs)
{
    emit snackBar(text);
    if (SnackBarService* service = SnackBarService::of(qmlEngine(this)))
        service->show(text, durationMs);
}

void InvoicesState::setDownloadingId(const QString& id)
{
    if (downloadingId_ == id)
        return;
    downloadingId_ = id;
    emit changed();
}

} // namespace velmora
