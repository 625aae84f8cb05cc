// The window's actions as the entry makes them for the tray item's menu: a
// child of the window, so that a test finds each action by its name there.
#pragma once

#include "trayitem.h"
#include "windowactions.h"

#include <QWidget>

#include <functional>

// Meet... does what the function given does, Setup... nothing, and Exit
// closes the window.
inline WindowActions &windowActionsOf(
    QWidget &window, CurrentBasis &basis, std::function<void()> openMeet = [] {})
{
    return *new WindowActions(
        basis, std::move(openMeet), [] {}, [&window] { window.close(); }, &window);
}

inline TrayItem::SharedActions sharedActions(const WindowActions &actions)
{
    return {actions.meet(), actions.setup(), actions.bielMeanTime(), actions.exit()};
}
