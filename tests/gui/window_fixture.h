#pragma once
// Helpers of the window tests: a private copy of the runtime folder, message
// boxes answered by the test, and the shipped problems' sources.
#include "grid/widgets/message_box.h"
#include "test_util.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <vector>

namespace vexlon::test {

// The runtime folder's problems, system library, fonts and help, copied so
// that the window's working files and results stay in the copy.
class RuntimeCopy {
public:
    RuntimeCopy() {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(VEXLON_RUNTIME_SOURCE)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".str" || ext == ".sta" || ext == ".BIB" || ext == ".ttf")
                fs::copy_file(entry.path(), dir_ / entry.path().filename());
        }
        const fs::path help = fs::path(VEXLON_RUNTIME_SOURCE) / "help";
        if (fs::is_directory(help)) fs::copy(help, dir_ / "help", fs::copy_options::recursive);
    }
    const std::filesystem::path& path() const { return dir_.path(); }
    QString folder() const { return QString::fromStdString(dir_.path().string()); }
    QString file(const std::string& name) const { return QString::fromStdString((dir_ / name).string()); }

private:
    TempDir dir_;
};

struct Recorded {
    QString text;
    gui::MessageKind kind;
};

// Message boxes are answered by the test; questions get `answer`.
class MessageRecorder {
public:
    bool answer = true;
    explicit MessageRecorder(bool yes = true) : answer(yes) {
        gui::SetMessageHandler([this](const QString& text, gui::MessageKind kind) {
            messages.push_back({text, kind});
            return answer;
        });
    }
    ~MessageRecorder() { gui::SetMessageHandler({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    QStringList texts() const {
        QStringList t;
        for (const auto& m : messages) t << m.text;
        return t;
    }
    std::vector<Recorded> messages;
};

// Answers the next modal dialog of that class once it is up.
template <class Dialog, class F>
void whenModal(F answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(d);
        }
    });
    timer->start();
}

// The program's settings kept as an INI file in `folder`, away from the
// user's own.
inline void KeepSettingsIn(const QString& folder) {
    QCoreApplication::setOrganizationName(QStringLiteral("VeXlon"));
    QCoreApplication::setApplicationName(QStringLiteral("VeXlon"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

} // namespace vexlon::test
