#include "compositortitlebars.h"

#include "titlebarsquestion.h"

#include <QByteArray>
#include <QtGlobal>

#include <dlfcn.h>

namespace CompositorTitleBars {

namespace {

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

// The question's module, in the folder this library was opened from: the
// package's own folder, or the build folder.
QByteArray questionModule()
{
    Dl_info here{};
    if (!::dladdr(reinterpret_cast<void *>(&drawnByCompositor), &here) || !here.dli_fname)
        return {};
    QByteArray path(here.dli_fname);
    path.truncate(path.lastIndexOf('/') + 1);
    return path + TitleBarsQuestion::fileName;
}

} // namespace

bool drawnByCompositor()
{
    if (!toolkitMayShowWindowsHere())
        return false;
    const QByteArray module = questionModule();
    // Without the module, or without libwayland-client, which it needs,
    // nothing answers, and the toolkit keeps its own title bars.
    void *handle = module.isEmpty() ? nullptr : ::dlopen(module.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    auto *ask =
        reinterpret_cast<TitleBarsQuestion::Entry *>(::dlsym(handle, TitleBarsQuestion::entryName));
    const bool drawn = ask && ask();
    // The question's connection has ended with it; libwayland-client goes
    // with the module until the toolkit opens it for its own connection.
    ::dlclose(handle);
    return drawn;
}

} // namespace CompositorTitleBars
