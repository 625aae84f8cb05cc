#include "compositortitlebars.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <vector>

#include <dlfcn.h>

namespace CompositorTitleBars {

namespace {

// libwayland-client's own types, as its headers declare them; their layout
// is the library's stable interface since 1.0.
struct wl_proxy;
struct wl_display;
struct wl_array;
struct wl_interface;
struct wl_message
{
    const char *name;
    const char *signature;
    const wl_interface **types;
};
struct wl_interface
{
    const char *name;
    int version;
    int method_count;
    const wl_message *methods;
    int event_count;
    const wl_message *events;
};

// The parts of the xdg-shell and xdg-decoration protocols the question
// needs, at their first versions: what the compositor may send must all be
// there, or the library takes the connection for broken; of the requests
// only those up to the last one sent.
const wl_interface *const noTypes[4] = {};
const wl_interface **const anyTypes = const_cast<const wl_interface **>(noTypes);

const wl_message xdgSurfaceRequests[] = {{"destroy", "", anyTypes},
                                         {"get_toplevel", "n", anyTypes}};
const wl_message xdgSurfaceEvents[] = {{"configure", "u", anyTypes}};
const wl_interface xdgSurface = {"xdg_surface", 1, 2, xdgSurfaceRequests, 1, xdgSurfaceEvents};

const wl_message xdgWmBaseRequests[] = {{"destroy", "", anyTypes},
                                        {"create_positioner", "n", anyTypes},
                                        {"get_xdg_surface", "no", anyTypes},
                                        {"pong", "u", anyTypes}};
const wl_message xdgWmBaseEvents[] = {{"ping", "u", anyTypes}};
const wl_interface xdgWmBase = {"xdg_wm_base", 1, 4, xdgWmBaseRequests, 1, xdgWmBaseEvents};

const wl_message xdgToplevelRequests[] = {{"destroy", "", anyTypes}};
const wl_message xdgToplevelEvents[] = {{"configure", "iia", anyTypes}, {"close", "", anyTypes}};
const wl_interface xdgToplevel = {"xdg_toplevel", 1, 1, xdgToplevelRequests, 2, xdgToplevelEvents};

const wl_message decorationRequests[] = {
    {"destroy", "", anyTypes}, {"set_mode", "u", anyTypes}, {"unset_mode", "", anyTypes}};
const wl_message decorationEvents[] = {{"configure", "u", anyTypes}};
const wl_interface toplevelDecoration = {
    "zxdg_toplevel_decoration_v1", 1, 3, decorationRequests, 1, decorationEvents};

const wl_message decorationManagerRequests[] = {{"destroy", "", anyTypes},
                                                {"get_toplevel_decoration", "no", anyTypes}};
const wl_interface decorationManager = {"zxdg_decoration_manager_v1", 1, 2,
                                        decorationManagerRequests,    0, nullptr};

// Request numbers, in the order the protocols list them. Every object the
// question makes is ended by its request 0, but the compositor and the
// registry, which have none.
constexpr uint32_t destroyRequest = 0;
constexpr uint32_t displayGetRegistry = 1;
constexpr uint32_t registryBind = 0;
constexpr uint32_t compositorCreateSurface = 0;
constexpr uint32_t surfaceCommit = 6;
constexpr uint32_t wmBaseGetXdgSurface = 2;
constexpr uint32_t wmBasePong = 3;
constexpr uint32_t xdgSurfaceGetToplevel = 1;
constexpr uint32_t managerGetToplevelDecoration = 1;
constexpr uint32_t decorationUnsetMode = 2;
constexpr uint32_t serverSideMode = 2;

// The library's functions, found in it by name.
struct Library
{
    void *handle = nullptr;
    wl_display *(*connect)(const char *) = nullptr;
    void (*disconnect)(wl_display *) = nullptr;
    int (*roundtrip)(wl_display *) = nullptr;
    wl_proxy *(*construct)(wl_proxy *, uint32_t, const wl_interface *, ...) = nullptr;
    wl_proxy *(*constructVersioned)(wl_proxy *, uint32_t, const wl_interface *, uint32_t,
                                    ...) = nullptr;
    void (*marshal)(wl_proxy *, uint32_t, ...) = nullptr;
    int (*addListener)(wl_proxy *, void (**)(void), void *) = nullptr;
    void (*destroy)(wl_proxy *) = nullptr;
    const wl_interface *registry = nullptr;
    const wl_interface *compositor = nullptr;
    const wl_interface *surface = nullptr;

    bool open()
    {
        handle = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        return handle && find(connect, "wl_display_connect") &&
               find(disconnect, "wl_display_disconnect") &&
               find(roundtrip, "wl_display_roundtrip") &&
               find(construct, "wl_proxy_marshal_constructor") &&
               find(constructVersioned, "wl_proxy_marshal_constructor_versioned") &&
               find(marshal, "wl_proxy_marshal") && find(addListener, "wl_proxy_add_listener") &&
               find(destroy, "wl_proxy_destroy") && find(registry, "wl_registry_interface") &&
               find(compositor, "wl_compositor_interface") && find(surface, "wl_surface_interface");
    }
    ~Library()
    {
        if (handle)
            ::dlclose(handle);
    }
    template <typename Pointer> bool find(Pointer &pointer, const char *name)
    {
        pointer = reinterpret_cast<Pointer>(::dlsym(handle, name));
        return pointer != nullptr;
    }
};

// What the compositor has said so far.
struct Answers
{
    const Library *library = nullptr;
    uint32_t compositorName = 0;
    uint32_t wmBaseName = 0;
    uint32_t managerName = 0;
    uint32_t decorationMode = 0;
    bool configured = false;
};

struct RegistryListener
{
    void (*global)(void *, wl_proxy *, uint32_t, const char *, uint32_t);
    void (*globalRemove)(void *, wl_proxy *, uint32_t);
};
const RegistryListener registryListener = {
    [](void *data, wl_proxy *, uint32_t name, const char *interface, uint32_t) {
        auto *answers = static_cast<Answers *>(data);
        if (std::strcmp(interface, "wl_compositor") == 0)
            answers->compositorName = name;
        else if (std::strcmp(interface, xdgWmBase.name) == 0)
            answers->wmBaseName = name;
        else if (std::strcmp(interface, decorationManager.name) == 0)
            answers->managerName = name;
    },
    [](void *, wl_proxy *, uint32_t) {}};

// A compositor that pings and hears nothing back may take the program for
// hung.
struct WmBaseListener
{
    void (*ping)(void *, wl_proxy *, uint32_t);
};
const WmBaseListener wmBaseListener = {[](void *data, wl_proxy *wmBase, uint32_t serial) {
    static_cast<Answers *>(data)->library->marshal(wmBase, wmBasePong, serial);
}};

struct XdgSurfaceListener
{
    void (*configure)(void *, wl_proxy *, uint32_t);
};
const XdgSurfaceListener xdgSurfaceListener = {
    [](void *data, wl_proxy *, uint32_t) { static_cast<Answers *>(data)->configured = true; }};

struct ToplevelListener
{
    void (*configure)(void *, wl_proxy *, int32_t, int32_t, wl_array *);
    void (*close)(void *, wl_proxy *);
};
const ToplevelListener toplevelListener = {[](void *, wl_proxy *, int32_t, int32_t, wl_array *) {},
                                           [](void *, wl_proxy *) {}};

struct DecorationListener
{
    void (*configure)(void *, wl_proxy *, uint32_t);
};
const DecorationListener decorationListener = {[](void *data, wl_proxy *, uint32_t mode) {
    static_cast<Answers *>(data)->decorationMode = mode;
}};

// The objects of one question, each with its listener; they end in the
// opposite order to the one they were made in, which is the order the
// protocols ask for (a decoration before its window, a window before its
// surface), before the connection ends.
class Objects
{
public:
    Objects(const Library &with, Answers &answering) : library(with), answers(answering) {}
    Objects(const Objects &) = delete;
    Objects &operator=(const Objects &) = delete;
    ~Objects()
    {
        for (auto made = objects.rbegin(); made != objects.rend(); ++made) {
            if (made->endedByRequest)
                library.marshal(made->proxy, destroyRequest);
            library.destroy(made->proxy);
        }
    }

    // Keeps a new object, which may be null when the connection has failed;
    // gives it back.
    wl_proxy *keep(wl_proxy *proxy, bool endedByRequest = true)
    {
        if (proxy)
            objects.push_back({proxy, endedByRequest});
        return proxy;
    }
    template <typename Listener>
    wl_proxy *keep(wl_proxy *proxy, const Listener &listener, bool endedByRequest = true)
    {
        if (keep(proxy, endedByRequest))
            library.addListener(
                proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener *>(&listener)),
                &answers);
        return proxy;
    }

private:
    struct Made
    {
        wl_proxy *proxy;
        bool endedByRequest;
    };
    const Library &library;
    Answers &answers;
    std::vector<Made> objects;
};

wl_proxy *bind(const Library &library, wl_proxy *registry, uint32_t name,
               const wl_interface *interface)
{
    return library.constructVersioned(registry, registryBind, interface, 1u, name, interface->name,
                                      1u, nullptr);
}

// A window of the question's own, never shown: it gets no picture, and the
// compositor maps none without one. Its first configure carries the
// decoration the compositor chose for it.
bool askForWindow(const Library &library, wl_display *display)
{
    Answers answers;
    answers.library = &library;
    Objects objects(library, answers);
    auto *registry = objects.keep(library.construct(reinterpret_cast<wl_proxy *>(display),
                                                    displayGetRegistry, library.registry, nullptr),
                                  registryListener, false);
    if (!registry || library.roundtrip(display) < 0 || !answers.compositorName ||
        !answers.wmBaseName || !answers.managerName)
        return false;
    auto *compositor =
        objects.keep(bind(library, registry, answers.compositorName, library.compositor), false);
    auto *wmBase =
        objects.keep(bind(library, registry, answers.wmBaseName, &xdgWmBase), wmBaseListener);
    auto *manager = objects.keep(bind(library, registry, answers.managerName, &decorationManager));
    if (!compositor || !wmBase || !manager)
        return false;
    auto *surface = objects.keep(
        library.construct(compositor, compositorCreateSurface, library.surface, nullptr));
    if (!surface)
        return false;
    auto *window =
        objects.keep(library.construct(wmBase, wmBaseGetXdgSurface, &xdgSurface, nullptr, surface),
                     xdgSurfaceListener);
    if (!window)
        return false;
    auto *toplevel = objects.keep(
        library.construct(window, xdgSurfaceGetToplevel, &xdgToplevel, nullptr), toplevelListener);
    if (!toplevel)
        return false;
    auto *decoration = objects.keep(library.construct(manager, managerGetToplevelDecoration,
                                                      &toplevelDecoration, nullptr, toplevel),
                                    decorationListener);
    if (!decoration)
        return false;
    // The toolkit's windows leave the choice to the compositor.
    library.marshal(decoration, decorationUnsetMode);
    library.marshal(surface, surfaceCommit);
    // The compositor may send the first configure after the answer to a
    // round trip; a few round trips bound the wait.
    for (int trip = 0; trip < 4 && !answers.configured; ++trip) {
        if (library.roundtrip(display) < 0)
            return false;
    }
    return answers.configured && answers.decorationMode == serverSideMode;
}

// The toolkit goes to Wayland only where QT_QPA_PLATFORM, if set, names it,
// and through xdg-shell, whose windows the question is about, unless another
// shell is chosen.
bool toolkitMayShowWindowsHere()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray shell = qgetenv("QT_WAYLAND_SHELL_INTEGRATION");
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
           !qEnvironmentVariableIsSet("WAYLAND_SOCKET") &&
           (platform.isEmpty() || platform.contains("wayland")) &&
           (shell.isEmpty() || shell == "xdg-shell");
}

} // namespace

bool drawnByCompositor()
{
    if (!toolkitMayShowWindowsHere())
        return false;
    Library library;
    if (!library.open())
        return false;
    wl_display *display = library.connect(nullptr);
    if (!display)
        return false;
    const bool drawn = askForWindow(library, display);
    // Whatever the question made ends with its connection.
    library.disconnect(display);
    return drawn;
}

} // namespace CompositorTitleBars
