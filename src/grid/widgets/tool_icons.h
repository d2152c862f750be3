#pragma once
// Glyphs of the palette's buttons, drawn by the program as vector shapes.
#include <QIcon>
#include <QString>

namespace vexlon::grid {

// "select", "text", "zoomin", "zoomout", "bond", or a ring template name.
QIcon ToolIcon(const QString& which, int size = 18);

} // namespace vexlon::grid
