/*
 * Keeps one fixed table of the program's font files and uses it three ways. AddProgramFonts
 * registers each file from a folder with the application font database and remembers the ids it
 * got back. RemoveProgramFonts unregisters exactly those ids. FontCreditsHtml turns the same table
 * into the about form's HTML list.
 */
#include "app/program_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace vexlon::app {

const std::vector<ProgramFont>& ProgramFonts() {
    // Built once on the first call, so every caller sees the same order, and the add loop checks
    // the files in this order.
    static const std::vector<ProgramFont> fonts = {
        {"LiberationMono-Regular.ttf", "Liberation Mono", "fonts-liberation", "SIL Open Font License 1.1",
         "the structure grid's symbols"},
        {"LiberationSans-Regular.ttf", "Liberation Sans", "fonts-liberation", "SIL Open Font License 1.1",
         "texts of the panes and the window"},
        {"DejaVuSans.ttf", "DejaVu Sans", "fonts-dejavu-core", "Bitstream Vera / DejaVu licence (free, permissive)",
         "characters the other two lack"},
    };
    return fonts;
}

namespace {
// Ids from successful adds only; a failed add (negative id) is not kept, and only
// RemoveProgramFonts empties the list.
std::vector<int>& added() {
    static std::vector<int> ids;
    return ids;
}
} // namespace

QString AddProgramFonts(const QString& folder) {
    const QDir dir(folder);
    for (const ProgramFont& font : ProgramFonts()) {
        const QString path = dir.filePath(QString::fromLatin1(font.file));
        // A missing file ends the loop at once: later fonts are not added, while earlier ones stay
        // registered.
        if (!QFileInfo(path).isFile()) return QString::fromLatin1(font.file);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0) added().push_back(id);
    }
    return {};
}

void RemoveProgramFonts() {
    for (int id : added()) QFontDatabase::removeApplicationFont(id);
    added().clear();
}

QString FontCreditsHtml() {
    QString html = QStringLiteral("<p>VeXlon draws its texts and structures with these fonts:</p><ul>");
    for (const ProgramFont& f : ProgramFonts())
        html += QStringLiteral("<li><b>%1</b> (%2, Debian package %3): %4; licence: %5</li>")
                    .arg(QString::fromLatin1(f.family), QString::fromLatin1(f.file), QString::fromLatin1(f.package),
                         QString::fromLatin1(f.use), QString::fromLatin1(f.licence));
    return html + QStringLiteral("</ul>");
}

} // namespace vexlon::app
