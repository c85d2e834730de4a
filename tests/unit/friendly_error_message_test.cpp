/*
 * Checks that a failure of any kind ends up as one of a few fixed French sentences. The first test
 * runs a table of error kinds and status codes through both ways of calling friendlyErrorMessage,
 * with the exception itself and with an exception_ptr. The second covers errors that are not HTTP
 * ones, which share a single general sentence.
 */
#include "api/http/friendly_error.h"

#include "api/http/http_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

using velmora::friendlyErrorMessage;
using velmora::http::HttpErrorKind;
using velmora::http::HttpException;

TEST(FriendlyErrorMessage, OneSentencePerOutcome)
{
    const QString unreachable = QStringLiteral("Impossible de joindre le serveur. Vérifie ta connexion.");
    const QString slow = QStringLiteral("Le serveur met trop de temps à répondre. Réessaie.");
    const QString serverFault = QStringLiteral("Le serveur rencontre un problème. Réessaie dans un instant.");
    const QString denied = QStringLiteral("Accès non autorisé.");
    const QString notLoaded = QStringLiteral("Impossible de charger le contenu. Réessaie.");
    // Status 0 stands in the rows that have no response code. The two `unknown` rows show that the
    // status counts as well as the kind: 502 gives the server sentence, 0 the loading one.
    const struct {
        HttpErrorKind kind;
        int status;
        QString expected;
    } cases[] = {
        {HttpErrorKind::connectionTimeout, 0, unreachable},
        {HttpErrorKind::connectionError, 0, unreachable},
        {HttpErrorKind::sendTimeout, 0, slow},
        {HttpErrorKind::receiveTimeout, 0, slow},
        {HttpErrorKind::badResponse, 500, serverFault},
        {HttpErrorKind::badResponse, 503, serverFault},
        {HttpErrorKind::unknown, 502, serverFault},
        {HttpErrorKind::badResponse, 401, denied},
        {HttpErrorKind::badResponse, 403, denied},
        {HttpErrorKind::badResponse, 404, notLoaded},
        {HttpErrorKind::badResponse, 499, notLoaded},
        {HttpErrorKind::cancelled, 0, notLoaded},
        {HttpErrorKind::badCertificate, 0, notLoaded},
        {HttpErrorKind::unknown, 0, notLoaded},
    };
    for (const auto& k : cases) {
        const HttpException error(k.kind, "GET", QStringLiteral("/api/x"), k.status);
        EXPECT_EQ(friendlyErrorMessage(error), k.expected) << toString(k.kind) << " " << k.status;
        EXPECT_EQ(friendlyErrorMessage(std::make_exception_ptr(error)), k.expected);
    }
}

TEST(FriendlyErrorMessage, AnyOtherError)
{
    const QString generic = QStringLiteral("Une erreur est survenue. Réessaie.");
    EXPECT_EQ(friendlyErrorMessage(std::runtime_error("x")), generic);
    // The error's own text is not shown; the general sentence replaces it.
    EXPECT_EQ(friendlyErrorMessage(velmora::MessageError(QStringLiteral("Connexion impossible"))), generic);
    // A thrown int has no std::exception base, so a handler for that type alone would miss it.
    EXPECT_EQ(friendlyErrorMessage(std::make_exception_ptr(42)), generic);
    // A null exception_ptr must be caught before any rethrow, since std::rethrow_exception
    // requires a non-null one.
    EXPECT_EQ(friendlyErrorMessage(std::exception_ptr()), generic);
}
