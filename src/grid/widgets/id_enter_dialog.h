#pragma once
// Tfrm_IDEnter: asks for the name of a new object or part.
#include <QDialog>

#include <optional>

class QLineEdit;

namespace vexlon::grid {

class Tfrm_IDEnter : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_IDEnter(QWidget* parent = nullptr, bool nameChecks = true);
    QLineEdit* edtID() const { return edit_; }
    // The text on OK; nothing on Cancel.
    static std::optional<QString> Ask(QWidget* parent, bool nameChecks);

    static const char* const kMsgTooLong;
    static const char* const kMsgBadName;

private:
    void check(const QString& text);
    QLineEdit* edit_;
    bool nameChecks_;
    bool checking_ = false;
};

} // namespace vexlon::grid
