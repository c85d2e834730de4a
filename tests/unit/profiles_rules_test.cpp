// The profiles page's and the profile editor's decisions, and the avatars:
// the master tile, the add tile, the age rules, the avatar keys and choices.
#include "screens/profiles/profile_avatars.h"
#include "screens/profiles/profile_editor.h"
#include "screens/profiles/profile_selection_screen.h"
#include "snack_bars.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The name is derived from the id, so profile("a") is called "Nom a"; tests that care about the
// name set it afterwards.
Profile profile(const char* id, bool master = false)
{
    Profile p;
    p.id = QString::fromLatin1(id);
    p.name = QStringLiteral("Nom ") + p.id;
    p.isMaster = master;
    return p;
}

QStringList ids(const QList<Profile>& profiles)
{
    QStringList out;
    for (const Profile& p : profiles)
        out.append(p.id);
    return out;
}

// A null poster leaves posterUrl at its default, which lets a test tell an item without a poster
// from one whose poster text is blank.
LibraryItem profileItem(const char* id, const char* poster, QStringList genres = {})
{
    LibraryItem i;
    i.id = QString::fromLatin1(id);
    i.title = QStringLiteral("Titre ") + i.id;
    if (poster)
        i.posterUrl = QString::fromUtf8(poster);
    i.genres = std::move(genres);
    return i;
}

} // namespace

TEST(ProfileSelection, MasterTileAndOthers)
{
    struct Case {
        const char* what;
        QList<Profile> list;
        QString master; // "" for none
        QStringList others;
    };
    // Without a flagged profile the first in the list takes the master tile. With several flagged,
    // the first flagged one wins and the rest stay among the others: a, b*, c* gives b as master
    // and a, c as others.
    const Case cases[] = {
        {"empty", {}, "", {}},
        {"none flagged", {profile("a"), profile("b")}, "a", {"b"}},
        {"one flagged", {profile("a"), profile("b", true), profile("c")}, "b", {"a", "c"}},
        {"first flagged later", {profile("a"), profile("b", true), profile("c", true)}, "b", {"a", "c"}},
    };
    for (const Case& c : cases) {
        const auto master = masterProfile(c.list);
        // A missing master becomes a null QString, which Qt compares equal to the empty text used
        // in the table.
        EXPECT_EQ(master ? master->id : QString(), c.master) << c.what;
        if (master) {
            EXPECT_EQ(ids(otherProfiles(c.list)), c.others) << c.what;
        }
    }
}

TEST(ProfileSelection, AddTileWhileFewerThanFive)
{
    EXPECT_TRUE(offersAddTile(0));
    // Four profiles are the last count that still offers the tile; five and the out-of-range six
    // both hide it.
    EXPECT_TRUE(offersAddTile(4));
    EXPECT_FALSE(offersAddTile(5));
    EXPECT_FALSE(offersAddTile(6));
}

TEST(ProfileSelection, DebugLineAndDeleteTitle)
{
    Profile p = profile("a");
    p.name = QStringLiteral("Léa");
    // Without a preference the audio part reads "auto/fr" but the subtitle part just "auto"; a
    // stored language replaces the whole value.
    EXPECT_EQ(profileSelectedLine(p), "[PROFILE] Léa selected | audio=auto/fr | subtitle=auto");
    p.preferredAudioLanguage = QStringLiteral("en");
    p.preferredSubtitleLanguage = QStringLiteral("fr");
    EXPECT_EQ(profileSelectedLine(p), "[PROFILE] Léa selected | audio=en | subtitle=fr");
    EXPECT_EQ(deleteProfileTitle(QStringLiteral("Léa")), "Supprimer \"Léa\" ?");
}

TEST(ProfileSelection, UpdateSendsTheLibrariesAlwaysAndTheAgesWithThePolicy)
{
    ProfileEditorResult result;
    result.name = QStringLiteral("Léa");
    result.avatarKey = QStringLiteral("fox");
    result.restrictedLibraryIds = {QStringLiteral("b"), QStringLiteral("a")};
    result.maxContentAge = 12;
    result.allowUnratedContent = false;
    // The age limit of 12 is copied into the arguments in both rounds. What differs is
    // updateAgePolicy, which follows agePolicySupported, so the flag and not the value tells
    // whether the ages are to be updated.
    for (const bool policy : {false, true}) {
        result.agePolicySupported = policy;
        const UpdateProfileArgs args = profileUpdateArgs(result);
        EXPECT_EQ(args.restrictedLibraryIds, result.restrictedLibraryIds);
        EXPECT_EQ(args.updateAgePolicy, policy);
        EXPECT_EQ(args.maxContentAge, std::optional<qint64>(12));
        EXPECT_FALSE(args.updatePreferredAudioLanguage);
    }
}

TEST(ProfileEditor, AgeRules)
{
    struct Case {
        const char* what;
        AgeChoice from;
        std::optional<qint64> chosen;
        AgeChoice to;
    };
    // An AgeChoice pairs the limit with whether unrated content is allowed. Going from no limit to
    // a limit clears that permission, and 0 counts as a limit: {none, true} with 0 gives {0,
    // false}. Other changes keep the permission as it was, so {12, true} with 16 gives {16, true}.
    const Case cases[] = {
        {"none to a number clears unrated", {std::nullopt, true}, 12, {12, false}},
        {"none to all ages clears unrated", {std::nullopt, true}, 0, {0, false}},
        {"number to number keeps it", {12, true}, 16, {16, true}},
        {"number to none keeps it", {12, false}, std::nullopt, {std::nullopt, false}},
        {"none to none keeps it", {std::nullopt, true}, std::nullopt, {std::nullopt, true}},
        {"unknown stored age to a number keeps it", {14, true}, 18, {18, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseProfileAge(c.from, c.chosen), c.to) << c.what;

    // Collected in the order of the options, so the comparison covers both the wording and the
    // order of the tiles.
    QStringList labels;
    for (const auto& age : profileAgeOptions())
        labels.append(profileAgeLabel(age));
    EXPECT_EQ(labels, (QStringList{"Tous publics", "10 ans", "12 ans", "16 ans", "18 ans", "Sans limite"}));
}

TEST(ProfileEditor, UnknownStoredAgeSelectsNoTileAndIsKept)
{
    ProfileEditorState editor;
    Profile p = profile("a");
    // 14 isn't among the offered ages, which go from 12 straight to 16.
    p.maxContentAge = 14;
    editor.setProfile(QVariant::fromValue(p));
    // An empty QVariant stands for the option without a limit. It must not look chosen either, or
    // a stored 14 would be shown as no limit at all.
    for (const auto& age : profileAgeOptions())
        EXPECT_FALSE(editor.isChosenAge(age ? QVariant(*age) : QVariant()));
    // Changing another setting must leave the stored age alone, even though no tile represents it.
    editor.setAllowUnrated(false);
    EXPECT_EQ(editor.result().maxContentAge, std::optional<qint64>(14));
}

TEST(ProfileEditor, StepsNameAndResult)
{
    ProfileEditorState editor;
    // Spaces alone don't count as a name, so next() stays on step 0 and sets nameError.
    editor.setName(QStringLiteral("   "));
    editor.next();
    EXPECT_EQ(editor.step(), 0);
    EXPECT_EQ(editor.nameError(), "Entre un pseudo pour continuer.");
    // The text has 7 + 40 = 47 characters, of which 30 are kept.
    editor.setName(QStringLiteral("  Léa  ") + QString(40, QLatin1Char('x')));
    EXPECT_EQ(editor.name().size(), 30); // no 31st character
    editor.setName(QStringLiteral("  Léa  "));
    editor.next();
    EXPECT_EQ(editor.step(), 1);
    EXPECT_TRUE(editor.nameError().isEmpty());
    // Adopted before the next() that is expected to fail: a missing avatar is reported as a
    // notice, unlike the missing name, which sets nameError.
    test::SnackBars notices;
    notices.adopt(&editor);
    editor.next();
    EXPECT_EQ(editor.step(), 1);
    EXPECT_EQ(notices.texts, QStringList{"Choisis un avatar avant de continuer."});
    editor.chooseAvatar(QStringLiteral("image:http://x/a.jpg"));
    editor.next();
    EXPECT_EQ(editor.step(), 2);
    EXPECT_EQ(editor.caption(), "3/3 · Choisis les médiathèques");
    // Toggling a second time takes a library out again: b, a, c, a leaves b and c, hence the 2 in
    // the label and the order in the result.
    editor.toggleLibrary(QStringLiteral("b"));
    editor.toggleLibrary(QStringLiteral("a"));
    editor.toggleLibrary(QStringLiteral("c"));
    editor.toggleLibrary(QStringLiteral("a"));
    EXPECT_EQ(editor.advancedLabel(), "Réglages avancés · Médiathèques (2 masquées)");
    std::optional<ProfileEditorResult> result;
    // Connected before save(), since the handler runs while save() emits the signal; result stays
    // empty if finished isn't emitted.
    QObject::connect(&editor, &ProfileEditorState::finished, [&] { result = editor.result(); });
    editor.save();
    ASSERT_TRUE(result);
    // The spaces around the name entered earlier are gone in the result.
    EXPECT_EQ(result->name, "Léa");
    EXPECT_EQ(result->restrictedLibraryIds, (QStringList{"b", "c"}));
    EXPECT_TRUE(result->allowUnratedContent);
    EXPECT_FALSE(result->maxContentAge);
}

TEST(ProfileEditor, MasterLibrariesStayAsStored)
{
    ProfileEditorState editor;
    Profile p = profile("m", true);
    // For a master profile neither toggle reaches the result: "old" isn't removed and "new" isn't
    // added.
    p.restrictedLibraryIds = {QStringLiteral("old")};
    editor.setProfile(QVariant::fromValue(p));
    editor.toggleLibrary(QStringLiteral("old"));
    editor.toggleLibrary(QStringLiteral("new"));
    EXPECT_EQ(editor.result().restrictedLibraryIds, QStringList{"old"});
    EXPECT_EQ(advancedLibrariesLabel(0), "Réglages avancés · Médiathèques (0 masquées)");
}

TEST(ProfileAvatar, Keys)
{
    struct Case {
        const char* key;
        std::optional<QString> image;
        const char* builtIn;
    };
    // The image prefix is matched with its exact case and the address after it is trimmed; a blank
    // address means no image. Built-in keys are case-sensitive too, so "Moon" falls back to "fox".
    // An image key also resolves to "fox", which means avatarByKey has an answer for each key
    // tried here.
    const Case cases[] = {
        {"image: http://a/b.jpg ", QStringLiteral("http://a/b.jpg"), "fox"},
        {"image:   ", std::nullopt, "fox"},
        {"Image:http://a/b.jpg", std::nullopt, "fox"},
        {"moon", std::nullopt, "moon"},
        {"Moon", std::nullopt, "fox"},
        {"", std::nullopt, "fox"},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(profileAvatarImageUrl(key), c.image) << c.key;
        EXPECT_EQ(avatarByKey(key).key, QString::fromLatin1(c.builtIn)) << c.key;
    }
    EXPECT_EQ(avatarOptions().size(), 12);
    EXPECT_EQ(avatarByKey(QStringLiteral("bolt")).firstColour, 0xFFFFD54Fu);
}

TEST(ProfileAvatar, YouthPoolAndFallback)
{
    const QList<LibraryItem> films = {
        profileItem("f1", "p1", {"Animation"}), profileItem("f2", "p2", {"Drame"})};
    const QList<LibraryItem> series = {profileItem("s1", "p3", {"Pour les Kids"})};
    // Merged by id, a later copy in place.
    LibraryItem again = profileItem("a1", "new");
    // The newer a1 replaces the older one without moving, so the pool is a1 (poster "new"), a2. As
    // these lists aren't empty, films and series add nothing.
    const auto pool =
        avatarYouthPool({profileItem("a1", "old"), profileItem("a2", "x")}, {again}, {}, films, series);
    ASSERT_EQ(pool.size(), 2);
    EXPECT_EQ(pool[0].posterUrl, QStringLiteral("new"));
    // Nothing from the genres: films and series by their genre names.
    QStringList fallback;
    for (const LibraryItem& i : avatarYouthPool({}, {}, {}, films, series))
        fallback.append(i.id);
    // f1 matches by "Animation" and s1 by "Pour les Kids", where the matching word is only part of
    // the genre name; f2, a drama, is left out.
    EXPECT_EQ(fallback, (QStringList{"f1", "s1"}));
}

TEST(ProfileAvatar, ChoicesByGroupWithoutRepeats)
{
    // These four films yield one choice: f1 and f2 share an address once it is trimmed, f3's is
    // blank and f4 has none.
    const QList<LibraryItem> films = {profileItem("f1", " http://p/1 "), profileItem("f2", "http://p/1"),
        profileItem("f3", "  "), profileItem("f4", nullptr)};
    // Repeats are dropped within a group, not across groups, so the picture already listed under
    // films appears again under youth.
    const QList<LibraryItem> youth = {profileItem("f1", "http://p/1")};
    ItemDetail first;
    CastMember actor;
    actor.name = QStringLiteral("Ana");
    actor.character = QStringLiteral("Reine");
    actor.profileUrl = QStringLiteral("http://c/ana");
    CastMember plain;
    plain.name = QStringLiteral("Bo");
    plain.character = QStringLiteral("  ");
    plain.profileUrl = QStringLiteral("http://c/bo");
    first.cast = {actor, plain};
    ItemDetail second;
    CastMember renamed = actor;
    // Same picture as the first detail's actor but another character: the first entry stays,
    // labelled "Reine · Ana".
    renamed.character = QStringLiteral("Autre");
    second.cast = {renamed};
    const auto choices = avatarChoices(films, {}, youth, {first, second});
    ASSERT_EQ(choices.size(), 4);
    EXPECT_EQ(choices[0], (ProfileAvatarChoice{"image:http://p/1", "Titre f1", "Films"}));
    EXPECT_EQ(choices[1], (ProfileAvatarChoice{"image:http://p/1", "Titre f1", "Jeunesse"}));
    EXPECT_EQ(choices[2], (ProfileAvatarChoice{"image:http://c/ana", "Reine · Ana", "Personnages"}));
    // A blank character leaves the actor's name alone as the label, without a separator.
    EXPECT_EQ(choices[3], (ProfileAvatarChoice{"image:http://c/bo", "Bo", "Personnages"}));
    EXPECT_TRUE(avatarChoices({}, {}, {}, {}).isEmpty());
}
