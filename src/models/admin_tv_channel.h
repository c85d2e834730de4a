#pragma once

// Live-TV channels of the administration stay untyped JSON objects; only
// their id is read here, since servers send it as a text or as a number.

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

// The text form of a channel's `id`: a text unchanged, a number as written
// (5 gives "5", 5.0 gives "5.0"), a flag as "true" or "false"; the empty text
// when the key is missing or null or the channel is no object.
QString tvChannelIdText(const nlohmann::ordered_json& channel);

// Whether the channel's id, in its text form, is `id`.
bool hasTvChannelId(const nlohmann::ordered_json& channel, const QString& id);

} // namespace velmora
