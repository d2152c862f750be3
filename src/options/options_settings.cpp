/*
 * Reads and writes the options and the look through QSettings, with keys built from a group prefix
 * and control names. Each read starts from the defaults and replaces only values that are present
 * and readable, clamping numbers into their ranges. A font whose family is Courier New gets
 * fallback families both in the defaults and after reading. A pane place is kept as one boolean
 * per radio button, four per frame: writing sets exactly one of them true, and reading takes the
 * first true one in kButtons order.
 */
#include "options/options_settings.h"

#include "results/results_settings.h"

#include <QSettings>

#include <algorithm>

namespace vexlon::options {

namespace {

// kGroup ends with a slash, so key gives "TfrmOptions/cmbMidiPort.Text"; kLookGroup has none, so
// the frame name joins it to form the group "TfrmOptionsLookfrmProblemPos".
const char* const kGroup = "TfrmOptions/";
const char* const kLookGroup = "TfrmOptionsLook";

QString key(const char* name) { return QString::fromLatin1(kGroup) + QString::fromLatin1(name); }

const char* const kCourierNew = "Courier New";

// Courier New's metric twins stand in where it is missing.
void addCourierTwins(QFont& font) {
    // Only an exact Courier New family gets the list; a font stored from fromString carries one
    // family, so the list is added again after each read.
    if (font.family() != QLatin1String(kCourierNew)) return;
    font.setFamilies({QString::fromLatin1(kCourierNew), QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                      QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
}

QFont courierNew(int pixels, bool bold) {
    QFont font(QString::fromLatin1(kCourierNew));
    addCourierTwins(font);
    // Sizes are in pixels, not points.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont readFont(const QSettings& settings, const char* name, const QFont& fallback) {
    const QString text = settings.value(key(name)).toString();
    QFont font = fallback;
    // The copy of fallback is returned untouched when the key is missing or fromString rejects the
    // text.
    if (text.isEmpty() || !font.fromString(text)) return fallback;
    addCourierTwins(font);
    return font;
}

struct PositionButton {
    TPanePosition position;
    const char* name;
};
// When more than one key of a frame is true, ReadPosition takes the earliest entry in this table.
const PositionButton kButtons[] = {
    {TPanePosition::Separate, "rbSeparate"},
    {TPanePosition::Up, "rbUp"},
    {TPanePosition::Down, "rbDown"},
    {TPanePosition::Right, "rbRight"},
};

// Example: "frmProblemPos" and "rbUp" give "TfrmOptionsLookfrmProblemPos/rbUp.Checked".
QString positionKey(const char* frame, const char* button) {
    return QString::fromLatin1(kLookGroup) + QString::fromLatin1(frame) + QLatin1Char('/') +
           QString::fromLatin1(button) + QStringLiteral(".Checked");
}

} // namespace

QFont DefaultEditorFont() { return courierNew(15, true); }
QFont DefaultIndexFont() { return courierNew(11, false); }

TOptionsValues DefaultOptions() {
    TOptionsValues values;
    values.editorFont = DefaultEditorFont();
    values.indexFont = DefaultIndexFont();
    return values;
}

TOptionsValues ReadOptions(const QSettings& settings) {
    TOptionsValues values = DefaultOptions();
    // This key carries no group prefix.
    values.resultsDirectory = settings.value(QString::fromLatin1(results::kResultsDirectoryKey)).toString();
    // A negative index becomes 0, the "No music" entry; no upper bound is applied here.
    values.midiPortIndex = std::max(0, settings.value(key("cmbMidiPort.ItemIndex"), 0).toInt());
    values.midiPortName = settings.value(key("cmbMidiPort.Text")).toString();
    values.instrument = std::clamp(settings.value(key("cmbInstrument.ItemIndex"), 0).toInt(), 0, 127);
    values.editorFont = readFont(settings, "dlgEditorFont.Font", values.editorFont);
    values.indexFont = readFont(settings, "dlgIndexFont.Font", values.indexFont);
    // A missing value gives 5; a stored 40 becomes 25 and -30 becomes -25.
    values.pixelsToMiddle = std::clamp(settings.value(key("spinPixels.Value"), values.pixelsToMiddle).toInt(),
                                       kPixelsToMiddleMin, kPixelsToMiddleMax);
    return values;
}

// Values are written as given, with no clamping; fonts go through QFont::toString.
void WriteOptions(QSettings& settings, const TOptionsValues& values) {
    settings.setValue(QString::fromLatin1(results::kResultsDirectoryKey), values.resultsDirectory);
    settings.setValue(key("cmbMidiPort.ItemIndex"), values.midiPortIndex);
    settings.setValue(key("cmbMidiPort.Text"), values.midiPortName);
    settings.setValue(key("cmbInstrument.ItemIndex"), values.instrument);
    settings.setValue(key("dlgEditorFont.Font"), values.editorFont.toString());
    settings.setValue(key("dlgIndexFont.Font"), values.indexFont.toString());
    settings.setValue(key("spinPixels.Value"), values.pixelsToMiddle);
}

const char* PositionCaption(TPanePosition position) {
    switch (position) {
    case TPanePosition::Separate: return "Separate Page";
    case TPanePosition::Up: return "Up";
    case TPanePosition::Down: return "Down";
    case TPanePosition::Right: return "Right";
    }
    return "";
}

// Separate with Separate does not clash; Up with Up clashes; Up with Down does not.
bool PositionsClash(TPanePosition a, TPanePosition b) { return a == b && a != TPanePosition::Separate; }

// When none of the four keys is true, for example all missing, the fallback is returned.
TPanePosition ReadPosition(const QSettings& settings, const char* frame, TPanePosition fallback) {
    for (const PositionButton& b : kButtons)
        if (settings.value(positionKey(frame, b.name), false).toBool()) return b.position;
    return fallback;
}

void WritePosition(QSettings& settings, const char* frame, TPanePosition position) {
    // All four keys are written, so a previously true key is cleared.
    for (const PositionButton& b : kButtons) settings.setValue(positionKey(frame, b.name), b.position == position);
}

TLookValues ReadLook(const QSettings& settings) {
    const TLookValues defaults;
    TLookValues values;
    values.problem = ReadPosition(settings, kProblemFrame, defaults.problem);
    values.errors = ReadPosition(settings, kErrorsFrame, defaults.errors);
    // Each pane first falls back to its own default (Right, Down); a clashing pair replaces both,
    // so both Up gives Right and Down.
    if (PositionsClash(values.problem, values.errors)) return defaults;
    return values;
}

void WriteLook(QSettings& settings, const TLookValues& values) {
    WritePosition(settings, kProblemFrame, values.problem);
    WritePosition(settings, kErrorsFrame, values.errors);
}

} // namespace vexlon::options
