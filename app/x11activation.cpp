// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "app/x11activation.h"

#include <QRegularExpression>

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <xcb/xcb.h>

namespace {

// The calls used, found in the X library the platform loaded (never loaded for this alone).
struct Xcb
{
    // Each pointer stays null until load() finds its symbol; decltype takes the signature from the
    // header without making the program link against the function.
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_get_setup) setup = nullptr;
    decltype(&xcb_setup_roots_iterator) roots = nullptr;
    decltype(&xcb_screen_next) nextScreen = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_generate_id) generateId = nullptr;
    decltype(&xcb_create_window) createWindow = nullptr;
    decltype(&xcb_destroy_window) destroyWindow = nullptr;
    decltype(&xcb_send_event) sendEvent = nullptr;
    decltype(&xcb_flush) flush = nullptr;

    // True only when the library is already in the process and has each of these symbols. The &&
    // chain stops at the first one missing and leaves the later pointers null, so nothing here may
    // be called after false.
    bool load()
    {
        void *library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (!library)
            return false;
        // The lambda gets the address of a member; removing that one pointer level gives the
        // function type the void pointer from dlsym() is cast to.
        auto find = [library](auto *function, const char *name) {
            *function = reinterpret_cast<std::remove_pointer_t<decltype(function)>>(dlsym(library, name));
            return *function != nullptr;
        };
        const bool found = find(&connect, "xcb_connect") && find(&hasError, "xcb_connection_has_error") &&
                           find(&disconnect, "xcb_disconnect") && find(&setup, "xcb_get_setup") &&
                           find(&roots, "xcb_setup_roots_iterator") && find(&nextScreen, "xcb_screen_next") &&
                           find(&internAtom, "xcb_intern_atom") &&
                           find(&internAtomReply, "xcb_intern_atom_reply") &&
                           find(&generateId, "xcb_generate_id") && find(&createWindow, "xcb_create_window") &&
                           find(&destroyWindow, "xcb_destroy_window") && find(&sendEvent, "xcb_send_event") &&
                           find(&flush, "xcb_flush");
        // The platform keeps the library loaded; this reference is not needed past here.
        dlclose(library);
        return found;
    }
};

// Waits for the server's answer, one round trip per name. Without a reply the result is
// XCB_ATOM_NONE.
xcb_atom_t atom(const Xcb &xcb, xcb_connection_t *connection, const char *name)
{
    // The 0 is only_if_exists: a name the server does not know yet is created.
    xcb_intern_atom_reply_t *reply = xcb.internAtomReply(
        connection, xcb.internAtom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The caller owns the reply; free() accepts null.
    std::free(reply);
    return result;
}

// A startup-notification value: quoted when it holds a blank, a quote or a backslash.
QByteArray quoted(const QByteArray &value)
{
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\'))
        return value;
    // For example, my "app" becomes "my \"app\"".
    QByteArray out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

} // namespace

void X11Activation::activate(unsigned long window, const QByteArray &startupId)
{
    Xcb xcb;
    if (startupId.isEmpty() || !xcb.load())
        return;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb.connect(nullptr, &screenNumber);
    // xcb_connect() reports failure through the connection's error state, not with null, and even
    // a failed connection has to be released with disconnect().
    if (xcb.hasError(connection)) {
        xcb.disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb.roots(xcb.setup(connection));
    // A display of :0.1 gives screenNumber 1, so the iterator moves one step. rem counts the
    // screens left and ends the walk if the number is too high.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb.nextScreen(&screens);
    if (screens.rem <= 0) {
        xcb.disconnect(connection);
        return;
    }
    const xcb_window_t root = screens.data->root;

    // The time of the click that started the launch, as the launcher wrote it into the id.
    const QRegularExpressionMatch time =
        QRegularExpression(QStringLiteral("_TIME(\\d+)$")).match(QString::fromLatin1(startupId));
    // An id that does not end in _TIME and digits skips the activation, but the notification below
    // is still ended.
    if (window && time.hasMatch()) {
        // The braces zero the event, so the data fields not set below go out as 0.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window);
        event.type = atom(xcb, connection, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1; // asked for by an application
        event.data.data32[1] = time.captured(1).toUInt();
        // Sent to the root window with the two substructure masks, because that is where a window
        // manager listens; event.window names the window meant.
        xcb.sendEvent(connection, 0, root,
                      XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                      reinterpret_cast<const char *>(&event));
    }

    // "remove: ID=…" ends the launch's notification. It goes out in pieces of 20 bytes, the
    // first marked as the beginning, from a window of the sender's own.
    const xcb_window_t sender = xcb.generateId(connection);
    // Never mapped, so it is not seen. Its id is what lets a receiver put the pieces of one
    // message together.
    xcb.createWindow(connection, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                     XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t begin = atom(xcb, connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(xcb, connection, "_NET_STARTUP_INFO");
    const QByteArray message = "remove: ID=" + quoted(startupId) + '\0';
    // The zero byte at the end is sent too, as it tells the receiver where the text stops. A plain
    // id of 30 characters gives 11 + 30 + 1 = 42 bytes, sent as 20, 20 and 2.
    for (int at = 0; at < message.size(); at += 20) {
        // A fresh event for each piece keeps the previous piece's bytes out of a short last one.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + at, size_t(qMin(20, message.size() - at)));
        xcb.sendEvent(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                      reinterpret_cast<const char *>(&event));
    }
    xcb.destroyWindow(connection, sender);
    // Requests wait in a buffer, and disconnect() does not send them.
    xcb.flush(connection);
    xcb.disconnect(connection);
}
