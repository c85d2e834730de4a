/*
 * Turns a channel's id into text and compares ids in that form only.
 */
#include "models/admin_tv_channel.h"

#include <nlohmann/json.hpp>

namespace velmora {

QString tvChannelIdText(const nlohmann::ordered_json& channel)
{
    if (!channel.is_object())
        return {};
    const auto it = channel.find("id");
    if (it == channel.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // The replace handler keeps dump from throwing on invalid UTF-8, which an array or object id
    // could hold.
    return QString::fromStdString(it->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool hasTvChannelId(const nlohmann::ordered_json& channel, const QString& id)
{
    // Without the first test an empty id would match each channel that has none.
    return !id.isEmpty() && tvChannelIdText(channel) == id;
}

} // namespace velmora
