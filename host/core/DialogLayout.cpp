/*
 * Integer arithmetic on pixel sizes that keeps no state: it makes room for an editor below the
 * dialog's present client area, widens the client for a device box and converts device pixels to
 * layout units.
 */
#include "host/core/DialogLayout.hpp"

namespace host {

EditorPlacement PlaceEditor(const DialogGeometry& dialog, int editorWidthPx, int editorHeightPx)
{
    const int margin = dialog.comboLeftInWindowPx;
    EditorPlacement placement{};
    placement.clientWidthPx = dialog.clientWidthPx;
    // With margin 12 and an editor 400 wide, a client of 300 becomes 424 and grows by 124; one of
    // 500 stays and grows by 0.
    if (dialog.clientWidthPx < 2 * margin + editorWidthPx) {
        placement.clientWidthPx = 2 * margin + editorWidthPx;
    }
    placement.growthWidthPx = placement.clientWidthPx - dialog.clientWidthPx;
    placement.growthHeightPx = margin + editorHeightPx;
    placement.clientHeightPx = dialog.clientHeightPx + placement.growthHeightPx;
    placement.editorXPx = margin;
    placement.editorYPx = dialog.clientHeightPx;
    return placement;
}

int ClientWidthForDeviceBox(int clientWidthPx, int comboLeftPx, int comboWidthPx)
{
    const int needed = 2 * comboLeftPx + comboWidthPx;
    return clientWidthPx < needed ? needed : clientWidthPx;
}

int WidgetUnitsFor(int devicePx, int scaleFactor)
{
    if (scaleFactor <= 1 || devicePx <= 0) {
        return devicePx;
    }
    // Rounds up: 101 pixels at scale 2 give 102 / 2 = 51 units, where plain division would lose a
    // pixel.
    return (devicePx + scaleFactor - 1) / scaleFactor;
}

}  // namespace host
