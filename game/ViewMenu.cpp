/*
 * Builds the View menu afresh from the settings, which decide the ticks on the zoom items and the
 * gap outline.
 */
#include "ViewMenu.h"

#include "GameTexts.h"

namespace vornexa {

namespace {

MenuItem CheckItem(const std::string& label, int id, bool checked, Shortcut shortcut) {
    MenuItem item;
    item.label = label;
    item.id = id;
    item.checkable = true;
    item.checked = checked;
    item.shortcut = shortcut;
    return item;
}

}  // namespace

Menu ViewMenu(const Settings& settings) {
    const ViewTexts texts = ViewMenuTexts();
    Menu view{texts.menu, {}};
    for (int zoom = 1; zoom <= kZoomLargest; ++zoom) {
        // The texts count from 0 and the zooms from 1: zoom 2 takes texts.zoom[1], id 82 and
        // Ctrl+2.
        view.items.push_back(
            CheckItem(texts.zoom[zoom - 1], ZoomItem(zoom), settings.zoom == zoom, ZoomKey(zoom)));
    }
    view.items.push_back(CheckItem(texts.fit, kZoomFitItem, settings.zoom == kZoomFit, ZoomKey(kZoomFit)));
    MenuItem separator;
    separator.separator = true;
    view.items.push_back(separator);
    // Settings holds no fullscreen state, so this item starts unticked.
    view.items.push_back(CheckItem(texts.fullscreen, kFullscreenItem, false, kFullscreenKey));
    view.items.push_back(CheckItem(texts.markGap, kMarkGapItem, settings.markGap, Shortcut{}));
    return view;
}

}  // namespace vornexa
