/*
 * Resolves an avatar key to a built-in look or an image address, and builds the image choices from
 * the catalog. profileAvatarChoicesProvider drives the second part: five library reads supply the
 * films, series and youth pool, avatarCastSources picks titles from them, the details of those
 * titles are read, and avatarChoices joins posters and cast photos. The read helpers turn a
 * std::exception into an empty result, so one failed read shortens the list instead of losing it.
 * The pool and choice functions depend on their arguments alone.
 */
#include "screens/profiles/profile_avatars.h"

#include "api/media_catalog_client.h"
#include "state/app_state.h"

#include <QHash>
#include <QSet>

namespace velmora {

const QList<AvatarOption>& avatarOptions()
{
    // Static, so references handed out by avatarByKey stay valid. The first entry is also its
    // fallback, which makes the order matter. Colours put alpha first: 0xFFE8B54A is opaque, with
    // red E8, green B5 and blue 4A.
    static const QList<AvatarOption> options = {
        {QStringLiteral("fox"), QStringLiteral("pets"), 0xFFE8B54A, 0xFFB4562A},
        {QStringLiteral("astro"), QStringLiteral("rocket_launch"), 0xFF6C5CE7, 0xFF2D2E83},
        {QStringLiteral("star"), QStringLiteral("star"), 0xFF2DD4BF, 0xFF0E7C74},
        {QStringLiteral("ghost"), QStringLiteral("mood"), 0xFFE5484D, 0xFF7A1F22},
        {QStringLiteral("cat"), QStringLiteral("emoji_nature"), 0xFFF5A623, 0xFF8A4B00},
        {QStringLiteral("robot"), QStringLiteral("smart_toy"), 0xFF4A90D9, 0xFF1B3B66},
        {QStringLiteral("crown"), QStringLiteral("diamond"), 0xFFD4AF37, 0xFF5A4419},
        {QStringLiteral("leaf"), QStringLiteral("eco"), 0xFF4CAF50, 0xFF1B5E20},
        {QStringLiteral("flame"), QStringLiteral("local_fire_department"), 0xFFFF6B4A, 0xFF8A2A0E},
        {QStringLiteral("moon"), QStringLiteral("nightlight_round"), 0xFF7986CB, 0xFF283593},
        {QStringLiteral("music"), QStringLiteral("music_note"), 0xFFEC4899, 0xFF831843},
        {QStringLiteral("bolt"), QStringLiteral("bolt"), 0xFFFFD54F, 0xFF8D6E00},
    };
    return options;
}

const AvatarOption& avatarByKey(const QString& key)
{
    for (const AvatarOption& option : avatarOptions()) {
        if (option.key == key)
            return option;
    }
    // Image keys and the empty key end here too, so icon and colours have a value for whatever key
    // is asked.
    return avatarOptions().front();
}

std::optional<QString> profileAvatarImageUrl(const QString& key)
{
    static const QString prefix = QStringLiteral("image:");
    if (!key.startsWith(prefix))
        return std::nullopt;
    // Trimmed before the test, so "image:" followed by spaces counts as no image.
    const QString address = key.mid(prefix.size()).trimmed();
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

QString ProfileAvatars::imageUrl(const QString& key) const
{
    return profileAvatarImageUrl(key).value_or(QString());
}

namespace {

// Searches for word stems in the lowered genres, which covers several spellings at once: "famil"
// is found in both "Familial" and "Family", "jeun" in "Jeunesse".
bool looksYoung(const LibraryItem& item)
{
    QStringList lower;
    for (const QString& genre : item.genres)
        lower.append(genre.toLower());
    // The space keeps a stem from being found across the end of one genre and the start of the
    // next.
    const QString joined = lower.join(QLatin1Char(' '));
    for (const char* word : {"anim", "famil", "jeun", "kids"}) {
        if (joined.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// Appends up to max posters under one group. The group is part of the text kept in seen, so an
// address appears once per group but may return in another: a film's poster can stand under both
// "Films" and "Jeunesse".
void addPosterChoices(QList<ProfileAvatarChoice>& result, QSet<QString>& seen,
    const QList<LibraryItem>& items, const QString& group, int max)
{
    int added = 0;
    for (const LibraryItem& item : items) {
        if (added >= max)
            return;
        const QString address = trimmedOrEmpty(item.posterUrl);
        if (address.isEmpty())
            continue;
        const QString key = QStringLiteral("image:") + address;
        const QString seenText = group + QLatin1Char('|') + key;
        if (seen.contains(seenText))
            continue;
        seen.insert(seenText);
        result.append({key, item.title, group});
        // Counts only what was appended; items without a poster and duplicates do not use up the
        // limit.
        ++added;
    }
}

// A library read that never fails: popular first, then recent, then nothing.
QCoro::Task<QList<LibraryItem>> safeLibrary(
    std::shared_ptr<MediaCatalogClient> client, GetLibraryArgs args, qint64 limit)
{
    // The parameters are held by value in the coroutine's frame, so changing args here leaves the
    // caller's copy alone, and the client lives as long as the read.
    args.limit = limit;
    for (const char* sort : {"popular", "recent"}) {
        args.sort = QString::fromLatin1(sort);
        auto read = client->getLibrary(args);
        QList<LibraryItem> items;
        bool ok = true;
        try {
            items = co_await read;
        } catch (const std::exception&) {
            // The failure is only noted here because a catch handler may not contain co_await; the
            // loop makes the second attempt outside it.
            ok = false;
        }
        // An empty answer is still a success and ends the loop; "recent" is asked only when
        // "popular" has failed.
        if (ok)
            co_return items;
    }
    co_return {};
}

QCoro::Task<std::optional<ItemDetail>> safeDetail(std::shared_ptr<MediaCatalogClient> client, QString id)
{
    auto read = client->getItem(id);
    std::optional<ItemDetail> detail;
    try {
        detail = co_await read;
    } catch (const std::exception&) {
        // A failed title becomes an empty optional, which the provider skips while keeping the
        // other titles.
        detail.reset();
    }
    co_return detail;
}

GetLibraryArgs byType(const char* type)
{
    return {.type = QString::fromLatin1(type)};
}

GetLibraryArgs byGenre(const char* genre)
{
    return {.genre = QString::fromLatin1(genre)};
}

} // namespace

QList<LibraryItem> avatarYouthPool(const QList<LibraryItem>& animation, const QList<LibraryItem>& familial,
    const QList<LibraryItem>& family, const QList<LibraryItem>& films, const QList<LibraryItem>& series)
{
    QList<LibraryItem> pool;
    // Maps an id to its index in pool. The indexes stay right because the pool is only appended to
    // or overwritten in place.
    QHash<QString, qsizetype> place;
    for (const QList<LibraryItem>* list : {&animation, &familial, &family}) {
        for (const LibraryItem& item : *list) {
            if (const auto found = place.constFind(item.id); found != place.constEnd()) {
                pool[*found] = item;
            } else {
                place.insert(item.id, pool.size());
                pool.append(item);
            }
        }
    }
    if (!pool.isEmpty())
        return pool;
    for (const QList<LibraryItem>* list : {&films, &series}) {
        for (const LibraryItem& item : *list) {
            // Here the first copy of an id is kept, unlike the genre lists above, where a later
            // copy replaces it.
            if (looksYoung(item) && !place.contains(item.id)) {
                place.insert(item.id, pool.size());
                pool.append(item);
            }
        }
    }
    return pool;
}

QList<LibraryItem> avatarCastSources(
    const QList<LibraryItem>& youth, const QList<LibraryItem>& films, const QList<LibraryItem>& series)
{
    // mid copes with shorter lists, so there are at most 13 titles. One that is in both youth and
    // films is listed twice; avatarChoices then drops its repeated photos.
    return youth.mid(0, 5) + films.mid(0, 4) + series.mid(0, 4);
}

QList<ProfileAvatarChoice> avatarChoices(const QList<LibraryItem>& films, const QList<LibraryItem>& series,
    const QList<LibraryItem>& youth, const QList<ItemDetail>& details)
{
    QList<ProfileAvatarChoice> result;
    QSet<QString> seen;
    // The order of these calls is the order of the result, and the first choice matters: the
    // profile editor preselects it when no avatar is set.
    addPosterChoices(result, seen, films, QStringLiteral("Films"), 18);
    addPosterChoices(result, seen, series, QStringLiteral("Séries"), 18);
    addPosterChoices(result, seen, youth, QStringLiteral("Jeunesse"), 20);
    int cast = 0;
    for (const ItemDetail& detail : details) {
        for (const CastMember& member : detail.cast) {
            const QString address = trimmedOrEmpty(member.profileUrl);
            if (address.isEmpty())
                continue;
            const QString key = QStringLiteral("image:") + address;
            // The key goes in without a group, so a photo is offered once across all titles. It
            // cannot clash with the poster entries, which begin with their group's name.
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // Only decides whether there is a role to show: "Role · Actor" with one, "Actor"
            // without.
            const QString character = member.character.trimmed();
            const QString label =
                character.isEmpty() ? member.name : member.character + QStringLiteral(" · ") + member.name;
            result.append({key, label, QStringLiteral("Personnages")});
            // The limit spans all titles, not each one. With 18, 18 and 20 posters before it, the
            // list holds at most 84 choices.
            if (++cast >= 28)
                return result;
        }
    }
    return result;
}

const FutureProvider<QList<ProfileAvatarChoice>> profileAvatarChoicesProvider(
    "profileAvatarChoices",
    [](Ref ref) -> QCoro::Task<QList<ProfileAvatarChoice>> {
        const auto token = ref.watch(authTokenProvider);
        const auto* value = token.dataOrNull();
        const auto client = ref.watch(clientProvider);
        // Tested after both watches, so the client is a dependency even while there is no token. A
        // missing value and a value without a token both give an empty list.
        if (!value || !value->has_value())
            co_return {};
        // Eager tasks: the five reads run at once.
        auto filmsRead = safeLibrary(client, byType("MOVIE"), 28);
        auto seriesRead = safeLibrary(client, byType("SERIES"), 28);
        auto animationRead = safeLibrary(client, byGenre("Animation"), 24);
        auto familialRead = safeLibrary(client, byGenre("Familial"), 24);
        auto familyRead = safeLibrary(client, byGenre("Family"), 24);
        // Awaiting in turn costs no extra time, as all five reads are already under way.
        const QList<LibraryItem> films = co_await filmsRead;
        const QList<LibraryItem> series = co_await seriesRead;
        const QList<LibraryItem> animation = co_await animationRead;
        const QList<LibraryItem> familial = co_await familialRead;
        const QList<LibraryItem> family = co_await familyRead;
        const QList<LibraryItem> youth = avatarYouthPool(animation, familial, family, films, series);

        const QList<LibraryItem> sources = avatarCastSources(youth, films, series);
        // The detail reads are also started together, before the first is awaited.
        std::vector<QCoro::Task<std::optional<ItemDetail>>> reads;
        reads.reserve(sources.size());
        for (const LibraryItem& item : sources)
            reads.push_back(safeDetail(client, item.id));
        QList<ItemDetail> details;
        // Awaited in source order, not in order of arrival, so youth titles come first when the
        // limited cast places are filled.
        for (auto& read : reads) {
            if (auto detail = co_await read)
                details.append(std::move(*detail));
        }
        co_return avatarChoices(films, series, youth, details);
    },
    Lifetime::AutoDispose);

} // namespace velmora
