#pragma once
// TfrmOptionsLook, "Customize Look": where the problem description and the
// student errors appear in the main window: on a page of their own, or
// above, below or to the right of the answer grid. Two panes never share a
// side; such a click is refused.
#include "options/options_settings.h"

#include <QDialog>
#include <QGroupBox>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace vexlon::options {

// The four choices of one pane.
class TfrmPositionType : public QGroupBox {
    Q_OBJECT
public:
    TfrmPositionType(const QString& title, QWidget* parent = nullptr);

    TPanePosition Position() const;
    // Checks the choice without telling anyone.
    void SetPosition(TPanePosition position);
    QRadioButton* Button(TPanePosition position) const;
    QRadioButton* rbSeparate() const { return Button(TPanePosition::Separate); }
    QRadioButton* rbUp() const { return Button(TPanePosition::Up); }
    QRadioButton* rbDown() const { return Button(TPanePosition::Down); }
    QRadioButton* rbRight() const { return Button(TPanePosition::Right); }

signals:
    // The user chose `position`; `previous` was checked before.
    void Chosen(vexlon::options::TPanePosition position, vexlon::options::TPanePosition previous);

private:
    QButtonGroup* group_ = nullptr;
    TPanePosition shown_ = TPanePosition::Separate;
    bool quiet_ = false;
};

// The small picture beside a choice: the window with the pane in its place.
QPixmap PositionPicture(TPanePosition position);

class TfrmOptionsLook : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOptionsLook(QWidget* parent = nullptr);

    // The choices the dialog shows (after OK or Cancel: the kept ones).
    TLookValues Values() const;
    TPanePosition ProblemPosition() const { return frmProblemPos_->Position(); }
    TPanePosition ErrorsPosition() const { return frmErrorsPos_->Position(); }

    TfrmPositionType* frmProblemPos() const { return frmProblemPos_; }
    TfrmPositionType* frmErrorsPos() const { return frmErrorsPos_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }

public slots:
    // "&OK": keeps both choices.
    void accept() override;
    // "&Cancel", Escape and the close box: back to the kept choices.
    void reject() override;

private:
    void restore();
    void chosen(TfrmPositionType* frame, TfrmPositionType* other, TPanePosition position, TPanePosition previous);

    TfrmPositionType* frmProblemPos_ = nullptr;
    TfrmPositionType* frmErrorsPos_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace vexlon::options
