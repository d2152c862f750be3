#pragma once
// The editor options put to work: the text editor and the panes' texts take
// the editor font, the index font and the index placement.
#include <QFont>

namespace vexlon::text {
class TNewEditor;
class TGridAndTextObject;
}

namespace vexlon::options {

struct TOptionsValues;

struct TTextLook {
    QFont editorFont;
    QFont indexFont;
    int pixelsToMiddle = 0;
};

TTextLook TextLookOf(const TOptionsValues& values);
void ApplyTextLook(text::TNewEditor& editor, const TTextLook& look);
// The pane is painted again; a new look is no new content, so its page is
// not highlighted.
void ApplyTextLook(text::TGridAndTextObject& pane, const TTextLook& look);

} // namespace vexlon::options
