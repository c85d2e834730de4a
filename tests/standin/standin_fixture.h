#pragma once

// A fresh stand-in per test, and the real clients signed in against it.

#include "api/account_portal_client.h"
#include "api/http/http_error.h"
#include "api/media_catalog_client.h"
#include "models/profile_models.h"

#include "run_task.h"
#include "standin_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace velmora::test {

inline const QString viewerEmail = QStringLiteral("spectateur@velmora.test");
inline const QString viewerPassword = QStringLiteral("Spectateur-2024");
inline const QString adminEmail = QStringLiteral("admin@velmora.test");
inline const QString adminPassword = QStringLiteral("Admin-2024");

class StandinTest : public ::testing::Test {
protected:
    explicit StandinTest(StandinProcess::Scheme scheme = StandinProcess::Scheme::http)
        : standin(scheme)
    { }

    StandinProcess standin;
    int catalogUnauthorized = 0;
    int portalUnauthorized = 0;

    std::shared_ptr<MediaCatalogClient> catalog(
        const QString& email, const QString& password, std::optional<QString> profileId = std::nullopt)
    {
        const QString token = runTask(MediaCatalogClient::login(email, password));
        return catalogWithToken(token, std::move(profileId));
    }
    std::shared_ptr<MediaCatalogClient> catalogWithToken(
        const QString& token, std::optional<QString> profileId = std::nullopt)
    {
        // The hook captures this, so a client must not be used after its fixture is gone.
        return MediaCatalogClient::create(
            token, [this] { ++catalogUnauthorized; }, std::move(profileId));
    }
    std::shared_ptr<MediaCatalogClient> viewer(
        std::optional<QString> profileId = QStringLiteral("pr-camille"))
    {
        return catalog(viewerEmail, viewerPassword, std::move(profileId));
    }
    std::shared_ptr<MediaCatalogClient> admin()
    {
        return catalog(adminEmail, adminPassword, QStringLiteral("pr-admin"));
    }
    AccountPortalClient portal(const QString& email, const QString& password)
    {
        return AccountPortalClient(
            runTask(AccountPortalClient::login(email, password)), [this] { ++portalUnauthorized; });
    }
};

// The status of the HttpException that the task fails with; 0 when it succeeds.
template <typename T>
int failureStatus(QCoro::Task<T> task)
{
    // HttpException alone becomes a number; another exception passes through and fails the test.
    // Zero is no HTTP status, so it can't be confused with an answer.
    try {
        runTask(std::move(task));
    } catch (const http::HttpException& error) {
        return error.statusCode();
    }
    return 0;
}

// The `error` text of a failed answer.
inline QString errorText(const http::HttpException& error)
{
    return error.body().errorText().value_or(QString());
}

} // namespace velmora::test
