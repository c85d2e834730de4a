// The engine's chapters by both roads: the "chapter-list" text, and the tree
// libmpv hands over, built here from the same JSON. Every time kept fits the
// seek bar, every label shows something, and when the text reads both roads
// keep the same times in the same order.
#include "fuzz_check.h"
#include "platform/video_engine_mpv.h"
#include "player/player_features.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mpv/client.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

using namespace velmora;

namespace {

// The tree of a JSON value, as libmpv would build it; it holds the parts.
struct Tree {
    // These are deques because push_back at the end never moves the elements already stored. Nodes
    // point straight into them, so a vector that grew would leave those pointers dangling. The
    // nodes are usable only while the Tree lives.
    std::deque<mpv_node_list> lists;
    std::deque<std::vector<mpv_node>> values;
    std::deque<std::vector<char*>> keys;
    std::deque<std::string> texts;

    // The pointer stays good because the stored string is never changed or moved afterwards.
    char* text(const QString& value)
    {
        texts.push_back(value.toStdString());
        return texts.back().data();
    }

    // Works depth first: an element's own storage is complete before its parent's is added.
    mpv_node of(const QJsonValue& value)
    {
        mpv_node node{};
        switch (value.type()) {
        case QJsonValue::Bool:
            node.format = MPV_FORMAT_FLAG;
            node.u.flag = value.toBool() ? 1 : 0;
            break;
        case QJsonValue::Double:
            // Every JSON number takes this form, whole ones included.
            node.format = MPV_FORMAT_DOUBLE;
            node.u.double_ = value.toDouble();
            break;
        case QJsonValue::String:
            node.format = MPV_FORMAT_STRING;
            node.u.string = text(value.toString());
            break;
        case QJsonValue::Array: {
            std::vector<mpv_node> own;
            for (const QJsonValue& element : value.toArray())
                own.push_back(of(element));
            // Stored only after the recursion, so back() is this array's vector and not a child's.
            // For [1,[2]], values[0] holds the 2, then values[1] holds the 1 and a node pointing
            // to lists[0].
            values.push_back(std::move(own));
            lists.push_back({int(values.back().size()), values.back().data(), nullptr});
            node.format = MPV_FORMAT_NODE_ARRAY;
            node.u.list = &lists.back();
            break;
        }
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            std::vector<mpv_node> own;
            std::vector<char*> names;
            for (auto it = object.begin(); it != object.end(); ++it) {
                // Value and key are pushed in the same turn, since a map pairs values[i] with
                // keys[i].
                own.push_back(of(it.value()));
                names.push_back(text(it.key()));
            }
            values.push_back(std::move(own));
            keys.push_back(std::move(names));
            lists.push_back({int(values.back().size()), values.back().data(), keys.back().data()});
            node.format = MPV_FORMAT_NODE_MAP;
            node.u.list = &lists.back();
            break;
        }
        default:
            node.format = MPV_FORMAT_NONE;
        }
        return node;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    QList<player::Chapter> chapters;
    // Stays true for text that reads but yields no chapters; the tree must then yield none either.
    bool read = true;
    try {
        chapters = player::parseEngineChapters(text);
    } catch (const std::runtime_error&) {
        // Refused text leaves the list empty, and the bytes still go on to the tree below. An
        // exception of another type would end the run.
        read = false;
    }
    for (const player::Chapter& chapter : chapters) {
        FUZZ_CHECK(chapter.startMs >= -qint64(1e12) && chapter.startMs <= qint64(1e12));
        FUZZ_CHECK(!chapter.label().trimmed().isEmpty());
    }
    // The target must lie strictly ahead, even from a position before zero: from 90000 ms, a
    // target of 90000 fails.
    for (const qint64 position : {qint64(0), qint64(1000), qint64(90'000), qint64(-5)}) {
        if (const std::optional<qint64> target = player::introTargetAt(chapters, position, true))
            FUZZ_CHECK(*target > position);
    }

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Bytes that are not JSON have no tree to build.
    if (document.isNull())
        return 0;
    Tree tree;
    const mpv_node root =
        tree.of(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    const QList<platform::EngineChapter> fromTree = platform::chaptersOf(root);
    for (const platform::EngineChapter& chapter : fromTree)
        FUZZ_CHECK(chapter.startMs >= -qint64(1e12) && chapter.startMs <= qint64(1e12));
    // libmpv's keys and texts are C strings: a NUL in one has no tree form.
    const bool cString = !bytes.contains('\0') && !bytes.contains("\\u0000");
    if (read && cString) {
        // The sizes come first, so that the index below stays inside both lists.
        FUZZ_CHECK(fromTree.size() == chapters.size());
        for (qsizetype i = 0; i < chapters.size(); ++i)
            FUZZ_CHECK(fromTree[i].startMs == chapters[i].startMs);
    }
    return 0;
}
