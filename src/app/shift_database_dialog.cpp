/*
 * Shows the shift database found in the home folder as a tree of groups and entries, with the
 * messages of loading or checking it below. Reload and Check each build a fresh LoadedShifts,
 * which opens the libraries with a recording sink, finds and reads the database file, and closes
 * the libraries when it goes out of scope. Nothing loaded is kept between calls; only the home and
 * library paths are stored. The constructor lays out the label, tree, message pane and buttons,
 * then fills them with one Reload.
 */
#include "app/shift_database_dialog.h"

#include "spectra/shift_database.h"
#include "storage/codepage.h"
#include "storage/libraries.h"
#include "storage/names.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexlon::app {

namespace {

// Engine text is converted from code page 1251 to UTF-8 before it becomes a QString; every sink
// message shown in the pane passes through here.
QString fromCp1251(const std::string& text) { return QString::fromStdString(storage::Cp1251ToUtf8(text)); }

// Loads the database of `home` with the library open; the sink keeps the
// messages of the load (and of a check run on the same state).
struct LoadedShifts {
    // The sink must be declared before the state, because the state is built with a pointer to it
    // and members are built in declaration order; swapping them would hand the state a sink that
    // is not yet constructed.
    storage::RecordingSink sink;
    storage::EngineState state;
    spectra::ShiftDatabase db;
    std::filesystem::path file;
    bool libraryOpen = false;

    // The steps run in a fixed order: open the libraries, drop their messages, pick the file to
    // read, then load. An empty `file` afterwards means no database was found, which Reload tests.
    LoadedShifts(const std::filesystem::path& home, const std::filesystem::path& library) : state(home, &sink) {
        libraryOpen = storage::OpenLibraries(state, library);
        sink.messages.clear(); // a missing working library is no matter here
        spectra::ShiftFiles files = spectra::ShiftFiles::InFolder(home);
        file = spectra::ShiftFileToRead(files);
        spectra::LoadShiftDatabase(state, files, db);
    }
    // CloseLibraries is called even when OpenLibraries returned false.
    ~LoadedShifts() { storage::CloseLibraries(state); }
};

} // namespace

ShiftDatabaseDialog::ShiftDatabaseDialog(const std::filesystem::path& home, const std::filesystem::path& systemLibrary,
                                         QWidget* parent)
    : QDialog(parent), home_(home), library_(systemLibrary) {
    setWindowTitle(QStringLiteral("Shift Database"));
    setObjectName(QStringLiteral("ShiftDatabaseDialog"));
    auto* layout = new QVBoxLayout(this);
    source_ = new QLabel(this);
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(source_);

    entries_ = new QTreeWidget(this);
    entries_->setObjectName(QStringLiteral("ShiftEntries"));
    entries_->setHeaderLabels({QStringLiteral("Fragment"), QStringLiteral("Low (ppm)"), QStringLiteral("High (ppm)"),
                               QStringLiteral("Labelled atom")});
    entries_->setRootIsDecorated(true);
    entries_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(entries_, 3);

    messages_ = new QPlainTextEdit(this);
    messages_->setObjectName(QStringLiteral("ShiftMessages"));
    messages_->setReadOnly(true);
    layout->addWidget(messages_, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* check = buttons->addButton(QStringLiteral("&Check"), QDialogButtonBox::ActionRole);
    check->setObjectName(QStringLiteral("btnCheck"));
    QPushButton* reload = buttons->addButton(QStringLiteral("&Reload"), QDialogButtonBox::ActionRole);
    reload->setObjectName(QStringLiteral("btnReload"));
    buttons->addButton(QDialogButtonBox::Close);
    connect(check, &QPushButton::clicked, this, &ShiftDatabaseDialog::Check);
    connect(reload, &QPushButton::clicked, this, &ShiftDatabaseDialog::Reload);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 520);
    // Reload runs last because it writes into the label, tree and message pane built above.
    Reload();
}

void ShiftDatabaseDialog::Reload() {
    LoadedShifts loaded(home_, library_);
    entries_->clear();
    messages_->clear();
    // With no database file, the label explains why and returns early, so the tree and the message
    // pane stay empty.
    if (loaded.file.empty()) {
        source_->setText(QStringLiteral("No shift database in %1 (neither %2 nor %3).")
                             .arg(QString::fromStdString(home_.string()), QLatin1String(spectra::kShiftSourceName),
                                  QLatin1String(spectra::kShiftNormalName)));
        return;
    }
    const size_t n = loaded.db.size(), groups = loaded.db.groups.size();
    source_->setText(QStringLiteral("%1: %2 %3 in %4 %5")
                         .arg(QString::fromStdString(loaded.file.string()))
                         .arg(n)
                         .arg(n == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
                         .arg(groups)
                         .arg(groups == 1 ? QStringLiteral("group") : QStringLiteral("groups")));
    // The note about the missing library comes before the load messages, so it explains any "not
    // found" messages that follow it.
    if (!loaded.libraryOpen) messages_->appendPlainText(QStringLiteral("No system library: no fragment can be found."));
    for (const auto& m : loaded.sink.messages) messages_->appendPlainText(fromCp1251(m.text));
    for (size_t g = 0; g < loaded.db.groups.size(); ++g) {
        // Groups are numbered from 1 for display, so index 0 is shown as "Group 1".
        auto* group = new QTreeWidgetItem(entries_, {QStringLiteral("Group %1").arg(g + 1)});
        for (const auto& e : loaded.db.groups[g]) {
            // The four values follow the header order: code, low, high, labelled atom. The
            // formatted shifts are trimmed of surrounding spaces.
            new QTreeWidgetItem(group, {QString::fromStdString(storage::TrimmedName(e.code)),
                                        QString::fromStdString(spectra::FormatShift(e.low)).trimmed(),
                                        QString::fromStdString(spectra::FormatShift(e.high)).trimmed(), QString::fromStdString(spectra::DescribeLabelledAtom(e))});
        }
        group->setExpanded(true);
    }
}

void ShiftDatabaseDialog::Check() {
    LoadedShifts loaded(home_, library_);
    // The load messages are dropped, so the pane shows only what the check reports.
    loaded.sink.messages.clear();
    spectra::CheckShiftDatabase(loaded.state, loaded.db);
    messages_->clear();
    for (const auto& m : loaded.sink.messages) messages_->appendPlainText(fromCp1251(m.text));
}

} // namespace vexlon::app
