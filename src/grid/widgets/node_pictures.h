#pragma once
// Pictures of the dialog graph's node letters, by node letter index, drawn
// by the program at the size asked for.
#include <QIcon>
#include <QImage>
#include <QSize>

namespace vexlon::grid {

class NodeImageList {
public:
    virtual ~NodeImageList() = default;
    virtual int Count() const { return 12; }
    // An opaque picture on white, to be combined with the cell background.
    virtual QImage Picture(int index, QSize size, qreal devicePixelRatio) const;
    QIcon Icon(int index, int size = 16) const;
};

// The program's own set.
const NodeImageList& DefaultNodeImages();

} // namespace vexlon::grid
