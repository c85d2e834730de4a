#pragma once
// The libraries page ("/tv/libraries"): a grid of large tiles, one per library
// the selected profile may see; a tile opens that library's catalogue.
#include "models/media_models_lists.h"
#include "state/screen_state.h"

#include <QMarginsF>
#include <QSizeF>
#include <QVariantMap>

namespace velmora {

// The grid's layout for the body's size (compact, narrow or wide).
struct LibraryGridLayout {
    bool compact = false;
    int columns = 4;
    double tileHeight = 168;
    double gap = 18; // between tiles, both directions
    QMarginsF margins{34, 18, 34, 34};

    friend bool operator==(const LibraryGridLayout&, const LibraryGridLayout&) = default;
};
LibraryGridLayout libraryGridLayout(QSizeF body);

// "1 contenu", "2 contenus": singular for 0 and 1.
QString libraryCountLabel(qint64 itemCount);

// Select, enter and numpad enter open a tile, on the key-down only; key
// repeats and every other key (the arrows) go on to the focus navigator.
bool opensLibraryTile(int key, bool autoRepeat);

class TvLibrariesState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* libraries READ libraries CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString failedText READ failedText CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit TvLibrariesState(QObject* parent = nullptr);

    RecordListModel* libraries() { return &libraries_; }
    QString title() const;
    QString failedText() const;
    QString emptyText() const;

    // {compact, columns, tileHeight, gap, left, top, right, bottom}
    Q_INVOKABLE QVariantMap gridLayout(double width, double height) const;
    Q_INVOKABLE QString countLabel(qint64 itemCount) const { return libraryCountLabel(itemCount); }
    Q_INVOKABLE bool opensTile(int key, bool autoRepeat) const { return opensLibraryTile(key, autoRepeat); }

    // Pushes "/library/<id>" with the library's name.
    Q_INVOKABLE void open(int row);
    // Back to the page below (the home screen).
    Q_INVOKABLE void back();

protected:
    void started() override;

private:
    ListModelOf<LibrarySummary> libraries_;
};

} // namespace velmora
