#pragma once
// The page "Text Editor" of an edited problem: the text editor with its
// buttons "Superscript", "Subscript", "Show Spaces", "Switch To
// Preview/Edit", the "Mark:" box and the editor's pop-up menu.
#include <QWidget>

class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;

namespace vexlon::text {
class TNewEditor;
}

namespace vexlon::app {

class TTextEditorPage : public QWidget {
    Q_OBJECT
public:
    explicit TTextEditorPage(QWidget* parent = nullptr);

    text::TNewEditor* Editor() const { return editor_; }
    QPushButton* btnSuperscript() const { return superscript_; }
    QPushButton* btnSubscript() const { return subscript_; }
    QPushButton* btnShowSpaces() const { return showSpaces_; }
    QPushButton* btnPreview() const { return preview_; }
    QLineEdit* edtMark() const { return mark_; }
    QMenu* PopupMenu() const { return popup_; }

    // Switch To Preview/Edit.
    void TogglePreview();
    // The "Mark:" box's entry, taken as the text's mark (or put back).
    void ApplyMark();
    // After a text was loaded: the buttons and the box follow the editor.
    void Refresh();

signals:
    // The mark was changed from the box.
    void MarkEdited();

private:
    void setLevel(int level, bool on);

    text::TNewEditor* editor_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* superscript_ = nullptr;
    QPushButton* subscript_ = nullptr;
    QPushButton* showSpaces_ = nullptr;
    QPushButton* preview_ = nullptr;
    QLineEdit* mark_ = nullptr;
    QMenu* popup_ = nullptr;
};

} // namespace vexlon::app
