/*
 * Settles the choice once: an invalid QVariant means undecided, while false is valid.
 */
#include "screens/player/player_screen.h"

namespace velmora {

void PlayerScreenState::resolvePlayer()
{
    if (useNativePlayer_.isValid())
        return;
    useNativePlayer_ = false;
    emit useNativePlayerChanged();
}

} // namespace velmora
