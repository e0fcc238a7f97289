// A private X server for the hot key tests: Xvfb on a free display (it picks the number itself and tells
// it through -displayfd), a second client holding the input focus with a window of its own, and the
// tools a user would run (xdotool, setxkbmap) pointed at that display.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace hotkeys_test {

class XServer {
public:
    XServer()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen",  "0",
                              "640x480x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (pid_ > 0 && ::poll(&p, 1, 20000) > 0) {
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty())
            display_ = QStringLiteral(":") + QString::fromStdString(number);
    }

    ~XServer()
    {
        if (focus_)
            XCloseDisplay(focus_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool ok() const { return !display_.isEmpty(); }
    const QString& display() const { return display_; }

    // The other program: a window of its own that has the input focus.
    Display* focusClient()
    {
        if (focus_)
            return focus_;
        focus_ = XOpenDisplay(display_.toLatin1().constData());
        if (!focus_)
            return nullptr;
        window_ = XCreateSimpleWindow(focus_, DefaultRootWindow(focus_), 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(focus_, window_, KeyPressMask | KeyReleaseMask);
        XMapRaised(focus_, window_);
        XSync(focus_, False);
        XSetInputFocus(focus_, window_, RevertToParent, CurrentTime);
        XSync(focus_, False);
        return focus_;
    }

    // Presses of keys other than modifiers that the focused window has received since the last call.
    int focusPresses()
    {
        int n = 0;
        XSync(focus_, False);
        while (XPending(focus_) > 0) {
            XEvent ev;
            XNextEvent(focus_, &ev);
            if (ev.type == KeyPress && !IsModifierKey(XLookupKeysym(&ev.xkey, 0)))
                ++n;
        }
        return n;
    }

    // The name of an atom (an identifier of the hot key list).
    QString atomName(unsigned long atom)
    {
        char* name = XGetAtomName(focusClient(), atom);
        const QString s = name ? QString::fromLatin1(name) : QString();
        if (name)
            XFree(name);
        return s;
    }

    // Runs a tool against this display; its exit status.
    int tool(const QString& program, const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(20000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    int press(const QString& keys) const { return tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); }

private:
    pid_t pid_ = -1;
    QString display_;
    Display* focus_ = nullptr;
    Window window_ = 0;
};

} // namespace hotkeys_test
