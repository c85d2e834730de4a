/*
 * Gives QML a writable person name, the list of matching titles and the controller of their cards.
 * The list and the controller are members, so their pointers stay the same for the object's life
 * while their contents change, which is why both properties are constant.
 */
#pragma once
// The filmography of one person ("/actor"): every title of the catalog the
// person appears in, as poster cards.
#include "api/catalog_viewer_args.h"
#include "models/media_models.h"
#include "screens/catalog/media_card.h"
#include "state/screen_state.h"

namespace velmora {

class ActorFilmographyState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY inputsChanged)
    Q_PROPERTY(RecordListModel* items READ items CONSTANT)
    Q_PROPERTY(MediaCardController* cards READ cards CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit ActorFilmographyState(QObject* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    RecordListModel* items() { return &items_; }
    MediaCardController* cards() { return &cards_; }
    QString emptyText() const { return QStringLiteral("Rien dans ta bibliothèque avec cette personne."); }

    // Built afresh from the current name on each call.
    GetLibraryArgs query() const;

    Q_INVOKABLE void openItem(const QString& id);

signals:
    // Sent on each setName, even when the name is the same.
    void inputsChanged();

protected:
    void started() override;

private:
    QString name_;
    ListModelOf<LibraryItem> items_;
    MediaCardController cards_;
};

} // namespace velmora
