#include "api/request_helpers.h"

namespace velmora::api {

QueryBuilder& QueryBuilder::add(const QString& name, const QString& value)
{
    params_.append({name, value});
    return *this;
}

QueryBuilder& QueryBuilder::add(const QString& name, const std::optional<QString>& value)
{
    if (value)
        add(name, *value);
    return *this;
}

QueryBuilder& QueryBuilder::add(const QString& name, qint64 value)
{
    return add(name, QString::number(value));
}

QueryBuilder& QueryBuilder::add(const QString& name, const std::optional<qint64>& value)
{
    if (value)
        add(name, *value);
    return *this;
}

QueryBuilder& QueryBuilder::addFlag(const QString& name, bool value)
{
    return add(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

QueryBuilder& QueryBuilder::addFlag(const QString& name, const std::optional<bool>& value)
{
    if (value)
        addFlag(name, *value);
    return *this;
}

nlohmann::ordered_json jsonTexts(const QStringList& texts)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QString& text : texts)
        array.push_back(text.toStdString());
    return array;
}

void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<QString>& value)
{
    if (value)
        body[key] = value->toStdString();
}

void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<qint64>& value)
{
    if (value)
        body[key] = *value;
}

void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<bool>& value)
{
    if (value)
        body[key] = *value;
}

void setNullable(nlohmann::ordered_json& body, const char* key, const std::optional<QString>& value)
{
    body[key] = value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json(nullptr);
}

void setNullable(nlohmann::ordered_json& body, const char* key, const std::optional<qint64>& value)
{
    body[key] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

QByteArray jsonBody(const nlohmann::ordered_json& body)
{
    // Texts come from QString, so they are valid UTF-8; replace guards the rest.
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace velmora::api
