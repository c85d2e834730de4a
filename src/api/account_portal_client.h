#pragma once

#include "api/http/http_session.h"
#include "models/account_models.h"
#include "models/content_request_models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmora {

// What a claimed sign-in code gives: the portal token, and the catalog token
// when the portal hands one out too.
struct LoginCodeTokens {
    QString portalToken;
    std::optional<QString> catalogToken;
};

// The message of a failed portal call for the administration screens: the
// answer's `error` text, "Une erreur est survenue" when its JSON object has
// none, "Impossible de joindre le portail." when no JSON object came back.
QString portalErrorText(const http::HttpException& error);

// The application's road to the account portal. One client per portal token;
// it never changes after construction. Copies share one HTTP session, and a
// request in flight keeps that session alive after the client is dropped.
//
// The class-level calls need no token: each makes its own bare session and
// fails with a MessageError carrying the French sentence to show. The
// methods fail with the HTTP client's HttpException or the reader's JsonError
// unchanged, except changeUserRole and sendEmail (MessageError, see
// portalErrorText). A 401 answer to a method first calls onUnauthorized.
class AccountPortalClient {
public:
    // baseUrl empty: portalBaseUrl().
    AccountPortalClient(
        std::optional<QString> token, std::function<void()> onUnauthorized, QString baseUrl = {});

    // ---- without a token ----
    // The portal token.
    static QCoro::Task<QString> login(QString email, QString password);
    // The portal's confirmation sentence.
    static QCoro::Task<QString> requestLoginCode(QString email);
    static QCoro::Task<LoginCodeTokens> claimLoginCode(QString email, QString code);
    static QCoro::Task<void> registerAccount(QString email, QString password);
    // The portal's confirmation sentence.
    static QCoro::Task<QString> resendVerification(QString email);

    // ---- with the portal token ----
    QCoro::Task<AccountInfo> getAccount() const;
    QCoro::Task<QList<InvoiceInfo>> getInvoices() const;
    // The answer's bytes exactly as sent; an empty answer fails.
    QCoro::Task<QByteArray> downloadInvoicePdf(QString invoiceId) const;
    QCoro::Task<QList<ContentSearchResult>> searchContent(QString text) const;
    QCoro::Task<void> requestContent(ContentSearchResult result) const;
    QCoro::Task<QList<ContentRequestItem>> getMyContentRequests() const;

    QCoro::Task<QList<AdminUserInfo>> getUsers(std::optional<QString> search = std::nullopt) const;
    QCoro::Task<void> changeUserRole(QString userId, QString role) const;
    QCoro::Task<void> resetUserPassword(QString userId) const;
    // audience "single" with an address, or "all" without; the number of recipients.
    QCoro::Task<qint64> sendEmail(
        QString audience, std::optional<QString> email, QString message, QString subject) const;
    QCoro::Task<QList<InvoiceInfo>> searchInvoicesByEmail(QString email) const;
    QCoro::Task<QList<ContentRequestItem>> getAllContentRequests(
        std::optional<QStringList> statuses = std::nullopt) const;
    QCoro::Task<void> updateContentRequestStatus(QString requestId, QString status) const;

private:
    http::HttpSession session_;
};

} // namespace velmora
