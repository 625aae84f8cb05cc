// A private folder for files that no one may find in the settings folder,
// not even for a moment: the user's runtime folder, or the system's
// temporary folder where there is none, holds one folder per save, named
// "tempelo-save-" with the user's number and the saving process's, readable
// by the user alone, and removed with everything in it when the save ends.
// One that a killed save left is removed by the next save.
#pragma once

#include <QString>

#include <memory>

class ScratchFolder
{
public:
    // A new folder, after removing those that ended saves left; nothing when
    // none can be made.
    static std::unique_ptr<ScratchFolder> make();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    QString filePath(const QString &name) const;

private:
    ScratchFolder(int parent, int folder, const QByteArray &path);

    int m_parent;
    int m_folder;
    QByteArray m_path;
};
