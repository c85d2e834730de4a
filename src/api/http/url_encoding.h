#pragma once

#include "utils/url_origin.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace velmora::http {

// Ordered query parameters, names and values unencoded.
using QueryParams = QList<std::pair<QString, QString>>;

// A query component: ASCII letters, digits and "-._~" stay, a space becomes
// "+", every other byte of the UTF-8 form becomes "%XX" ("+" is sent as %2B).
QString encodeQueryComponent(const QString& text);
// The same for bytes that need not be UTF-8.
QString encodeQueryBytes(const QByteArray& bytes);
// The reverse: "+" reads as a space, "%XX" as its byte; a stray "%" stays.
QString decodeQueryComponent(QStringView text);
// The decoded bytes as they are, UTF-8 or not.
QByteArray decodeQueryBytes(QStringView text);
// "name=value" pairs joined by "&", each part encoded as a query component.
QString buildQuery(const QueryParams& params);

// Like encodeURIComponent: letters, digits and "-_.!~*'()" stay.
QString encodeUriComponent(const QString& text);

// An id as exactly one path segment. Throws std::invalid_argument for "",
// "." and "..", which would name another resource.
QString pathSegment(const QString& id);

// Scheme, host and port (the scheme's default when absent) are equal.
using velmora::sameOrigin;

} // namespace velmora::http
