// A folder in which no file can be made, changed or removed while the guard
// lives. For root the permission bits stop nothing, so there the folder is
// made immutable instead, where the machine allows it.
#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(QFile::encodeName(path))
    {
        if (geteuid() != 0) {
            m_permissions = QFile::permissions(path);
            m_readOnly = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        m_readOnly = setImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        if (!m_readOnly)
            return;
        if (geteuid() != 0)
            QFile::setPermissions(QFile::decodeName(m_path), m_permissions);
        else
            setImmutable(false);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False where the machine cannot make the folder read-only (root on a
    // file system without the immutable flag, or without the right to set it).
    bool isReadOnly() const { return m_readOnly; }

private:
    bool setImmutable(bool on) const
    {
        const int folder = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (folder < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(folder);
        return done;
    }

    QByteArray m_path;
    QFile::Permissions m_permissions;
    bool m_readOnly = false;
};
