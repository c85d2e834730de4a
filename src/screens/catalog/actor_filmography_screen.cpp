/*
 * Watches the library filtered on one person and passes each value to a list model, then tells the
 * card controller when a load has settled. The query is built when started runs, so the name has
 * to be set before; setName itself only stores and signals.
 */
#include "screens/catalog/actor_filmography_screen.h"

#include "screens/catalog/library_browse_screen.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"

#include <QPointer>

namespace velmora {

ActorFilmographyState::ActorFilmographyState(QObject* parent)
    : ScreenState(parent)
    , items_([](const LibraryItem& item) { return item.id; })
    , cards_(this)
{ }

void ActorFilmographyState::setName(const QString& name)
{
    name_ = name;
    emit inputsChanged();
}

GetLibraryArgs ActorFilmographyState::query() const
{
    GetLibraryArgs args;
    args.actor = name_;
    return args;
}

void ActorFilmographyState::started()
{
    // Set before the watches, so the cards have their backend when a callback runs.
    cards_.setBackend(makeMediaCardBackend(*container()));
    watch(currentUserProvider,
        [this](const std::optional<DecodedToken>& user) { cards_.setAdmin(user && user->isAdmin()); });
    watch(libraryProvider(query()),
        [this, guard = QPointer<QObject>(this)](const AsyncValue<QList<LibraryItem>>& value) {
            // The pointer is null once this object is gone; a late value then stops before
            // touching a member.
            if (!guard)
                return;
            items_.show(value);
            // Data may still be the old list during a reload, so the cards wait for its end.
            if (value.hasData() && !value.isLoading())
                cards_.listReloaded();
        });
}

void ActorFilmographyState::openItem(const QString& id)
{
    openItemPage(navigation(), id);
}

} // namespace velmora
