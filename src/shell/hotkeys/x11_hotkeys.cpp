// Global hot keys on X11 (see x11_hotkeys.h).
//
// Xlib is not used from two threads at once: every call on the service's connection is made under one
// mutex. The listener sleeps in poll() on the connection and on a wake pipe; whoever used the connection
// wakes it afterwards, since an XSync on the user-interface thread may have read events into Xlib's queue
// without the socket showing them any more.
#include "shell/hotkeys/x11_hotkeys.h"

#include "shell/hotkeys/hotkey_text.h"
#include "shell/hotkeys/virtual_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ormivex {

namespace {

// Xlib's error handlers are process-wide. Errors of our connections are recorded for the thread that made
// the failing request (it waits for them in XSync); others go to the handler that was there before.
thread_local int t_lastError = 0;
std::mutex g_displaysMutex;
std::vector<Display*> g_displays;
XErrorHandler g_previousError = nullptr;
XIOErrorHandler g_previousIOError = nullptr;

bool isOurs(Display* dpy)
{
    std::lock_guard lock(g_displaysMutex);
    for (Display* d : g_displays)
        if (d == dpy)
            return true;
    return false;
}

int onXError(Display* dpy, XErrorEvent* e)
{
    if (isOurs(dpy)) {
        t_lastError = e->error_code;
        return 0;
    }
    return g_previousError ? g_previousError(dpy, e) : 0;
}

// A lost connection (the server went away) must not end the program: only the hot keys stop.
int onXIOError(Display* dpy)
{
    if (isOurs(dpy))
        return 0;
    return g_previousIOError ? g_previousIOError(dpy) : 0;
}

void addDisplay(Display* dpy)
{
    std::lock_guard lock(g_displaysMutex);
    if (g_displays.empty()) {
        g_previousError = XSetErrorHandler(onXError);
        g_previousIOError = XSetIOErrorHandler(onXIOError);
    }
    g_displays.push_back(dpy);
}

void removeDisplay(Display* dpy)
{
    std::lock_guard lock(g_displaysMutex);
    std::erase(g_displays, dpy);
}

unsigned toXModifiers(int modifiers)
{
    unsigned m = 0;
    if (modifiers & kModShift)
        m |= ShiftMask;
    if (modifiers & kModCtrl)
        m |= ControlMask;
    if (modifiers & kModAlt)
        m |= Mod1Mask;
    return m;
}

struct Registration {
    quint32 id = 0; // 0 for the stop key
    bool stop = false;
    int modifiers = 0;
    int keyCode = 0;
    unsigned xmods = 0;
    std::vector<int> keycodes; // the grabbed keys
};

} // namespace

struct X11HotKeys::Impl {
    PressHandler onPress;
    StopHandler onStop;
    Display* dpy = nullptr;
    Window root = 0;
    int xkbEvent = -1;
    int wake[2] = {-1, -1};
    std::mutex mutex; // the connection and the registrations
    std::atomic<bool> quit{false};
    std::atomic<bool> dead{false};
    std::thread listener;
    std::vector<Registration> regs;
    XkbDescPtr xkb = nullptr; // the keyboard's symbols and key names, fetched when first needed

    ~Impl()
    {
        if (xkb)
            XkbFreeKeyboard(xkb, 0, True);
    }

    void wakeListener()
    {
        if (wake[1] >= 0) {
            const char c = 1;
            [[maybe_unused]] const auto n = ::write(wake[1], &c, 1);
        }
    }

    static void onIOExit(Display*, void* self) { static_cast<Impl*>(self)->dead = true; }

    // The lock-key variants to grab with each combination: Caps Lock and Num Lock on or off.
    std::vector<unsigned> lockVariants()
    {
        const unsigned num = XkbKeysymToModifiers(dpy, XK_Num_Lock);
        std::vector<unsigned> v{0, LockMask};
        if (num && num != LockMask) {
            v.push_back(num);
            v.push_back(num | LockMask);
        }
        return v;
    }

    XkbDescPtr keyboard()
    {
        if (!xkb) {
            xkb = XkbGetMap(dpy, XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd);
            if (xkb)
                XkbGetNames(dpy, XkbKeyNamesMask, xkb);
        }
        return xkb;
    }

    void forgetKeyboard()
    {
        if (xkb)
            XkbFreeKeyboard(xkb, 0, True);
        xkb = nullptr;
    }

    std::vector<int> keycodesFor(int keyCode)
    {
        std::vector<int> codes;
        const KeySym sym = VirtualKey_KeySym(keyCode);
        XkbDescPtr kb = keyboard();
        if (sym == NoSymbol || !kb || !kb->map)
            return codes;
        for (int kc = kb->min_key_code; kc <= kb->max_key_code; ++kc) {
            bool found = false;
            for (int g = 0; g < XkbKeyNumGroups(kb, kc) && !found; ++g)
                for (int l = 0; l < XkbKeyGroupWidth(kb, kc, g) && !found; ++l)
                    found = XkbKeySymEntry(kb, kc, l, g) == sym;
            if (found)
                codes.push_back(kc);
        }
        const char* place = VirtualKey_Position(keyCode);
        if (codes.empty() && place && kb->names && kb->names->keys) {
            for (int kc = kb->min_key_code; kc <= kb->max_key_code; ++kc)
                if (std::strncmp(kb->names->keys[kc].name, place, XkbKeyNameLength) == 0) {
                    codes.push_back(kc);
                    break;
                }
        }
        return codes;
    }

    // Grabs every key of the registration in every lock variant; all or nothing.
    bool grab(Registration& r)
    {
        r.keycodes = keycodesFor(r.keyCode);
        if (r.keycodes.empty())
            return false;
        t_lastError = 0;
        for (int kc : r.keycodes)
            for (unsigned v : lockVariants())
                XGrabKey(dpy, kc, r.xmods | v, root, False, GrabModeAsync, GrabModeAsync);
        XSync(dpy, False);
        if (t_lastError == 0 && !dead)
            return true;
        ungrab(r);
        return false;
    }

    void ungrab(Registration& r)
    {
        // Releasing a combination we do not hold is a no-op, so a half-made grab is undone the same way.
        for (int kc : r.keycodes)
            for (unsigned v : lockVariants())
                XUngrabKey(dpy, kc, r.xmods | v, root);
        XSync(dpy, False);
        r.keycodes.clear();
    }

    bool taken(int modifiers, int keyCode) const
    {
        for (const Registration& r : regs)
            if (r.modifiers == modifiers && r.keyCode == keyCode)
                return true;
        return false;
    }

    // After a change of layout: each registration takes the keys that now carry its key.
    void regrabAll()
    {
        forgetKeyboard();
        for (Registration& r : regs) {
            if (keycodesFor(r.keyCode) == r.keycodes)
                continue; // the same keys: the grabs stand, and no press is lost meanwhile
            ungrab(r);
            grab(r);
        }
    }

    void listen()
    {
        const int xfd = ConnectionNumber(dpy);
        while (!quit) {
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents & POLLIN) {
                char buf[64];
                while (::read(wake[0], buf, sizeof buf) > 0) {
                }
            }
            if (quit)
                break;
            std::vector<quint32> pressed;
            bool stop = false;
            {
                std::lock_guard lock(mutex);
                if (dead)
                    break;
                bool layoutChanged = false;
                while (!dead && XPending(dpy) > 0) {
                    XEvent ev;
                    XNextEvent(dpy, &ev);
                    if (ev.type == KeyPress) {
                        const unsigned mods = ev.xkey.state & (ShiftMask | ControlMask | Mod1Mask);
                        for (const Registration& r : regs) {
                            if (r.xmods != mods)
                                continue;
                            bool hit = false;
                            for (int kc : r.keycodes)
                                hit = hit || kc == int(ev.xkey.keycode);
                            if (!hit)
                                continue;
                            if (r.stop)
                                stop = true;
                            else
                                pressed.push_back(r.id);
                            break;
                        }
                    } else if (ev.type == MappingNotify) {
                        XRefreshKeyboardMapping(&ev.xmapping);
                    } else if (ev.type == xkbEvent) {
                        const auto* xe = reinterpret_cast<const XkbEvent*>(&ev);
                        if (xe->any.xkb_type == XkbNewKeyboardNotify)
                            layoutChanged = true;
                    }
                }
                if (layoutChanged && !dead)
                    regrabAll();
            }
            if (dead)
                break;
            if (stop && onStop)
                onStop();
            if (onPress)
                for (quint32 id : pressed)
                    onPress(id);
        }
    }
};

X11HotKeys::X11HotKeys(PressHandler onPress, StopHandler onStop, const char* displayName) : d(new Impl)
{
    d->onPress = std::move(onPress);
    d->onStop = std::move(onStop);
    if (!displayName && !std::getenv("DISPLAY"))
        return;
    int xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion, xkbError = 0, reason = 0;
    d->dpy = XkbOpenDisplay(const_cast<char*>(displayName), &d->xkbEvent, &xkbError, &xkbMajor, &xkbMinor, &reason);
    if (!d->dpy)
        return;
    addDisplay(d->dpy);
    XSetIOErrorExitHandler(d->dpy, &Impl::onIOExit, d.get());
    d->root = DefaultRootWindow(d->dpy);
    XkbSelectEventDetails(d->dpy, XkbUseCoreKbd, XkbNewKeyboardNotify, XkbNKN_KeycodesMask, XkbNKN_KeycodesMask);
    XSync(d->dpy, False);
    if (::pipe2(d->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        removeDisplay(d->dpy);
        XCloseDisplay(d->dpy);
        d->dpy = nullptr;
        return;
    }
    d->listener = std::thread([impl = d.get()] { impl->listen(); });
}

X11HotKeys::~X11HotKeys()
{
    if (d->listener.joinable()) {
        d->quit = true;
        d->wakeListener();
        d->listener.join();
    }
    if (d->dpy) {
        {
            std::lock_guard lock(d->mutex);
            if (!d->dead)
                for (Registration& r : d->regs)
                    d->ungrab(r);
            d->forgetKeyboard();
            XCloseDisplay(d->dpy);
        }
        removeDisplay(d->dpy);
    }
    for (int fd : d->wake)
        if (fd >= 0)
            ::close(fd);
}

bool X11HotKeys::available() const
{
    return d->dpy && !d->dead;
}

quint32 X11HotKeys::addAtom(const QString& name)
{
    if (!available())
        return 0;
    std::lock_guard lock(d->mutex);
    const Atom atom = XInternAtom(d->dpy, name.toUtf8().constData(), False);
    d->wakeListener();
    return d->dead ? 0 : quint32(atom);
}

void X11HotKeys::deleteAtom(quint32)
{
    // X atoms live as long as the server: there is nothing to delete.
}

bool X11HotKeys::registerKey(quint32 id, int modifiers, int keyCode)
{
    if (!available() || id == 0)
        return false;
    std::lock_guard lock(d->mutex);
    // One combination has one owner, as with the old system's registration.
    if (d->taken(modifiers, keyCode)) {
        d->wakeListener();
        return false;
    }
    Registration r;
    r.id = id;
    r.modifiers = modifiers;
    r.keyCode = keyCode;
    r.xmods = toXModifiers(modifiers);
    const bool ok = d->grab(r);
    if (ok)
        d->regs.push_back(std::move(r));
    d->wakeListener();
    return ok;
}

void X11HotKeys::unregisterKey(quint32 id)
{
    if (!available() || id == 0)
        return;
    std::lock_guard lock(d->mutex);
    for (auto it = d->regs.begin(); it != d->regs.end(); ++it)
        if (!it->stop && it->id == id) {
            d->ungrab(*it);
            d->regs.erase(it);
            break;
        }
    d->wakeListener();
}

bool X11HotKeys::setStopKey(int modifiers, int keyCode)
{
    if (!available())
        return false;
    std::lock_guard lock(d->mutex);
    for (auto it = d->regs.begin(); it != d->regs.end(); ++it)
        if (it->stop) {
            d->ungrab(*it);
            d->regs.erase(it);
            break;
        }
    bool ok = keyCode == 0;
    if (keyCode != 0 && !d->taken(modifiers, keyCode)) {
        Registration r;
        r.stop = true;
        r.modifiers = modifiers;
        r.keyCode = keyCode;
        r.xmods = toXModifiers(modifiers);
        ok = d->grab(r);
        if (ok)
            d->regs.push_back(std::move(r));
    }
    d->wakeListener();
    return ok;
}

} // namespace ormivex
