#pragma once
// The program's character fonts: files in the runtime folder, added to the
// application's font table at start and removed at the end.
#include <QString>
#include <QStringList>

#include <vector>

namespace vexlon::app {

struct ProgramFont {
    const char* file;     // in the runtime folder
    const char* family;
    const char* package;  // Debian package it comes from
    const char* licence;
    const char* use;
};
const std::vector<ProgramFont>& ProgramFonts();

// The family of the window's texts and of the panes.
inline constexpr const char* kTextFontFamily = "Liberation Sans";

// Adds every font file found in `folder`. Returns the first file that is
// missing, or an empty string when all were added.
QString AddProgramFonts(const QString& folder);
// Removes the fonts added by AddProgramFonts.
void RemoveProgramFonts();

// The fonts, their packages and licences as HTML for the about form.
QString FontCreditsHtml();

} // namespace vexlon::app
