/*
 * Puts real file-system limits in front of a test through Linux mounts and inode flags, and takes
 * them away when the object dies. Each constructor tries its system call and records whether it
 * worked; each destructor undoes just what was recorded. Off Linux nothing is changed and the
 * objects report failure, so a test has to ask before relying on them.
 */
#include "disques.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace onde::essai {

// With "64k" the mount option becomes "size=64k". An early return leaves m_monte false and the
// cause in m_raison.
PetitDisque::PetitDisque(const char* taille) : m_options(QByteArray("size=") + taille) {
#ifdef Q_OS_LINUX
    if (!m_dossier.isValid()) {
        m_raison = QStringLiteral("dossier temporaire impossible à créer");
        return;
    }
    if (::mount("tmpfs", QFile::encodeName(m_dossier.path()).constData(), "tmpfs", 0,
                m_options.constData()) != 0) {
        m_raison = QStringLiteral("montage d'un tmpfs refusé (il faut être root) : ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_monte = true;
#else
    m_raison = QStringLiteral("tmpfs réservé à Linux");
#endif
}

PetitDisque::~PetitDisque() {
#ifdef Q_OS_LINUX
    // Runs before m_dossier is destroyed, so the mount is gone when the temporary folder is
    // removed. MNT_DETACH lets go even if a file there is still open.
    if (m_monte)
        ::umount2(QFile::encodeName(m_dossier.path()).constData(), MNT_DETACH);
#endif
}

QString PetitDisque::chemin(const QString& nom) const {
    return QDir(m_dossier.path()).filePath(nom);
}

void PetitDisque::remplir() const {
    QFile bourre(chemin(QStringLiteral("bourre")));
    if (!bourre.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    // Unbuffered 512-byte writes reach the file system one by one, so the first short or failed
    // write means that it is full.
    const QByteArray bloc(512, 'x');
    while (bourre.write(bloc) == bloc.size()) {
    }
}

bool PetitDisque::lectureSeule() const {
#ifdef Q_OS_LINUX
    // The size option is given again, so the remount changes only the access.
    return m_monte && ::mount(nullptr, QFile::encodeName(m_dossier.path()).constData(), nullptr,
                              MS_REMOUNT | MS_RDONLY, m_options.constData()) == 0;
#else
    return false;
#endif
}

DossierLectureSeule::DossierLectureSeule(const QString& dossier)
    : m_dossier(QFile::encodeName(dossier)) {
#ifdef Q_OS_LINUX
    if (::mount(m_dossier.constData(), m_dossier.constData(), nullptr, MS_BIND, nullptr) != 0)
        return;
    // Noted before the second call, so the bind is undone even when making it read-only fails.
    m_monte = true;
    // Linux ignores MS_RDONLY while creating a bind mount; it takes a remount to apply it.
    m_ok = ::mount(nullptr, m_dossier.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                   nullptr) == 0;
#endif
}

DossierLectureSeule::~DossierLectureSeule() {
#ifdef Q_OS_LINUX
    if (m_monte)
        ::umount2(m_dossier.constData(), MNT_DETACH);
#endif
}

Immuable::Immuable(const QString& chemin) : m_chemin(QFile::encodeName(chemin)) {
    m_ok = changer(true);
}

Immuable::~Immuable() {
    if (m_ok)
        changer(false);
}

bool Immuable::changer(bool immuable) {
#ifdef Q_OS_LINUX
    // O_NONBLOCK keeps the open from waiting on a special file such as a FIFO.
    const int fd = ::open(m_chemin.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int drapeaux = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &drapeaux) == 0;
    if (ok) {
        // Changes one bit of the flags just read, so the file's other attributes survive.
        drapeaux = immuable ? (drapeaux | FS_IMMUTABLE_FL) : (drapeaux & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &drapeaux) == 0;
    }
    ::close(fd);
    return ok;
#else
    Q_UNUSED(immuable);
    return false;
#endif
}

} // namespace onde::essai
