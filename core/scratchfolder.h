// A private folder for files that no one may find in the settings folder,
// not even for a moment: one folder per save, named "tempelo-save-" with
// the user's number and the saving process's, readable by the user alone,
// and removed with everything in it when the save ends. It is made in the
// first of the user's runtime folder, the system's temporary folder and the
// settings folder that can take it: a runtime folder that is read-only,
// full or another user's (as su and sudo -E leave it) does not stop a save.
// One that a killed save left is removed by the next save in that place,
// and by the next start of the window in every place.
#pragma once

#include "filedescriptor.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ScratchFolder
{
public:
    // The folders a save may make its folder in, in the order it tries them;
    // the last is the settings folder given.
    static QStringList places(const QString &settingsFolder);
    // A new folder in place, after removing those that ended saves left
    // there; nothing when none can be made there.
    static std::unique_ptr<ScratchFolder> make(const QString &place);
    // Removes the folders in place of saves that ended without removing
    // them: their lock is free and their process is gone.
    static void removeAbandoned(const QString &place);

    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    QString filePath(const QString &name) const;

private:
    explicit ScratchFolder(const QString &place);

    // Held while the folder lives, so that no other save takes it for one
    // left behind; let go only once the folder is removed.
    FileDescriptor m_lock{-1};
    QTemporaryDir m_folder;
};
