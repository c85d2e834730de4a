/*
 * Turns a failed request into one French sentence for the user, chosen by the kind of failure
 * first and by the HTTP status after that.
 */
#include "api/http/friendly_error.h"

#include "api/http/http_error.h"

namespace velmora {

MessageError::MessageError(const QString& message)
    : std::runtime_error(message.toStdString())
{ }

QString friendlyErrorMessage(const std::exception& error)
{
    const auto* http = dynamic_cast<const http::HttpException*>(&error);
    // A MessageError ends here too: a caller that wants its own text must read message() instead.
    if (!http)
        return QStringLiteral("Une erreur est survenue. Réessaie.");
    switch (http->kind()) {
    case http::HttpErrorKind::connectionTimeout:
    case http::HttpErrorKind::connectionError:
        return QStringLiteral("Impossible de joindre le serveur. Vérifie ta connexion.");
    case http::HttpErrorKind::sendTimeout:
    case http::HttpErrorKind::receiveTimeout:
        return QStringLiteral("Le serveur met trop de temps à répondre. Réessaie.");
    default:
        break;
    }
    // The status is 0 when no answer came back, so such kinds, like a cancelled request, reach the
    // last sentence.
    const int status = http->statusCode();
    if (status >= 500)
        return QStringLiteral("Le serveur rencontre un problème. Réessaie dans un instant.");
    if (status == 401 || status == 403)
        return QStringLiteral("Accès non autorisé.");
    return QStringLiteral("Impossible de charger le contenu. Réessaie.");
}

QString friendlyErrorMessage(const std::exception_ptr& error)
{
    // Rethrowing gives access to the exception's real type; a null pointer or a type outside
    // std::exception gets the general sentence.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return friendlyErrorMessage(e);
    } catch (...) { }
    return QStringLiteral("Une erreur est survenue. Réessaie.");
}

} // namespace velmora
