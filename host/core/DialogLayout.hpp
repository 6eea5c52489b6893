// The main dialog's arithmetic for making room for the plug-in's editor.
#pragma once

namespace host {

struct DialogGeometry {
    int comboLeftInWindowPx;  // combo box's left edge - window's outer left edge (frame included)
    int clientWidthPx;
    int clientHeightPx;
};

struct EditorPlacement {
    int clientWidthPx;   // client width after the layout; never narrower than before
    int clientHeightPx;  // client height after the layout
    int growthWidthPx;   // how much the window widens
    int growthHeightPx;  // how much the window grows in height: m + editor height
    int editorXPx;       // editor's position in client coordinates: (m, old client height)
    int editorYPx;
};

// With margin m = the combo box's distance from the window's left edge, the
// client area widens to exactly 2m + editor width when it is narrower, and
// grows in height by m + editor height; the editor sits at (m, H), H being
// the client height before, so it has m to its left, at least m to its
// right and m below it.
EditorPlacement PlaceEditor(const DialogGeometry& dialog, int editorWidthPx, int editorHeightPx);

// The client width that holds a device box comboWidthPx wide whose left
// edge is comboLeftPx into the client area, with as much room on its right
// as on its left; clientWidthPx when that holds it already.
int ClientWidthForDeviceBox(int clientWidthPx, int comboLeftPx, int comboWidthPx);

// GTK lays out in units of scaleFactor device pixels (its scale factor,
// gtk_widget_get_scale_factor), a plug-in's editor in device pixels: the
// units that hold devicePx, a part unit counted whole so that the editor
// always fits.
int WidgetUnitsFor(int devicePx, int scaleFactor);

}  // namespace host
