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

QString failureTextOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return failureText(e);
    } catch (...) {
        return friendlyErrorMessage(error);
    }
}

} // namespace

struct ReportsFlow {
    static QCoro::Task<void> load(QPointer<ReportsPanelState> page)
    {
        const auto ticket = page->loads_.next();
        page->loading_ = true;
        emit page->changed();
        const auto client = page->container()->read(clientProvider);
        bool ok = false;
        QList<ReportEntry> reports;
        try {
            reports = co_await client->getReports();
            ok = true;
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "reports load failed:" << error.what();
        }
        if (!page || !ticket.isLatest())
            co_return;
        page->loading_ = false;
        if (ok)
            page->setReports(reports);
        else
            postSnackBar(page, QStringLiteral("Impossible de charger les signalements."));
        emit page->changed();
    }

    static QCoro::Task<void> resolve(QPointer<ReportsPanelState> page, ReportEntry report)
    {
        QList<ReportEntry> left = page->reports_;
        left.removeIf([&](const ReportEntry& r) { return r.id == report.id; });
        page->setReports(left);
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
        QList<ReportEntry> back = page->reports_;
        back.prepend(report);
        page->setReports(back);
        postSnackBar(page, QStringLiteral("Échec de la suppression."));
    }
};

ReportsPanelState::ReportsPanelState(QObject* parent)
    : ScreenState(parent)
    , model_([](const ReportEntry& report) { return report.id; })
{ }

void ReportsPanelState::started()
{
    reload();
}

void ReportsPanelState::reload()
{
    if (container())
        startDetached(ReportsFlow::load(this), lcUi());
}

QString ReportsPanelState::detail(int row) const
{
    return row >= 0 && row < reports_.size() ? reportDetailLine(reports_.at(row)) : QString();
}

QString ReportsPanelState::comment(int row) const
{
    if (row < 0 || row >= reports_.size())
        return {};
    return reports_.at(row).comment.value_or(QString());
}

void ReportsPanelState::openItem(int row)
{
    if (container() && row >= 0 && row < reports_.size())
        navigation().push(QStringLiteral("/item/") + http::pathSegment(reports_.at(row).mediaItemId));
}

void ReportsPanelState::resolve(int row)
{
    if (container() && row >= 0 && row < reports_.size())
        startDetached(ReportsFlow::resolve(this, reports_.at(row)), lcUi());
}

void ReportsPanelState::setReports(QList<ReportEntry> reports)
{
    reports_ = std::move(reports);
    model_.setRecords(reports_);
    emit changed();
}

struct InvoicesAdminFlow {
    static QCoro::Task<void> search(QPointer<InvoicesAdminPanelState> page, QString email)
    {
        const auto ticket = page->searches_.next();
        page->searching_ = true;
        page->errorText_.clear();
        emit page->changed();
        ProviderContainer* container = page->container();
        co_await portalTokenRead(*container);
        if (!page || !ticket.isLatest())
            co_return;
        const auto portal = container->read(accountPortalClientProvider);
        bool ok = false;
        QList<InvoiceInfo> invoices;
        QString failure;
        try {
            invoices = co_await portal->searchInvoicesByEmail(email);
            ok = true;
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "invoice search failed:" << error.what();
            failure = friendlyErrorMessage(error);
        }
        if (!page || !ticket.isLatest())
            co_return;
        page->searching_ = false;
        if (ok) {
            page->invoices_.setRecords(invoices);
            page->hasResults_ = true;
        } else {
            page->errorText_ = failure;
        }
        emit page->changed();
    }
};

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
    if (trimmed.isEmpty() || !container())
        return;
    startDetached(InvoicesAdminFlow::search(this, trimmed), lcUi());
}

QString InvoicesAdminPanelState::subtitle(int row) const
{
    if (row < 0 || row >= invoices_.count())
        return {};
    const InvoiceInfo invoice = invoices_.at(row);
    return invoiceSubtitle(invoice.planName, invoice.issuedAt);
}

void InvoicesAdminPanelState::download(int row)
{
    if (!container() || download_.busy() || row < 0 || row >= invoices_.count())
        return;
    const InvoiceInfo invoice = invoices_.at(row);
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
                    postSnackBar(this, downloadFailure + failureTextOf(error));
                }});
}

} // namespace velmora
