// Global hot keys on X11. The service keeps its own connection to the X server and a listener thread that
// reads it, so presses are seen while a script keeps the user-interface thread busy. Keys are grabbed on
// the root window (XGrabKey), also with Caps Lock and Num Lock on; identifiers are the atoms interned by
// name. A press of a registered key calls the press handler on the listener thread (the caller posts it
// on to its own thread); a press of the stop key calls the stop handler there directly.
//
// A virtual-key code finds its keys through the key symbol of the code: every key that carries that
// symbol in any group of the active layout; when none does (a letter under a layout without Latin
// letters), the key at the code's place on a US keyboard. A change of layout grabs the keys anew.
#pragma once

#include "shell/hotkeys/hotkey_list.h"

#include <functional>
#include <memory>

namespace ormivex {

class X11HotKeys : public HotKeyService {
public:
    using PressHandler = std::function<void(quint32 id)>;
    using StopHandler = std::function<void()>;

    // Connects to displayName (null: $DISPLAY) and starts listening. Without a display the service is
    // unavailable: no atoms, every registration refused.
    explicit X11HotKeys(PressHandler onPress, StopHandler onStop = {}, const char* displayName = nullptr);
    ~X11HotKeys() override;
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    bool available() const;

    quint32 addAtom(const QString& name) override;
    void deleteAtom(quint32 id) override;
    bool registerKey(quint32 id, int modifiers, int keyCode) override;
    void unregisterKey(quint32 id) override;

    // Grabs the stop key in place of the previous one (a keyCode of 0 releases it). False when the key
    // cannot be taken.
    bool setStopKey(int modifiers, int keyCode);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ormivex
