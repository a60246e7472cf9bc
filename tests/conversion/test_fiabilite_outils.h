#pragma once
// Shared by the reliability tests of the run and of the command line: whole-tree
// snapshots, read-only folders and immutable files (root ignores permission bits),
// and extractions made on the spot.

#include "conversion/outils_run.h"

#include "extraction/entetes.h"
#include "platform/encodage.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <map>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ONDE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ONDE_ASAN 1
#endif
#endif

namespace onde::fiabilite {

inline constexpr qint64 Mo = 1024 * 1024;

// Every file and folder under `dossier`, with the bytes of the files.
inline std::map<QString, QByteArray> Arbre(const QString& dossier) {
    std::map<QString, QByteArray> arbre;
    QDirIterator it(dossier, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        arbre[QDir(dossier).relativeFilePath(chemin)] =
            it.fileInfo().isFile() ? test_run::Octets(chemin) : QByteArray("<dossier>");
    }
    return arbre;
}

// A folder made read-only by a read-only bind mount of itself.
class DossierLectureSeule {
public:
    explicit DossierLectureSeule(const QString& dossier) : m_dossier(QFile::encodeName(dossier)) {
#ifdef Q_OS_LINUX
        if (::mount(m_dossier.constData(), m_dossier.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        m_monte = true;
        m_ok = ::mount(nullptr, m_dossier.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                       nullptr) == 0;
#endif
    }
    ~DossierLectureSeule() {
#ifdef Q_OS_LINUX
        if (m_monte)
            ::umount2(m_dossier.constData(), MNT_DETACH);
#endif
    }
    bool ok() const {
        return m_ok;
    }

private:
    QByteArray m_dossier;
    bool m_monte = false;
    bool m_ok = false;
};

// A file or folder made immutable (chattr +i): not even root may change it.
class Immuable {
public:
    explicit Immuable(const QString& chemin) : m_chemin(QFile::encodeName(chemin)) {
        m_ok = Changer(true);
    }
    ~Immuable() {
        if (m_ok)
            Changer(false);
    }
    bool ok() const { return m_ok; }

private:
    bool Changer(bool immuable) {
#ifdef Q_OS_LINUX
        const int fd = ::open(m_chemin.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int drapeaux = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &drapeaux) == 0;
        if (ok) {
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

    QByteArray m_chemin;
    bool m_ok = false;
};

// A header line of the given kind in the ANSI code page, with its CR LF.
inline QByteArray EnteteAnsi(int type) {
    QByteArray octets;
    EncoderAnsi(EntetesConnues()[size_t(type)], octets);
    return octets + "\r\n";
}

// `n` responsables, each with an e-mail.
inline QByteArray Responsables(int n) {
    QByteArray octets = EnteteAnsi(ExtractionResponsables);
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        octets += "M.;MARTIN;MARTIN;Paul" + k + ";1 rue des Lilas;69001;LYON;FRANCE;paul" + k +
                  "@exemple.fr;;0401020304;;0601020304;;;MARTIN;L\xe9o" + k +
                  ";01/02/2019;CP;;;;;;;;;;;\r\n";
    }
    return octets;
}

} // namespace onde::fiabilite
