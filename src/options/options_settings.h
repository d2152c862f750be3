#pragma once
// The settings of the options and look dialogs as QSettings keeps them: the
// options in the group "TfrmOptions", each pane's place in the group of its
// frame ("TfrmOptionsLookfrmProblemPos", "TfrmOptionsLookfrmErrorsPos").
// The results directory shares its key with the results data, which reads it.
#include <QFont>
#include <QString>

class QSettings;

namespace vexlon::options {

inline constexpr int kPixelsToMiddleMin = -25;
inline constexpr int kPixelsToMiddleMax = 25;

struct TOptionsValues {
    QString resultsDirectory;  // empty: no outgoing packet file
    int midiPortIndex = 0;     // in the port list: 0 "No music", n the n-th output
    QString midiPortName;      // the chosen output's name, to find it again when the list changes
    int instrument = 0;        // General MIDI program
    QFont editorFont;
    QFont indexFont;
    int pixelsToMiddle = 5;
};

// Courier New, 15 pixels high, bold; Courier New, 11 pixels high; 5.
TOptionsValues DefaultOptions();
QFont DefaultEditorFont();
QFont DefaultIndexFont();

// Missing or unreadable keys give the defaults.
TOptionsValues ReadOptions(const QSettings& settings);
void WriteOptions(QSettings& settings, const TOptionsValues& values);

// Where a pane of the main window goes.
enum class TPanePosition { Separate, Up, Down, Right };
const char* PositionCaption(TPanePosition position); // "Separate Page", "Up", ...

struct TLookValues {
    TPanePosition problem = TPanePosition::Right;
    TPanePosition errors = TPanePosition::Down;
};

// Two panes may not share a side of the answer grid; both may have pages.
bool PositionsClash(TPanePosition a, TPanePosition b);

inline constexpr const char* kProblemFrame = "frmProblemPos";
inline constexpr const char* kErrorsFrame = "frmErrorsPos";
TPanePosition ReadPosition(const QSettings& settings, const char* frame, TPanePosition fallback);
void WritePosition(QSettings& settings, const char* frame, TPanePosition position);
// A stored pair that clashes gives the defaults.
TLookValues ReadLook(const QSettings& settings);
void WriteLook(QSettings& settings, const TLookValues& values);

} // namespace vexlon::options
