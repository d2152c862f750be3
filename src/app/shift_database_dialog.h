#pragma once
// "Shift Database": the authors' browse of the shift database of the
// program's folder, group by group, with the consistency check.
#include <QDialog>

#include <filesystem>

class QPlainTextEdit;
class QLabel;
class QTreeWidget;

namespace vexlon::app {

class ShiftDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    // `home` holds "sdvigi.txt" (or its normalised copy); the fragments come
    // from `systemLibrary`, or from "SYSTEM.BIB" in `home` when it is empty.
    ShiftDatabaseDialog(const std::filesystem::path& home, const std::filesystem::path& systemLibrary,
                        QWidget* parent = nullptr);

    // Reads the database again (as the next problem run will, without
    // writing its copy) and shows it with the messages of the load.
    void Reload();
    // The consistency check; its messages go below the list.
    void Check();

    QTreeWidget* Entries() const { return entries_; }
    QPlainTextEdit* Messages() const { return messages_; }

private:
    std::filesystem::path home_, library_;
    QLabel* source_;
    QTreeWidget* entries_;
    QPlainTextEdit* messages_;
};

} // namespace vexlon::app
