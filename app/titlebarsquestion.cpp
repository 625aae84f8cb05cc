#include "titlebarsquestion.h"

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// Each object of the question is ended by its own function (a request to
// the compositor where the protocol has one); kept in the order they are
// made, they end in the opposite one, which is the order the protocols ask
// for (a decoration before its window, a window before its surface), and
// the connection last.
template <typename Object, void (*end)(Object *)> struct Ending
{
    void operator()(Object *object) const { end(object); }
};
template <typename Object, void (*end)(Object *)>
using Owned = std::unique_ptr<Object, Ending<Object, end>>;

// What the compositor has said so far.
struct Answers
{
    uint32_t compositorName = 0;
    uint32_t wmBaseName = 0;
    uint32_t managerName = 0;
    uint32_t decorationMode = 0;
    bool configured = false;
};

Answers &answersOf(void *data)
{
    return *static_cast<Answers *>(data);
}

const wl_registry_listener registryListener = {
    [](void *data, wl_registry *, uint32_t name, const char *interface, uint32_t) {
        Answers &answers = answersOf(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0)
            answers.compositorName = name;
        else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
            answers.wmBaseName = name;
        else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0)
            answers.managerName = name;
    },
    [](void *, wl_registry *, uint32_t) {}};

// A compositor that pings and hears nothing back may take the program for
// hung.
const xdg_wm_base_listener wmBaseListener = {
    [](void *, xdg_wm_base *wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }};

const xdg_surface_listener xdgSurfaceListener = {
    [](void *data, xdg_surface *, uint32_t) { answersOf(data).configured = true; }};

// The window is bound at the protocol's first version, so the compositor
// sends it only that version's events; the later ones, which the protocol's
// file lists as it grows, are left empty.
const xdg_toplevel_listener toplevelListener = [] {
    xdg_toplevel_listener listener{};
    listener.configure = [](void *, xdg_toplevel *, int32_t, int32_t, wl_array *) {};
    listener.close = [](void *, xdg_toplevel *) {};
    return listener;
}();

const zxdg_toplevel_decoration_v1_listener decorationListener = {
    [](void *data, zxdg_toplevel_decoration_v1 *, uint32_t mode) {
        answersOf(data).decorationMode = mode;
    }};

// The compositor's globals at their first versions, the question needing
// nothing later.
template <typename Object>
Object *bind(wl_registry *registry, uint32_t name, const wl_interface &interface)
{
    return static_cast<Object *>(wl_registry_bind(registry, name, &interface, 1));
}

// A window of the question's own, never shown: it gets no picture, and the
// compositor maps none without one. Its first configure carries the
// decoration the compositor chose for it.
bool askForWindow(wl_display *display)
{
    Answers answers;
    Owned<wl_registry, wl_registry_destroy> registry(wl_display_get_registry(display));
    if (!registry)
        return false;
    wl_registry_add_listener(registry.get(), &registryListener, &answers);
    if (wl_display_roundtrip(display) < 0 || !answers.compositorName || !answers.wmBaseName ||
        !answers.managerName)
        return false;
    Owned<wl_compositor, wl_compositor_destroy> compositor(
        bind<wl_compositor>(registry.get(), answers.compositorName, wl_compositor_interface));
    Owned<xdg_wm_base, xdg_wm_base_destroy> wmBase(
        bind<xdg_wm_base>(registry.get(), answers.wmBaseName, xdg_wm_base_interface));
    Owned<zxdg_decoration_manager_v1, zxdg_decoration_manager_v1_destroy> manager(
        bind<zxdg_decoration_manager_v1>(registry.get(), answers.managerName,
                                         zxdg_decoration_manager_v1_interface));
    if (!compositor || !wmBase || !manager)
        return false;
    xdg_wm_base_add_listener(wmBase.get(), &wmBaseListener, &answers);
    Owned<wl_surface, wl_surface_destroy> surface(wl_compositor_create_surface(compositor.get()));
    if (!surface)
        return false;
    Owned<xdg_surface, xdg_surface_destroy> window(
        xdg_wm_base_get_xdg_surface(wmBase.get(), surface.get()));
    if (!window)
        return false;
    xdg_surface_add_listener(window.get(), &xdgSurfaceListener, &answers);
    Owned<xdg_toplevel, xdg_toplevel_destroy> toplevel(xdg_surface_get_toplevel(window.get()));
    if (!toplevel)
        return false;
    xdg_toplevel_add_listener(toplevel.get(), &toplevelListener, &answers);
    Owned<zxdg_toplevel_decoration_v1, zxdg_toplevel_decoration_v1_destroy> decoration(
        zxdg_decoration_manager_v1_get_toplevel_decoration(manager.get(), toplevel.get()));
    if (!decoration)
        return false;
    zxdg_toplevel_decoration_v1_add_listener(decoration.get(), &decorationListener, &answers);
    // The toolkit's windows leave the choice to the compositor.
    zxdg_toplevel_decoration_v1_unset_mode(decoration.get());
    wl_surface_commit(surface.get());
    // The compositor may send the first configure after the answer to a
    // round trip; a few round trips bound the wait.
    for (int trip = 0; trip < 4 && !answers.configured; ++trip) {
        if (wl_display_roundtrip(display) < 0)
            return false;
    }
    return answers.configured &&
           answers.decorationMode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

} // namespace

// Seen by the loader alone: the module is built with every other name
// hidden.
extern "C" __attribute__((visibility("default"))) bool tempelo_compositor_draws_titlebars()
{
    static_assert(
        std::is_same_v<decltype(tempelo_compositor_draws_titlebars), TitleBarsQuestion::Entry>);
    Owned<wl_display, wl_display_disconnect> display(wl_display_connect(nullptr));
    // Whatever the question made ends before its connection.
    return display && askForWindow(display.get());
}
