/*
 * Copies the editor font, index font and index placement from the options into a TTextLook and
 * hands it to the text editor or to a pane.
 */
#include "options/text_options.h"

#include "options/options_settings.h"
#include "text/widgets/grid_and_text.h"
#include "text/widgets/new_editor.h"

namespace vexlon::options {

TTextLook TextLookOf(const TOptionsValues& values) {
    return {values.editorFont, values.indexFont, values.pixelsToMiddle};
}

void ApplyTextLook(text::TNewEditor& editor, const TTextLook& look) {
    editor.setFont(look.editorFont);
    editor.SetIndexFont(look.indexFont);
    editor.SetPixelsToMiddle(look.pixelsToMiddle);
    // UpdateExtent and updateGeometry come after all three setters, so they see the new fonts and
    // placement together.
    editor.UpdateExtent();
    editor.updateGeometry();
}

void ApplyTextLook(text::TGridAndTextObject& pane, const TTextLook& look) {
    pane.SetTextLook(look.editorFont, look.indexFont, look.pixelsToMiddle);
}

} // namespace vexlon::options
