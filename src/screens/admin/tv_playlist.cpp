/*
 * Turns the bytes of an M3U playlist or a JSON report into channel objects, refusing input that is
 * too large or not valid UTF-8 before any parsing. A playlist is decoded, its header checked, and
 * its lines walked to pair an info line with a later https address. A report goes through the JSON
 * reader, and activatableHdChannels then joins its entries to the known channels by id. The
 * functions share no state beyond constant patterns and lists, and expected failures come back as
 * values.
 */
#include "screens/admin/tv_playlist.h"

#include "models/admin_tv_channel.h"
#include "utils/json_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace velmora {

namespace {

// Length of the valid sequence at i, or 0.
int sequenceLength(const QByteArray& bytes, qsizetype i)
{
    // The cast keeps bytes from 0x80 up positive where char is signed; the range comparisons below
    // depend on it.
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads start at C2 because C0 and C1 could only begin overlong forms. A continuation byte (80
    // to BF) in lead position falls through to the final else.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    // Tested before any further byte is read, so the reads below stay inside the array.
    if (i + length > bytes.size())
        return 0;
    // Only the second byte can have a narrowed range: E0 80 80 is refused because 80 is below A0,
    // while E0 A0 80 gives 3.
    const unsigned char second = at(i + 1);
    if (second < low || second > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        const unsigned char next = at(i + k);
        if (next < 0x80 || next > 0xBF)
            return 0;
    }
    return length;
}

const QRegularExpression& qualityPattern()
{
    // The word boundary after the p refuses "720px". The pattern is built on the first call and
    // reused afterwards.
    static const QRegularExpression pattern(
        QStringLiteral("(\\d{3,4})\\s*p\\b"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& frenchWordPattern()
{
    // There is no case-insensitive option, so callers must pass lower-cased text. "fr: sport"
    // matches; "afrique" does not, as its "fr" stands between letters.
    static const QRegularExpression pattern(
        QStringLiteral("(^|[^a-z])(fr|france|français|french)([^a-z]|$)"));
    return pattern;
}

const QRegularExpression& frenchM3uPattern()
{
    // Stricter than frenchWordPattern: a bare "fr" is not accepted, so the group "FR | Sport" does
    // not match.
    static const QRegularExpression pattern(QStringLiteral("(^|[^a-z])(france|french|français)([^a-z]|$)"));
    return pattern;
}

// The display name follows the last comma: "#EXTINF:-1,Info 720p" gives "Info 720p". A line
// without a comma comes back whole.
QString textAfterLastComma(const QString& line)
{
    const qsizetype comma = line.lastIndexOf(QLatin1Char(','));
    return comma < 0 ? line : line.mid(comma + 1);
}

// Why the reader refused the report, in the administrator's words.
QString syntaxDescription(const JsonError& error)
{
    switch (error.cause()) {
    case JsonError::Cause::TooDeep:
        return QStringLiteral("JSON trop imbriqué (plus de %1 niveaux).").arg(JsonDocument::maxDepth);
    case JsonError::Cause::BadNumber:
        return QStringLiteral("JSON invalide : nombre mal formé ou hors limites.");
    case JsonError::Cause::Empty:
        return QStringLiteral("JSON invalide : fichier vide.");
    case JsonError::Cause::BadUtf8:
        return QStringLiteral("UTF-8 invalide.");
    case JsonError::Cause::Other:
        break;
    }
    return QStringLiteral("JSON invalide : syntaxe incorrecte.");
}

} // namespace

QString jsonValueText(const TvChannel& value)
{
    // A text is returned without the JSON quotes that dump would put around it.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // The replace handler substitutes bytes that are not UTF-8, where the default one would throw.
    return QString::fromStdString(
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<QString> decodeStrictUtf8(const QByteArray& bytes, qsizetype* badOffset)
{
    // The index moves by whole sequences, so a reported offset is that of the sequence's first
    // byte, even when a later byte of it is the wrong one.
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequenceLength(bytes, i);
        if (length == 0) {
            if (badOffset)
                *badOffset = i;
            return std::nullopt;
        }
        i += length;
    }
    // Qt's own decoding would drop every leading mark; only one goes.
    const qsizetype skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // With this flag a second mark is kept as a character, so the one skipped by hand is the only
    // one lost.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return QString(decoder.decode(QByteArrayView(bytes).sliced(skip)));
}

std::optional<QByteArray> readLimitedFile(const QString& path, qint64 limit)
{
    const QFileInfo info(path);
    // A missing path and a directory both stop here, since isFile is false for them.
    if (!info.isFile() || info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file may have grown since it was measured: one byte past the limit is enough to refuse it.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<int> advertisedQuality(const QString& name)
{
    const auto match = qualityPattern().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // The group holds three or four digits, so the conversion cannot overflow: "Info 1080p" gives
    // 1080.
    return match.captured(1).toInt();
}

QString channelText(const TvChannel& channel, const char* key)
{
    // A value that is not an object gives an empty text instead of an exception.
    if (!channel.is_object())
        return {};
    const auto it = channel.find(key);
    if (it == channel.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

bool channelIsActive(const TvChannel& channel)
{
    if (!channel.is_object())
        return false;
    const auto it = channel.find("isActive");
    // The type is tested before get, which throws on a mismatch. A text "true" or a number 1
    // therefore counts as inactive.
    return it != channel.end() && it->is_boolean() && it->get<bool>();
}

bool hasFrenchHint(const TvChannel& channel)
{
    return frenchWordPattern().match(channelText(channel, "name").toLower()).hasMatch() ||
        frenchWordPattern().match(channelText(channel, "category").toLower()).hasMatch();
}

QString m3uAttr(const QString& infoLine, const QString& attribute)
{
    // A plain search: this runs several times per line of a 10 MB playlist.
    // The first place followed by a closing quote wins; past a place without
    // one, no later place has one either.
    const QString opening = attribute + QStringLiteral("=\"");
    const qsizetype at = infoLine.indexOf(opening, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype start = at + opening.size();
    const qsizetype end = infoLine.indexOf(QLatin1Char('"'), start);
    // A missing attribute, an unclosed one and an empty one all give an empty text; callers cannot
    // tell them apart.
    return end < 0 ? QString() : infoLine.mid(start, end - start);
}

bool isFrenchM3u(const QString& infoLine)
{
    static const QStringList languages = {QStringLiteral("fr"), QStringLiteral("fra"), QStringLiteral("fre"),
        QStringLiteral("french"), QStringLiteral("français")};
    static const QStringList countries = {
        QStringLiteral("fr"), QStringLiteral("fra"), QStringLiteral("france")};
    // The whole value must equal a listed code: "FR" passes once lower-cased, while
    // "French;English" does not and is left to the later tests.
    if (languages.contains(m3uAttr(infoLine, QStringLiteral("tvg-language")).toLower()))
        return true;
    if (countries.contains(m3uAttr(infoLine, QStringLiteral("tvg-country")).toLower()))
        return true;
    // Group and name are free text, so they are searched for a word instead of compared as a
    // whole.
    if (frenchM3uPattern().match(m3uAttr(infoLine, QStringLiteral("group-title")).toLower()).hasMatch())
        return true;
    return frenchM3uPattern().match(textAfterLastComma(infoLine).toLower()).hasMatch();
}

QString m3uGroup(const QString& groupTitle)
{
    const QString title = groupTitle.toLower();
    // Fragments match anywhere in the title: "cin" covers both "cinema" and "cinéma".
    const auto any = [&](std::initializer_list<const char*> words) {
        for (const char* word : words) {
            if (title.contains(QString::fromUtf8(word)))
                return true;
        }
        return false;
    };
    // The order of the tests decides when several fit: "Film series" becomes "Films" because that
    // test comes before the one for series.
    if (any({"sport"}))
        return QStringLiteral("Sport");
    if (any({"document", "discovery", "science"}))
        return QStringLiteral("Documentaires");
    if (any({"movie", "film", "cin"}))
        return QStringLiteral("Films");
    if (any({"series", "série", "serie"}))
        return QStringLiteral("Séries");
    return QStringLiteral("Autres");
}

std::variant<PlaylistWalk, QString> walkPlaylist(
    const QByteArray& bytes, const QSet<QString>& knownAddresses, bool strict)
{
    // Repeated here because this function also accepts bytes that did not come through
    // readPlaylistFile.
    if (bytes.size() > maxPlaylistBytes)
        return QStringLiteral("Fichier illisible ou supérieur à 10 Mo.");
    std::optional<QString> text = decodeStrictUtf8(bytes);
    if (!text)
        return QStringLiteral("Le fichier M3U n’est pas encodé en UTF-8 valide.");
    text->remove(QLatin1Char('\r'));
    // Splitting an empty text still gives one empty line, so first() is valid and an empty file
    // fails the header test.
    const QStringList lines = text->split(QLatin1Char('\n'));
    if (!lines.first().trimmed().startsWith(QLatin1String("#EXTM3U")))
        return QStringLiteral("En-tête M3U manquant.");

    PlaylistWalk walk;
    // Addresses accepted during this walk; knownAddresses holds those the caller already had.
    QSet<QString> taken;
    // The latest info line still waiting for its address. Accepting, excluding or finding a
    // duplicate uses it up.
    std::optional<QString> pending;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1String("#EXTINF:"))) {
            // A second info line before any address replaces the first, which then gives no entry.
            pending = line;
            continue;
        }
        // Blank lines and other # lines leave the pending info in place, so they may stand between
        // it and its address. An address with no info before it is skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || !pending)
            continue;
        // Addresses with another scheme are left out of both counters.
        if (!line.startsWith(QLatin1String("https://")))
            continue;
        const QString name = textAfterLastComma(*pending).trimmed();
        const std::optional<int> quality = advertisedQuality(name);
        // Strict mode wants both proofs: in a French group, "Info 576p" is excluded for its height
        // and "Info" for advertising none.
        if (strict && (!isFrenchM3u(*pending) || !quality || *quality < 720)) {
            ++walk.excluded;
            pending.reset();
            continue;
        }
        // This comes after the strict test, so a repeated address that fails that test counts as
        // excluded and not as a duplicate. Addresses are compared as exact text.
        if (knownAddresses.contains(line) || taken.contains(line)) {
            ++walk.duplicates;
            pending.reset();
            continue;
        }
        taken.insert(line);
        TvChannel entry = TvChannel::object();
        entry["name"] = name.toStdString();
        // ".mpd" counts anywhere in the address, query included; every other address is taken as
        // HLS.
        entry["sourceType"] = line.contains(QLatin1String(".mpd")) ? "DASH" : "HLS";
        entry["sourceUrl"] = line.toStdString();
        entry["category"] = m3uGroup(m3uAttr(*pending, QStringLiteral("group-title"))).toStdString();
        // A missing attribute is stored as an empty text, so the key is present in each entry.
        entry["logoUrl"] = m3uAttr(*pending, QStringLiteral("tvg-logo")).toStdString();
        entry["epgId"] = m3uAttr(*pending, QStringLiteral("tvg-id")).toStdString();
        walk.entries.append(std::move(entry));
        // At the limit the remaining lines are not walked, so the counters cover only what came
        // before.
        if (walk.entries.size() >= maxPlaylistEntries)
            break;
        pending.reset();
    }
    return walk;
}

std::variant<PlaylistWalk, QString> readPlaylistFile(
    const QString& path, const QSet<QString>& knownAddresses, bool strict)
{
    const std::optional<QByteArray> bytes = readLimitedFile(path, maxPlaylistBytes);
    // The empty result does not tell unreadable from too large, hence one message for both.
    if (!bytes)
        return QStringLiteral("Fichier illisible ou supérieur à 10 Mo.");
    return walkPlaylist(*bytes, knownAddresses, strict);
}

QString playlistSummary(const PlaylistWalk& walk, const QString& fileName)
{
    // The file name is cut to its last part, so a full path does not show in the sentence.
    return QStringLiteral(
        "%1 nouvelles entrées HTTPS détectées dans %2 (%3 doublons, %4 sans preuve FR + 720p "
        "ignorées).")
        .arg(walk.entries.size())
        .arg(QFileInfo(fileName).fileName())
        .arg(walk.duplicates)
        .arg(walk.excluded);
}

std::variant<QList<TvChannel>, QString> readHdReport(const QByteArray& bytes)
{
    if (bytes.size() > maxReportBytes)
        return QStringLiteral("Fichier illisible ou trop volumineux.");
    qsizetype bad = 0;
    // The decoded text is dropped; the call serves to validate the bytes and locate the first bad
    // one. The offset counts from 0 and includes a leading mark.
    if (!decodeStrictUtf8(bytes, &bad))
        return QStringLiteral("UTF-8 invalide à l’octet %1.").arg(bad);
    // The reader does not take a byte-order mark; the decoder above allows one.
    const qsizetype skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // A view on the caller's bytes, not a copy; they outlive the document, which is local to this
    // call.
    const std::string_view text(bytes.constData() + skip, static_cast<std::size_t>(bytes.size() - skip));
    try {
        const JsonDocument document = JsonDocument::parse(text);
        const JsonValue root = document.root();
        if (root.kind() != JsonValue::Kind::Object)
            return QStringLiteral("Liste channels manquante.");
        const std::optional<JsonValue> list = root.toObject().find("channels");
        if (!list || list->kind() != JsonValue::Kind::List)
            return QStringLiteral("Liste channels manquante.");
        const JsonArray array = list->toArray();
        // The count is checked before the list is reserved or any entry converted.
        if (array.size() > static_cast<std::size_t>(maxReportEntries))
            return QStringLiteral("Entrées invalides.");
        QList<TvChannel> entries;
        entries.reserve(static_cast<qsizetype>(array.size()));
        for (const JsonValue element : array) {
            // One bad entry refuses the whole report; entries are not skipped one by one.
            if (element.kind() != JsonValue::Kind::Object)
                return QStringLiteral("Entrées invalides.");
            const JsonObject entry = element.toObject();
            const auto isText = [&](std::string_view key) {
                const std::optional<JsonValue> value = entry.find(key);
                return value && value->kind() == JsonValue::Kind::Text;
            };
            // These three are required as texts. Other fields, such as the height, are optional
            // and stay in the converted entry for the functions below.
            if (!isText("id") || !isText("name") || !isText("categorySuggestion"))
                return QStringLiteral("Entrées invalides.");
            entries.append(entry.toOrderedJson());
        }
        return entries;
    } catch (const JsonError& error) {
        if (error.kind() == JsonError::Kind::Syntax)
            return syntaxDescription(error);
        return QStringLiteral("Entrées invalides.");
    }
}

QString reviewHeight(const TvChannel& entry)
{
    const auto it = entry.find("height");
    // A null height counts as absent. A number shows as its digits, so 1080 and "1080" read the
    // same.
    if (it == entry.end() || it->is_null())
        return QStringLiteral("?");
    return jsonValueText(*it);
}

QList<TvChannel> activatableHdChannels(const QList<TvChannel>& review, const QList<TvChannel>& channels)
{
    QHash<QString, const TvChannel*> byId;
    // The map points into channels, which must stay unchanged while it is used. When two channels
    // share an id, the later one replaces the earlier.
    for (const TvChannel& channel : channels)
        byId.insert(tvChannelIdText(channel), &channel);
    QSet<QString> seen;
    QList<TvChannel> eligible;
    static const QStringList sourceTypes = {
        QStringLiteral("HLS"), QStringLiteral("DASH"), QStringLiteral("OFFICIAL")};
    for (const TvChannel& entry : review) {
        const QString id = channelText(entry, "id");
        if (id.isEmpty() || seen.contains(id))
            continue;
        // Marked before the remaining tests, so if the first entry of an id is refused, a later
        // one with the same id is not tried.
        seen.insert(id);
        // An id with no known channel gives a null pointer, tested before it is used.
        const TvChannel* channel = byId.value(id);
        if (!channel || channelIsActive(*channel))
            continue;
        // This rule and the next read the report entry; the source type, address and rights note
        // below come from the channel itself.
        if (channelText(entry, "categorySuggestion") == QStringLiteral("Démonstration"))
            continue;
        const auto excluded = entry.find("excludedFromPublicCandidates");
        // Only a boolean true excludes; a missing field, null or the text "true" does not.
        if (excluded != entry.end() && excluded->is_boolean() && excluded->get<bool>())
            continue;
        if (!sourceTypes.contains(channelText(*channel, "sourceType")))
            continue;
        const auto url = channel->find("sourceUrl");
        if (url == channel->end() || !jsonValueText(*url).startsWith(QLatin1String("https://")))
            continue;
        if (channelText(*channel, "rightsNote").trimmed().isEmpty())
            continue;
        // The report's entry is kept, not the channel; its id is what links the two.
        eligible.append(entry);
    }
    return eligible;
}

} // namespace velmora
