// The file layer on POSIX systems (fichier_systeme.h), with Linux's own calls where they
// spare a wait or a copy.

#include "platform/fichier_texte.h"

#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/fichier_systeme.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/types.h>
#endif

namespace onde {

using systeme::MarqueRemplacante;
using systeme::OctetsPermis;

namespace {

// Writes what the simulated disk allows of `contenu`, then closes: true when all of it
// went and the file closed.
bool EcrireEtFermer(int fd, QByteArrayView contenu) {
    const qint64 permis = OctetsPermis(contenu.size());
    qint64 fait = 0;
    while (fait < permis) {
        const ssize_t n = ::write(fd, contenu.data() + fait, size_t(permis - fait));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        fait += n;
    }
    const int erreur = errno;
    const bool ferme = ::close(fd) == 0;
    if (fait < contenu.size()) {
        errno = permis < contenu.size() ? ENOSPC : erreur;
        return false;
    }
    return ferme;
}

// The permissions of a new file (0666 less the umask), read once: the system call that
// gives the umask also sets it, which threads must not race.
mode_t ModeNeuf() {
    static const mode_t mode = [] {
        QFile statut(QStringLiteral("/proc/self/status"));
        if (statut.open(QIODevice::ReadOnly))
            for (const QByteArray& ligne : statut.readAll().split('\n'))
                if (ligne.startsWith("Umask:"))
                    return mode_t(0666 & ~ligne.mid(6).trimmed().toUInt(nullptr, 8));
        return mode_t(~0u); // unknown: every replaced file gets its permissions set
    }();
    return mode;
}

// Whether the plain file `chemin`, of `taille` bytes, holds `contenu` already: a file written
// again unchanged, as most cards are from one term to the next, is left as it is, and the
// folder does not change at all.
bool DejaEcrit(const QString& chemin, qint64 taille, QByteArrayView contenu) {
    if (taille != contenu.size())
        return false;
    const QByteArray nom = QFile::encodeName(chemin);
    // reading must not touch the file either
    int fd = ::open(nom.constData(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(nom.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char bloc[8192];
    qint64 lu = 0;
    bool pareil = true;
    for (;;) {
        const ssize_t n = ::read(fd, bloc, sizeof bloc);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            pareil = pareil && n == 0 && lu == taille;
            break;
        }
        if (lu + n > taille || std::memcmp(bloc, contenu.data() + lu, size_t(n)) != 0) {
            pareil = false;
            break;
        }
        lu += n;
    }
    ::close(fd);
    return pareil;
}

} // namespace

// ---- what the common part asks of the system

systeme::IssueCreation systeme::CreerFichierNeuf(const QString& chemin, const QString& temporaire,
                                                 QFile& fichier) {
    const int fd = ::open(QFile::encodeName(temporaire).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        return IssueCreation::NomPris;
    if (fd >= 0) {
        struct stat existant;
        if (::stat(QFile::encodeName(chemin).constData(), &existant) == 0)
            ::fchmod(fd, existant.st_mode & 07777);
        if (fichier.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
            return IssueCreation::Ouvert;
        ::close(fd);
        QFile::remove(temporaire);
    }
    return IssueCreation::Echec;
}

bool systeme::RenommerParDessus(const QString& de, const QString& vers) {
    return ::rename(QFile::encodeName(de).constData(), QFile::encodeName(vers).constData()) == 0;
}

bool systeme::Synchroniser(QFileDevice& fichier) {
    // QFileDevice has no sync of its own: the platform's call on its handle.
    return ::fsync(fichier.handle()) == 0;
}

std::optional<bool> systeme::CopierParLeNoyau(QFile& de, QFile& vers) {
#ifdef Q_OS_LINUX
    loff_t position = 0;
    const qint64 taille = de.size();
    // the simulated full disk takes its share here too, so that its tests run this path
    const qint64 permis = OctetsPermis(taille);
    while (position < permis) {
        const ssize_t n = ::copy_file_range(de.handle(), &position, vers.handle(), nullptr,
                                            size_t(permis - position), 0);
        if (n > 0)
            continue;
        if (n < 0 && position == 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL))
            break; // not between these files: through the program
        return false;
    }
    if (permis < taille && position >= permis) {
        errno = ENOSPC;
        return false;
    }
    if (position >= taille)
        return vers.seek(vers.size());
    // the way through the program would take the allowance again
    if (permis < taille || position > 0)
        return false;
#else
    Q_UNUSED(de);
    Q_UNUSED(vers);
#endif
    return std::nullopt;
}

// ---- a file written whole

void EcrireFichier(const QString& chemin, QByteArrayView contenu, bool existe, QByteArray* ancien) {
    // The plain system calls: for thousands of cards, Qt's own checks around each open
    // cost more than the write.
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat existant;
    int fd = -1;
    if (existe && ::lstat(nom.constData(), &existant) != 0)
        existe = false;
    if (!existe)
        fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if (!EcrireEtFermer(fd, contenu)) {
            ErreurFichier erreur = ErreurFichier::Ecriture(chemin);
            // never a card cut short; there was none before
            ::unlink(nom.constData());
            throw erreur;
        }
        return;
    }
    if (!existe && (errno != EEXIST || ::lstat(nom.constData(), &existant) != 0))
        throw ErreurFichier::Creation(chemin);
    // a link is replaced as the books replace one, the file it points to left alone
    const bool lien = S_ISLNK(existant.st_mode);
    if (!S_ISREG(existant.st_mode) && !lien)
        throw ErreurFichier::Creation(chemin);
    if (!lien && DejaEcrit(chemin, existant.st_size, contenu))
        return;
    // A file emptied in place, or renamed over, is pushed to the disk when closed (ext4's
    // auto_da_alloc): the new content goes to a fresh file beside it, and the two names
    // are swapped, so that the name holds the old content or the new at every moment.
    const QFileInfo info(chemin);
    const QString debut = QLatin1Char('.') + info.fileName().left(40) + MarqueRemplacante;
    QByteArray neuf;
    for (int essai = 0; essai < 100 && fd < 0; ++essai) {
        neuf = QFile::encodeName(JoindreChemin(
            info.path(), debut + QString::number(QRandomGenerator::global()->generate(), 36)));
        fd = ::open(neuf.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw ErreurFichier::Creation(chemin);
    if (!lien && (existant.st_mode & 07777) != ModeNeuf())
        ::fchmod(fd, existant.st_mode & 07777);
    const auto echec = [&] {
        ErreurFichier erreur = ErreurFichier::Ecriture(chemin);
        ::unlink(neuf.constData());
        return erreur;
    };
    if (!EcrireEtFermer(fd, contenu))
        throw echec();
#ifdef Q_OS_LINUX
    if (::renameat2(AT_FDCWD, neuf.constData(), AT_FDCWD, nom.constData(), RENAME_EXCHANGE) == 0) {
        // the old content now
        if (ancien)
            *ancien = neuf;
        else
            ::unlink(neuf.constData());
        return;
    }
#endif
    if (ancien) {
        // No swap on this file system, and the old content is wanted: it moves to a hidden
        // name of its own first, and comes back should the new one not take its place.
        QByteArray garde;
        int issue = -1;
        for (int essai = 0; essai < 100 && issue != 0; ++essai) {
            garde = QFile::encodeName(JoindreChemin(
                info.path(), debut + QString::number(QRandomGenerator::global()->generate(), 36)));
            if (::access(garde.constData(), F_OK) == 0)
                continue;
            issue = ::rename(nom.constData(), garde.constData());
            if (issue != 0)
                break;
        }
        if (issue != 0)
            throw echec();
        if (::rename(neuf.constData(), nom.constData()) != 0) {
            ErreurFichier erreur = echec();
            ::rename(garde.constData(), nom.constData());
            throw erreur;
        }
        *ancien = garde;
        return;
    }
    // no swap on this file system: the rename over it, which waits for the disk
    if (::rename(neuf.constData(), nom.constData()) != 0)
        throw echec();
}

void SupprimerAncien(const QByteArray& ancien) {
    // the plain call: Qt's own checks cost more than the removal, card after card
    ::unlink(ancien.constData());
}

void RemettreAncien(const QString& chemin, const QByteArray& ancien) {
    if (::rename(ancien.constData(), QFile::encodeName(chemin).constData()) != 0)
        throw ErreurFichier::Retablissement(chemin);
}

QSet<QString> InventorierDossier(const QString& dossier) {
    QSet<QString> noms;
    DIR* d = ::opendir(QFile::encodeName(dossier).constData());
    if (!d)
        return noms;
    const int fd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        if (e->d_name[0] == '.' && std::strstr(e->d_name, MarqueRemplacante))
            ::unlinkat(fd, e->d_name, 0);
        else
            noms.insert(QFile::decodeName(e->d_name));
    }
    ::closedir(d);
    return noms;
}

// ---- reading

bool OuvrirEnLecture(QFile& fichier, const QString& chemin) {
    fichier.setFileName(chemin);
    return fichier.open(QIODevice::ReadOnly);
}

} // namespace onde
