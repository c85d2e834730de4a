#pragma once

// What the clients' request methods share: optional query parameters in the
// method's order, and JSON bodies in the method's key order.

#include "api/http/url_encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::api {

class QueryBuilder {
public:
    QueryBuilder& add(const QString& name, const QString& value);
    // Left out when none.
    QueryBuilder& add(const QString& name, const std::optional<QString>& value);
    QueryBuilder& add(const QString& name, qint64 value);
    QueryBuilder& add(const QString& name, const std::optional<qint64>& value);
    // Written "true" or "false".
    QueryBuilder& addFlag(const QString& name, bool value);
    QueryBuilder& addFlag(const QString& name, const std::optional<bool>& value);

    const http::QueryParams& params() const { return params_; }
    operator const http::QueryParams&() const { return params_; }

private:
    http::QueryParams params_;
};

inline nlohmann::ordered_json jsonText(const QString& text)
{
    return text.toStdString();
}

nlohmann::ordered_json jsonTexts(const QStringList& texts);

// Sets body[key] only when the value is present.
void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<QString>& value);
void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<qint64>& value);
void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<bool>& value);
// Always sets body[key], to null when the value is none.
void setNullable(nlohmann::ordered_json& body, const char* key, const std::optional<QString>& value);
void setNullable(nlohmann::ordered_json& body, const char* key, const std::optional<qint64>& value);

// The UTF-8 bytes of a JSON body.
QByteArray jsonBody(const nlohmann::ordered_json& body);

} // namespace velmora::api
