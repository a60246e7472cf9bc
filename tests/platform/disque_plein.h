#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

namespace onde {

// A tiny tmpfs mounted for one test: a disk that fills up after 64 KiB. Needs root;
// `monte()` is false, with the reason in `raison()`, when the mount is refused.
class DisquePlein {
public:
    DisquePlein() {
#ifdef Q_OS_LINUX
        if (m_dossier.isValid() && ::mount("tmpfs", QFile::encodeName(m_dossier.path()).constData(),
                                           "tmpfs", 0, "size=64k") == 0)
            m_monte = true;
        else
            m_raison = QStringLiteral("montage d'un tmpfs refusé (il faut être root)");
#else
        m_raison = QStringLiteral("tmpfs réservé à Linux");
#endif
    }
    ~DisquePlein() {
#ifdef Q_OS_LINUX
        if (m_monte)
            ::umount2(QFile::encodeName(m_dossier.path()).constData(), MNT_DETACH);
#endif
    }
    DisquePlein(const DisquePlein&) = delete;
    DisquePlein& operator=(const DisquePlein&) = delete;

    bool monte() const {
        return m_monte;
    }
    const QString& raison() const {
        return m_raison;
    }
    QString chemin(const QString& nom) const {
        return QDir(m_dossier.path()).filePath(nom);
    }

private:
    QTemporaryDir m_dossier;
    bool m_monte = false;
    QString m_raison;
};

} // namespace onde
