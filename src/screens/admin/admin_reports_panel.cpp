#include "screens/admin/admin_reports_panel.h"

#include "api/account_portal_client.h"
#include "api/http/friendly_error.h"
#include "api/http/url_encoding.h"
#include "api/media_catalog_client.h"
#include "platform/file_services.h"
#include "screens/account/invoices_screen.h"
#include "screens/admin/admin_console.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>

namespace velmora {

QString reportDateLabel(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    // Records hold local time: date() and time() read the viewer's clock.
    return time.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
        time.time().toString(QStringLiteral("HH'h'mm"));
}

QString pendingReportsLabel(qint64 count)
{
    return countLabel(count, QStringLiteral("signalement")) + QStringLiteral(" en attente");
}

QString reportDetailLine(const ReportEntry& report)
{
    return report.reasonLabel() + QStringLiteral(" · signalé par ") + report.profileName +
        QStringLiteral(" · ") + reportDateLabel(report.createdAt);
}

namespace {

const QString downloadFailure = QStringLiteral("Échec du téléchargement : ");

} // namespace

ReportsPanelState::ReportsPanelState(QObject* parent)
    : ScreenState(parent)
    , reports_([](const ReportEntry& report) { return report.id; })
{
    connect(&reports_.model(), &RecordListModel::countChanged, this, &ReportsPanelState::changed);
}

void ReportsPanelState::started()
{
    reports_.load(container(), clientProvider, [](MediaCatalogClient& client) { return client.getReports(); },
        {.failed = [this](const std::exception_ptr&) {
            postSnackBar(this, QStringLiteral("Impossible de charger les signalements."));
        }});
}

void ReportsPanelState::reload()
{
    reports_.reload();
}

QString ReportsPanelState::detail(int row) const
{
    return row >= 0 && row < reports_.model().count() ? reportDetailLine(reports_.model().at(row))
                                                      : QString();
}

QString ReportsPanelState::comment(int row) const
{
    if (row < 0 || row >= reports_.model().count())
        return {};
    return reports_.model().at(row).comment.value_or(QString());
}

void ReportsPanelState::openItem(int row)
{
    if (container() && row >= 0 && row < reports_.model().count())
        navigation().push(QStringLiteral("/item/") + http::pathSegment(reports_.model().at(row).mediaItemId));
}

void ReportsPanelState::resolve(int row)
{
    if (container() && row >= 0 && row < reports_.model().count())
        startDetached(sendResolve(this, reports_.model().at(row)), lcUi());
}

QCoro::Task<> ReportsPanelState::sendResolve(QPointer<ReportsPanelState> page, ReportEntry report)
{
    QList<ReportEntry> left = page->reports_.model().records();
    left.removeIf([&](const ReportEntry& r) { return r.id == report.id; });
    page->reports_.model().setRecords(left);
    const auto client = page->container()->read(clientProvider);
    bool ok = false;
    try {
        co_await client->deleteReport(report.id);
        ok = true;
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "report resolve failed:" << error.what();
    }
    if (ok || !page)
        co_return;
    QList<ReportEntry> back = page->reports_.model().records();
    back.prepend(report);
    page->reports_.model().setRecords(back);
    postSnackBar(page, QStringLiteral("Échec de la suppression."));
}

InvoicesAdminPanelState::InvoicesAdminPanelState(QObject* parent)
    : ScreenState(parent)
    , invoices_([](const InvoiceInfo& invoice) { return invoice.id; })
{
    connect(&download_, &UserAction::busyChanged, this, [this] {
        if (!download_.busy() && !downloadingId_.isEmpty()) {
            downloadingId_.clear();
            emit changed();
        }
    });
}

void InvoicesAdminPanelState::search(const QString& email)
{
    const QString trimmed = email.trimmed();
    ProviderContainer* c = container();
    if (trimmed.isEmpty() || !c)
        return;
    invoices_.load(c, accountPortalClientProvider,
        [trimmed](AccountPortalClient& portal) { return portal.searchInvoicesByEmail(trimmed); },
        {.before = [c] { return portalTokenRead(*c); },
            .shown = [this](const QList<InvoiceInfo>&) { emit changed(); }});
}

QString InvoicesAdminPanelState::subtitle(int row) const
{
    if (row < 0 || row >= invoices_.model().count())
        return {};
    const InvoiceInfo invoice = invoices_.model().at(row);
    return invoiceSubtitle(invoice.planName, invoice.issuedAt);
}

void InvoicesAdminPanelState::download(int row)
{
    if (!container() || download_.busy() || row < 0 || row >= invoices_.model().count())
        return;
    const InvoiceInfo invoice = invoices_.model().at(row);
    const auto client = container()->read(accountPortalClientProvider);
    downloadingId_ = invoice.id;
    emit changed();
    // Left for another section, the panel is gone and no save dialog opens.
    download_.run([client, id = invoice.id] { return client->downloadInvoicePdf(id); },
        {.shown =
                [this, invoice](const QByteArray& bytes) {
                    const InvoiceSaving saving = saveInvoicePdf(invoice, bytes);
                    if (!saving.problem.isEmpty())
                        postSnackBar(this, downloadFailure + saving.problem);
                },
            .failed =
                [this](const std::exception_ptr& error) {
                    qCWarning(lcUi) << "invoice download failed:" << friendlyErrorMessage(error);
                    postSnackBar(this, downloadFailure + failureText(error));
                }});
}

} // namespace velmora
