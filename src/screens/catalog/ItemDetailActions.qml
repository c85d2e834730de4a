import QtQuick
import Velmora

// The item's actions: watch or resume, leave "Continuer à regarder", the
// trailer, the favorite, the problem report and the administrator's menu.
Flow {
    id: actions

    required property ItemDetailState itemState
    required property var detail
    signal trailerAsked()
    signal reportAsked()

    // Puts the focus on the first action shown: "Regarder" when there is
    // one (a series without a playable episode starts on its next action).
    function focusFirstAction() {
        for (let i = 0; i < actions.children.length; ++i) {
            const action = actions.children[i]
            if (action.visible && action.enabled && action.activeFocusOnTab) {
                action.forceActiveFocus()
                return true
            }
        }
        return false
    }

    objectName: "itemActions"
    spacing: 10

    AppButton {
        id: playButton
        objectName: "playButton"
        visible: actions.itemState.playButton !== ""
        variant: AppButton.Filled
        iconName: "play_arrow"
        text: actions.itemState.playButton === "resume" ? "Reprendre la lecture" : "Regarder"
        onClicked: actions.itemState.play()
    }
    AppButton {
        objectName: "removeContinueButton"
        visible: actions.itemState.hasEntry
        variant: AppButton.Outlined
        iconName: "remove_circle_outline"
        text: "Retirer de Continuer à regarder"
        onClicked: actions.itemState.removeFromContinueWatching()
    }
    AppButton {
        objectName: "trailerButton"
        visible: actions.itemState.trailerUrl !== ""
        variant: AppButton.Outlined
        iconName: "movie"
        text: "Bande-annonce"
        onClicked: actions.trailerAsked()
    }
    AppButton {
        objectName: "favoriteButton"
        variant: AppButton.Outlined
        iconName: favoriteState.favorite ? "favorite" : "favorite_border"
        iconColor: favoriteState.favorite ? Theme.gold : foregroundColor
        text: favoriteState.text
        enabled: !favoriteState.busy
        onClicked: favoriteState.toggle()
        FavoriteButtonState {
            id: favoriteState
            itemId: actions.detail.id
            isFavorite: actions.detail.isFavorite
        }
    }
    AppButton {
        objectName: "reportButton"
        variant: AppButton.Outlined
        iconName: "flag"
        text: "Signaler un problème"
        onClicked: actions.reportAsked()
    }
    AdminActionsButton {
        visible: actions.itemState.isAdmin
        itemId: actions.detail.id
        itemTitle: actions.detail.title
        isLocked: actions.detail.isLocked
        isSeries: actions.detail.isSeries
        color: Theme.text
        year: actions.detail.year
        overview: actions.detail.overview
        genres: actions.detail.genres
        posterUrl: actions.detail.posterUrl
    }
}
