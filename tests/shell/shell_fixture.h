// What the widget tests share: one QApplication for the process (offscreen platform), the Qt UI services
// installed, the host functions registered, and a way to answer the modal dialogs a command opens, as a
// user would, while the command waits for them.
#pragma once

#include "app/function_families.h"
#include "host/function_table.h"
#include "platform/format_settings.h"
#include "shell/ui/qt_ui_services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace ormivex::test {

class ShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The offscreen platform's note on every dialog says nothing about the program.
        static QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (!text.contains(QLatin1String("propagateSizeHints")))
                    previous(type, context, text);
            });
        static int argc = 1;
        static char name[] = "test_shell";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Ormivex"));
        setUiServices(&ui_);
        FormatSettings fs = formatSettingsFromLocale(QLocale::c());
        setFormatSettings(fs);
        registerAllFunctions(hostFunctionTable());
    }
    void TearDown() override
    {
        setUiServices(nullptr);
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
    QtUiServices ui_;
};

// Answers modal dialogs in the order they open: each answer runs on the next new modal window, or, for an
// answer that names the window's class, on the next modal window of that class (a window that is modal
// again for a moment between an answered box and the dialog it opens next is not that dialog). What the
// boxes said is kept in texts. Answers not used by the end of the scope fail the test.
class DialogAnswers {
public:
    using Answer = std::function<void(QWidget*)>;

    DialogAnswers()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ~DialogAnswers() { EXPECT_TRUE(answers_.empty()) << answers_.size() << " dialog(s) expected but never shown"; }

    DialogAnswers& then(Answer answer, const QMetaObject* expected = nullptr)
    {
        answers_.push_back({std::move(answer), expected});
        return *this;
    }
    template <typename Window>
    DialogAnswers& on(std::function<void(Window*)> answer)
    {
        return then([answer = std::move(answer)](QWidget* w) { answer(static_cast<Window*>(w)); },
                    &Window::staticMetaObject);
    }
    // A message box: its text is recorded and the button with this text (or role) pressed.
    DialogAnswers& press(QMessageBox::StandardButton button)
    {
        return then(
            [this, button](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                texts.append(box->text());
                box->button(button)->click();
            },
            &QMessageBox::staticMetaObject);
    }
    DialogAnswers& ok() { return press(QMessageBox::Ok); }
    DialogAnswers& cancel() { return press(QMessageBox::Cancel); }

    QStringList texts;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_ || answers_.empty() || !modal->isVisible())
            return;
        const QMetaObject* expected = answers_.front().expected;
        if (expected && !modal->metaObject()->inherits(expected)) {
            // Not the window this answer is for: wait for it, but a wrong window that stays fails the test
            // (and is closed, so the command under test returns) instead of hanging it.
            if (modal != mismatched_) {
                mismatched_ = modal;
                mismatchedFor_.start();
            } else if (mismatchedFor_.elapsed() > 5000) {
                ADD_FAILURE() << "expected a " << expected->className() << ", got " << modal->metaObject()->className();
                mismatched_ = nullptr;
                modal->close();
            }
            return;
        }
        mismatched_ = nullptr;
        last_ = modal;
        Answer answer = std::move(answers_.front().answer);
        answers_.erase(answers_.begin());
        // Answered from a timer of its own, so dialogs the answer opens get answered in turn (a timer
        // does not fire again while its own handler runs).
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, modal, [target, answer = std::move(answer)] {
            if (target)
                answer(target);
        });
    }

    QTimer timer_;
    struct Pending {
        Answer answer;
        const QMetaObject* expected;
    };
    std::vector<Pending> answers_;
    QPointer<QWidget> mismatched_;
    QElapsedTimer mismatchedFor_;
    QPointer<QWidget> last_;
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

} // namespace ormivex::test
