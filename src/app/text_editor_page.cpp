/*
 * Builds the Text Editor page: a row of buttons and the Mark box above a scroll area that holds a
 * TNewEditor, plus the editor's context menu. The Superscript and Subscript buttons set the
 * editor's default index level through setLevel. Cursor changes in the editor push the level back
 * onto the buttons with their signals blocked, so the two directions never feed each other. The
 * mark is kept in step both ways: ApplyMark writes an edited value into the editor, while
 * OnMarkChange and Refresh write the editor's value into the box. TogglePreview switches between
 * editing and compressed reading and enables the editing controls only in edit mode.
 */
#include "app/text_editor_page.h"

#include "text/widgets/new_editor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexlon::app {

using text::TNewEditor;

TTextEditorPage::TTextEditorPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageTxtEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout();
    // Each button is a child of the page and is added to the bar in call order. None takes focus,
    // so a click leaves the keyboard focus in the editor.
    auto button = [this, bar](const char* name, const char* caption, const char* hint, bool checkable) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(hint));
        b->setCheckable(checkable);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    superscript_ = button("btnSuperscript", "Superscript", "Type raised characters; raises the selection (Ctrl+Up)", true);

    subscript_ = button("btnSubscript", "Subscript", "Type lowered characters; lowers the selection (Ctrl+Down)", true);

    showSpaces_ = button("btnShowSpaces", "Show Spaces", "Show blanks as dots", true);
    preview_ = button("btnPreview", "Switch To Preview/Edit", "See the text as the student sees it, or edit it again", false);
    bar->addSpacing(12);
    auto* markLabel = new QLabel(QStringLiteral("Mark:"), this);
    bar->addWidget(markLabel);
    mark_ = new QLineEdit(this);
    mark_->setObjectName(QStringLiteral("edtMark"));
    mark_->setMaximumWidth(70);
    mark_->setToolTip(QStringLiteral("Points this text gives or takes when the student reaches it"));
    markLabel->setBuddy(mark_);
    bar->addWidget(mark_);
    bar->addStretch(1);
    layout->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("TextScrollBox"));
    scroll_->setBackgroundRole(QPalette::Base);
    // The editor is created without a parent. setWidget hands it to the scroll area, which then
    // owns it.
    editor_ = new TNewEditor();
    editor_->setObjectName(QStringLiteral("Editor"));
    editor_->SetState(text::esEdit);
    editor_->setFocusPolicy(Qt::StrongFocus);
    // With this policy a right-click emits customContextMenuRequested, which is answered below by
    // showing popup_.
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    scroll_->setWidget(editor_);
    layout->addWidget(scroll_, 1);

    connect(superscript_, &QPushButton::toggled, this, [this](bool on) { setLevel(text::eiUp, on); });
    connect(subscript_, &QPushButton::toggled, this, [this](bool on) { setLevel(text::eiDown, on); });
    // Spaces are shown as dots only while editing. TogglePreview hides them for preview and
    // restores the button's state on the way back.
    connect(showSpaces_, &QPushButton::toggled, this, [this](bool on) {
        if (editor_->State() == text::esEdit) editor_->SetShowSpaces(on);
    });
    connect(preview_, &QPushButton::clicked, this, &TTextEditorPage::TogglePreview);
    // The keys switch at once (a button's own shortcut would wait for its
    // click animation, and the next key typed would miss the level).
    for (auto [button, key] : {std::pair{superscript_, Qt::Key_Up}, std::pair{subscript_, Qt::Key_Down}}) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // toggle() emits toggled, so a key press goes through the same setLevel path as a click.
        connect(action, &QAction::triggered, button, [b = button] { b->toggle(); });
        addAction(action);
    }
    connect(mark_, &QLineEdit::editingFinished, this, &TTextEditorPage::ApplyMark);
    // Moving the cursor reports the level at the new position, and the buttons only mirror it. The
    // blockers stop setChecked from calling setLevel, which would reset the editor's default
    // level.
    connect(editor_, &TNewEditor::OnCursorChange, this, [this](text::TEditorIndex level) {
        QSignalBlocker up(superscript_), down(subscript_);
        superscript_->setChecked(level == text::eiUp);
        subscript_->setChecked(level == text::eiDown);
    });
    connect(editor_, &TNewEditor::OnMarkChange, this, [this] { mark_->setText(QString::number(editor_->Mark())); });
    // Every text change makes the editor recompute its extent.
    connect(editor_, &TNewEditor::OnTextChange, editor_, &TNewEditor::UpdateExtent);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("EditorPopupMenu"));
    // The functor is connected with editor_ as its context, so it runs only while the editor
    // exists. The key is set on each menu action.
    auto add = [this](const char* caption, const QKeySequence& key, auto slot) {
        QAction* a = popup_->addAction(QString::fromLatin1(caption), editor_, slot);
        a->setShortcut(key);
        return a;
    };
    add("Cut", QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { editor_->Cut(); });
    add("Copy", QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { editor_->Copy(); });
    add("Paste", QKeySequence(Qt::SHIFT | Qt::Key_Insert), [this] { editor_->Paste(); });
    connect(editor_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_->popup(editor_->mapToGlobal(pos)); });
    // Brings the box and the buttons into line with the new editor's mark and default level.
    Refresh();
}

// `level` is text::eiUp or text::eiDown and is cast back to TEditorIndex. `on` says whether that
// button was checked or released.
void TTextEditorPage::setLevel(int level, bool on) {
    QSignalBlocker up(superscript_), down(subscript_);
    // The two buttons exclude each other; releasing one types normal text.
    if (on) (level == text::eiUp ? subscript_ : superscript_)->setChecked(false);
    editor_->SetDefaultIndexType(on ? static_cast<text::TEditorIndex>(level) : text::eiNormal);
    // Focus goes back to the editor so that typing continues there after a click or a shortcut.
    editor_->setFocus();
}

// Preview uses the compressed reading state and always hides blanks. Going back to edit takes the
// blank view from the Show Spaces button again.
void TTextEditorPage::TogglePreview() {
    if (editor_->State() == text::esEdit) {
        editor_->SetState(text::esRdCompressed);
        editor_->SetShowSpaces(false);
    } else {
        editor_->SetState(text::esEdit);
        editor_->SetShowSpaces(showSpaces_->isChecked());
    }
    // The four editing controls are enabled only in edit mode. The preview button itself stays
    // enabled.
    const bool edit = editor_->State() == text::esEdit;
    for (QWidget* w : {static_cast<QWidget*>(superscript_), static_cast<QWidget*>(subscript_),
                       static_cast<QWidget*>(showSpaces_), static_cast<QWidget*>(mark_)})
        w->setEnabled(edit);
    editor_->update();
}

void TTextEditorPage::ApplyMark() {
    bool ok = false;
    // Surrounding blanks are ignored. Anything toInt rejects, including an empty box, puts the
    // editor's current mark back. Example: " 05 " is taken as 5 and the box then shows 5.
    const int value = mark_->text().trimmed().toInt(&ok);
    if (!ok) {
        mark_->setText(QString::number(editor_->Mark()));
        return;
    }
    mark_->setText(QString::number(value));
    // An unchanged value neither marks the text modified nor emits MarkEdited, so leaving the box
    // without editing has no effect.
    if (value == editor_->Mark()) return;
    editor_->SetMark(value);
    editor_->SetModified(true);
    emit MarkEdited();
}

void TTextEditorPage::Refresh() {
    mark_->setText(QString::number(editor_->Mark()));
    // The signals are blocked so that matching the buttons to the loaded default level does not
    // run setLevel.
    QSignalBlocker up(superscript_), down(subscript_);
    superscript_->setChecked(editor_->DefaultIndexType() == text::eiUp);
    subscript_->setChecked(editor_->DefaultIndexType() == text::eiDown);
    editor_->UpdateExtent();
}

} // namespace vexlon::app
