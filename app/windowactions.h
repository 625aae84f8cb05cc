// The window's actions, made once a run and shared by every menu that lists
// them (the main window's context menu and the tray's menu): Meet...,
// Setup..., Count from Biel Mean Time and Exit, each with one caption, one
// mnemonic and one handler. The basis's check entry chooses the basis and
// follows it wherever else it is chosen.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class CurrentBasis;
class QAction;

class WindowActions : public QObject
{
    Q_OBJECT

public:
    // Meet..., Setup... and Exit do what the functions given do.
    WindowActions(CurrentBasis &basis, std::function<void()> openMeet,
                  std::function<void()> openSetup, std::function<void()> exitProgram,
                  QObject *parent = nullptr);

    QAction &meet() const { return *m_meet; }
    QAction &setup() const { return *m_setup; }
    QAction &bielMeanTime() const { return *m_bielMeanTime; }
    QAction &exit() const { return *m_exit; }

    // The actions as a menu lists them: Meet..., Setup..., a separator, the
    // check entries, a separator, and Exit last.
    QList<QAction *> inMenuOrder() const;

private:
    void chooseBasis(bool bielMeanTime);
    void showBasis();

    CurrentBasis &m_basis;
    QAction *m_meet;
    QAction *m_setup;
    QAction *m_bielMeanTime;
    QAction *m_exit;
    QAction *m_checksStart;
    QAction *m_checksEnd;
};
