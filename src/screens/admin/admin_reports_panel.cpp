/*
 * Drives two administrator lists: reports to resolve, and invoices found by e-mail address and
 * saved as PDF. Resolving removes the row at once and restores it if the server's deletion fails.
 * Downloads run one at a time, with downloadingId_ naming the current invoice. The row texts take
 * a QVariant and are empty when it holds another type of record.
 */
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

#include <QPointer>
#include <QQmlEngine>

namespace velmora {

QString reportDateLabel(const QDateTime& time)
{
    // An invalid time gives an empty text, so reportDetailLine() then ends right after its last
    // separator. A valid one reads "31/12/2025 à 14h05"; the quoted 'h' in the format is a literal
    // letter.
    if (!time.isValid())
        return {};
    // Records hold local time: date() and time() read the viewer's clock.
    return time.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
        time.time().toString(QStringLiteral("HH'h'mm"));
}

QString pendingReportsLabel(qint64 count)
{
    // Only the noun takes the plural: "1 signalement en attente", "3 signalements en attente".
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

QString ReportsPanelState::detail(const QVariant& record) const
{
    return record.canConvert<ReportEntry>() ? reportDetailLine(record.value<ReportEntry>()) : QString();
}

QString ReportsPanelState::comment(const QVariant& record) const
{
    // A report without a comment and a record of another type both read as empty.
    return record.canConvert<ReportEntry>() ? record.value<ReportEntry>().comment.value_or(QString())
                                            : QString();
}

void ReportsPanelState::openItem(const QString& reportId)
{
    const int row = reports_.model().indexOf(reportId);
    // The id is encoded as one path segment, so a slash in it cannot split the route.
    if (container() && row >= 0)
        navigation().push(QStringLiteral("/item/") + http::pathSegment(reports_.model().at(row).mediaItemId));
}

void ReportsPanelState::resolve(const QString& reportId)
{
    const int row = reports_.model().indexOf(reportId);
    // The guard is per report: a second press on the same one is ignored, while different reports
    // can be resolved side by side.
    if (!container() || row < 0 || resolves_.busy(reportId))
        return;
    // A full copy, because the row leaves the model before the request ends and a failure needs
    // the whole record back.
    const ReportEntry report = reports_.model().at(row);
    QList<ReportEntry> left = reports_.model().records();
    left.removeAt(row);
    reports_.model().setRecords(left);
    const auto client = container()->read(clientProvider);
    resolves_.of(report.id).run([client, id = report.id] { return client->deleteReport(id); },
        {.failed = [this, report](const std::exception_ptr& error) {
            qCWarning(lcUi) << "report resolve failed:" << friendlyErrorMessage(error);
            // The list is read afresh, since other rows may have gone meanwhile and an older copy
            // would bring them back. The report returns at the top: B failing out of A, B, C gives
            // B, A, C.
            QList<ReportEntry> back = reports_.model().records();
            back.prepend(report);
            reports_.model().setRecords(back);
            postSnackBar(this, QStringLiteral("Échec de la suppression."));
        }});
}

InvoicesAdminPanelState::InvoicesAdminPanelState(QObject* parent)
    : ScreenState(parent)
    , invoices_([](const InvoiceInfo& invoice) { return invoice.id; })
{
    // busyChanged also fires when a download starts, hence the test. Clearing here covers success
    // and failure alike.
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
    // A blank search leaves the current results in place.
    if (trimmed.isEmpty() || !c)
        return;
    invoices_.load(c, accountPortalClientProvider,
        [trimmed](AccountPortalClient& portal) { return portal.searchInvoicesByEmail(trimmed); },
        {.before = [c] { return portalTokenRead(*c); },
            .shown = [this](const QList<InvoiceInfo>&) { emit changed(); }});
}

QString InvoicesAdminPanelState::subtitle(const QVariant& record) const
{
    if (!record.canConvert<InvoiceInfo>())
        return {};
    const InvoiceInfo invoice = record.value<InvoiceInfo>();
    return invoiceSubtitle(invoice.planName, invoice.issuedAt);
}

void InvoicesAdminPanelState::download(int row)
{
    // The row number comes from the page and is checked against the list as it is now, which a new
    // search may have replaced.
    if (!container() || download_.busy() || row < 0 || row >= invoices_.model().count())
        return;
    // Copied, so a search made during the download cannot change which invoice is saved.
    const InvoiceInfo invoice = invoices_.model().at(row);
    const auto client = container()->read(accountPortalClientProvider);
    // Set before the run, so the id is known when busy turns on and the handler in the constructor
    // can clear it even if the action ends at once.
    downloadingId_ = invoice.id;
    emit changed();
    // Left for another section, the panel is gone and no save dialog opens.
    download_.run([client, id = invoice.id] { return client->downloadInvoicePdf(id); },
        {.shown =
                [this, invoice](const QByteArray& bytes) {
                    // The request succeeded, but saving can still fail; both cases share the same
                    // message prefix.
                    const InvoiceSaving saving = saveInvoicePdf(invoice, bytes);
                    if (!saving.problem.isEmpty())
                        postSnackBar(this, downloadFailure + saving.problem);
                },
            .failed =
                [this](const std::exception_ptr& error) {
                    qCWarning(lcUi) << "invoice download failed:" << friendlyErrorMessage(error);
                    // The viewer gets the server's own sentence when there is one, while the log
                    // line above keeps the general wording.
                    postSnackBar(this, downloadFailure + failureText(error));
                }});
}

} // namespace velmora
