#include "platform/fichier_texte.h"

#include "platform/chemins.h"
#include "platform/erreur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <atomic>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/types.h>
#endif

namespace onde {

namespace {

// Bytes left before a simulated full disk; negative when no failure is simulated.
std::atomic<qint64> g_octetsPermis{-1};

// How many of `demandes` bytes the simulated disk still takes (all of them when no
// failure is simulated).
qint64 OctetsPermis(qint64 demandes) {
    qint64 permis = g_octetsPermis.load();
    while (permis >= 0) {
        const qint64 pris = qMin(permis, demandes);
        if (g_octetsPermis.compare_exchange_weak(permis, permis - pris))
            return pris;
    }
    return demandes;
}

#ifdef Q_OS_WIN
// Qt opens every file sharing both reading and writing. The files the program reads and
// writes are opened with the Win32 call instead, sharing reading only, and handed to
// `fichier`.
bool OuvrirPartageLecture(QFile& fichier, const QString& chemin, DWORD acces, DWORD creation,
                          QIODevice::OpenMode mode) {
    const QString natif = QDir::toNativeSeparators(chemin);
    const HANDLE h =
        CreateFileW(reinterpret_cast<const wchar_t*>(natif.utf16()), acces, FILE_SHARE_READ,
                    nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    if (creation == OPEN_ALWAYS && !SetEndOfFile(h)) {
        CloseHandle(h);
        return false;
    }
    const int fd = _open_osfhandle(intptr_t(h), mode & QIODevice::WriteOnly ? 0 : _O_RDONLY);
    if (fd < 0) {
        CloseHandle(h);
        return false;
    }
    if (!fichier.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return false;
    }
    return true;
}
#endif

// A new temporary file for `chemin`: hidden, in the same folder, so that the rename that
// publishes it stays on one file system. It gets the permissions the file has, or those a
// new file would get. Raises ErreurFichier::Creation.
void CreerTemporaire(const QString& chemin, QFile& fichier, QString& cheminTemporaire) {
    const QFileInfo info(chemin);
    // short, whatever the book's name: a name the system refuses must be the book's own
    const QString debut = QLatin1Char('.') + info.fileName().left(40) + QLatin1Char('.');
    for (int essai = 0; essai < 100; ++essai) {
        cheminTemporaire = JoindreChemin(
            info.path(), debut + QString::number(QRandomGenerator::global()->generate(), 36));
#ifdef Q_OS_WIN
        if (OuvrirPartageLecture(fichier, cheminTemporaire, GENERIC_READ | GENERIC_WRITE,
                                 CREATE_NEW, QIODevice::ReadWrite))
            return;
        if (QFileInfo::exists(cheminTemporaire))
            continue;
#else
        const int fd = ::open(QFile::encodeName(cheminTemporaire).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0) {
            struct stat existant;
            if (::stat(QFile::encodeName(chemin).constData(), &existant) == 0)
                ::fchmod(fd, existant.st_mode & 07777);
            if (fichier.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
                return;
            ::close(fd);
            QFile::remove(cheminTemporaire);
        }
#endif
        break;
    }
    throw ErreurFichier::Creation(chemin);
}

// Puts `de` in place of `vers` in one step, replacing any file already there.
bool RenommerParDessus(const QString& de, const QString& vers) {
#ifdef Q_OS_WIN
    const QString source = QDir::toNativeSeparators(de);
    const QString cible = QDir::toNativeSeparators(vers);
    return MoveFileExW(reinterpret_cast<const wchar_t*>(source.utf16()),
                       reinterpret_cast<const wchar_t*>(cible.utf16()),
                       MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return ::rename(QFile::encodeName(de).constData(), QFile::encodeName(vers).constData()) == 0;
#endif
}

// Appends the whole of `de` to `vers`. The kernel copies when it can, so that the bytes
// do not cross into the program; false on any failure.
bool CopierContenu(QFile& de, QFile& vers) {
    if (!de.flush() || !vers.flush())
        return false;
#ifdef Q_OS_LINUX
    {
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
                break; // not between these files: the plain way below
            return false;
        }
        if (permis < taille && position >= permis) {
            errno = ENOSPC;
            return false;
        }
        if (position >= taille)
            return vers.seek(vers.size());
        // the plain way below takes the allowance again
        if (permis < taille || position > 0)
            return false;
    }
#endif
    if (!de.seek(0))
        return false;
    QByteArray bloc(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 lus = de.read(bloc.data(), bloc.size());
        if (lus < 0)
            return false;
        if (lus == 0)
            return true;
        if (!EcrireTout(vers, QByteArrayView(bloc.constData(), lus)))
            return false;
    }
}

} // namespace

// ---- lines

EcrivainLignes::EcrivainLignes(Encodage encodage) : m_encodage(encodage) {}

char* EcrivainLignes::place(qsizetype octets) {
    if (m_taille + octets > m_octets.size())
        m_octets.resize(qMax(2 * m_octets.size(), m_taille + octets + 4096));
    return m_octets.data() + m_taille;
}

void EcrivainLignes::ecrireLigne(std::span<const QStringView> morceaux) {
    qsizetype unites = 0;
    for (QStringView morceau : morceaux)
        unites += morceau.size();
    char* debut = nullptr;
    char* o = nullptr;
    if (m_encodage == Encodage::Utf8) {
        // room for the worst case, then the line written in place
        debut = o = place(3 * unites + 2);
        for (QStringView morceau : morceaux)
            o = EcrireUtf8(morceau, o);
    } else {
        debut = o = place(OctetsAnsiParUnite * unites + 2);
        for (QStringView morceau : morceaux)
            o = EcrireAnsi(morceau, o);
    }
    *o++ = '\r';
    *o++ = '\n';
    m_taille += o - debut;
    if (m_taille >= TailleTampon)
        plein();
}

void EcrivainLignes::ecrireOctets(QByteArrayView octets) {
    char* o = place(octets.size());
    std::copy(octets.begin(), octets.end(), o);
    m_taille += octets.size();
    if (m_taille >= TailleTampon)
        plein();
}

QByteArray EcrivainLignes::prendre() {
    QByteArray octets = m_octets.left(m_taille);
    m_taille = 0;
    return octets;
}

// ---- replacing a file

FichierRemplace::FichierRemplace(const QString& chemin) : m_chemin(chemin) {
    // The temporary file's name is not the file's: a name the system refuses (too long,
    // say) must fail here, before anything is written.
    if (!QFileInfo::exists(chemin)) {
        QFile sonde(chemin);
        if (!sonde.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw ErreurFichier::Creation(chemin);
        sonde.close();
        sonde.remove();
    }
    CreerTemporaire(chemin, m_temporaire, m_cheminTemporaire);
    m_tampon.reserve(256 * 1024);
}

FichierRemplace::~FichierRemplace() {
    if (!m_fini)
        abandonner();
}

void FichierRemplace::ecrire(QByteArrayView octets) {
    if (m_fini)
        throw ErreurFichier::Ecriture(m_chemin);
    // A piece of some size goes straight to the file: no second copy of it. The leaf of a
    // class book from a lot of rows is a few tens of KiB, and a call of the system for it
    // costs less than the copy.
    if (m_tampon.isEmpty() && octets.size() >= 8 * 1024) {
        if (!EcrireTout(m_temporaire, octets)) {
            ErreurFichier erreur = ErreurFichier::Ecriture(m_chemin);
            abandonner();
            throw erreur;
        }
        return;
    }
    m_tampon.append(octets);
    if (m_tampon.size() >= 256 * 1024)
        vider();
}

void FichierRemplace::vider() {
    if (m_tampon.isEmpty())
        return;
    const bool reussi = EcrireTout(m_temporaire, m_tampon);
    // emptied, not freed: it fills again at once
    m_tampon.resize(0);
    if (!reussi) {
        ErreurFichier erreur = ErreurFichier::Ecriture(m_chemin);
        abandonner();
        throw erreur;
    }
}

void FichierRemplace::valider(Durabilite durabilite, QByteArrayView tete) {
    vider();
    const auto echec = [this] {
        // named before the clean-up, which would change what the system says
        ErreurFichier erreur = ErreurFichier::Ecriture(m_chemin);
        abandonner();
        return erreur;
    };
    if (!m_temporaire.flush())
        throw echec();

    // A head to put in front: a second temporary file, the head, then the bytes written.
    QFile avecTete;
    QString cheminAvecTete;
    const auto sansTete = qScopeGuard([&] {
        if (!cheminAvecTete.isEmpty()) {
            avecTete.close();
            QFile::remove(cheminAvecTete);
        }
    });
    QFile* publie = &m_temporaire;
    QString cheminPublie = m_cheminTemporaire;
    if (!tete.isEmpty()) {
        try {
            CreerTemporaire(m_chemin, avecTete, cheminAvecTete);
        } catch (const ErreurFichier&) {
            throw echec();
        }
        if (!EcrireTout(avecTete, tete) || !CopierContenu(m_temporaire, avecTete))
            throw echec();
        publie = &avecTete;
        cheminPublie = cheminAvecTete;
    }
    if (durabilite == Durabilite::Synchronisee) {
        // QFileDevice has no sync of its own: the platform's call on its handle.
#ifdef Q_OS_WIN
        if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(publie->handle()))))
            throw echec();
#else
        if (::fsync(publie->handle()) != 0)
            throw echec();
#endif
    }
    if (!publie->flush())
        throw echec();
    publie->close();
    if (!RenommerParDessus(cheminPublie, m_chemin))
        throw echec();
    if (publie == &avecTete)
        cheminAvecTete.clear(); // in place now
    else
        m_cheminTemporaire.clear();
    abandonner(); // a first temporary file that was copied goes
}

void FichierRemplace::abandonner() {
    m_fini = true;
    m_tampon = QByteArray();
    m_temporaire.close();
    if (!m_cheminTemporaire.isEmpty())
        QFile::remove(m_cheminTemporaire);
    m_cheminTemporaire.clear();
}

void EnregistrerFichier(const QString& chemin, QByteArrayView contenu) {
    FichierRemplace fichier(chemin);
    fichier.ecrire(contenu);
    fichier.valider(Durabilite::Synchronisee);
}

// ---- a file written whole

namespace {

// What an interrupted replacement can leave: "." + the file's name + this + a number.
constexpr char MarqueRemplacante[] = ".nouveau-";

#ifndef Q_OS_WIN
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
#endif

// Whether the plain file `chemin`, of `taille` bytes, holds `contenu` already: a file written
// again unchanged, as most cards are from one term to the next, is left as it is, and the
// folder does not change at all.
bool DejaEcrit(const QString& chemin, qint64 taille, QByteArrayView contenu) {
    if (taille != contenu.size())
        return false;
#ifdef Q_OS_WIN
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) && fichier.read(taille + 1) == contenu;
#else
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
#endif
}

} // namespace

void EcrireFichier(const QString& chemin, QByteArrayView contenu, bool existe, QByteArray* ancien) {
#ifdef Q_OS_WIN
    // A card of an earlier run is replaced by a whole one written beside it, so that its
    // name holds the old content or the new, never a part.
    Q_UNUSED(ancien);
    const QFileInfo info(chemin);
    existe = existe || info.exists();
    QFile fichier;
    QString ecrit = chemin;
    if (!existe && !OuvrirPartageLecture(fichier, chemin, GENERIC_WRITE, CREATE_NEW,
                                         QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (!QFileInfo::exists(chemin))
            throw ErreurFichier::Creation(chemin);
        existe = true;
    }
    if (existe) {
        if (info.isDir())
            throw ErreurFichier::Creation(chemin);
        if (info.isFile() && !info.isSymLink() && DejaEcrit(chemin, info.size(), contenu))
            return;
        const QString debut = QLatin1Char('.') + info.fileName().left(40) + MarqueRemplacante;
        bool ouvert = false;
        for (int essai = 0; essai < 100 && !ouvert; ++essai) {
            ecrit = JoindreChemin(
                info.path(), debut + QString::number(QRandomGenerator::global()->generate(), 36));
            ouvert = OuvrirPartageLecture(fichier, ecrit, GENERIC_WRITE, CREATE_NEW,
                                          QIODevice::WriteOnly | QIODevice::Unbuffered);
        }
        if (!ouvert)
            throw ErreurFichier::Creation(chemin);
    }
    const qint64 permis = OctetsPermis(contenu.size());
    const bool reussi = (permis == 0 || fichier.write(contenu.data(), permis) == permis) &&
                        permis == contenu.size();
    fichier.close();
    if (!reussi || (existe && !RenommerParDessus(ecrit, chemin))) {
        ErreurFichier erreur = ErreurFichier::Ecriture(chemin);
        // never a card cut short: a new one goes, an old one stays as it was
        QFile::remove(ecrit);
        throw erreur;
    }
#else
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
    // no swap on this file system: the rename over it, which waits for the disk
    if (::rename(neuf.constData(), nom.constData()) != 0)
        throw echec();
#endif
}

void SupprimerAncien(const QByteArray& ancien) {
#ifdef Q_OS_WIN
    QFile::remove(QFile::decodeName(ancien));
#else
    // the plain call: Qt's own checks cost more than the removal, card after card
    ::unlink(ancien.constData());
#endif
}

QSet<QString> InventorierDossier(const QString& dossier) {
    QSet<QString> noms;
#ifndef Q_OS_WIN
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
#else
    const QStringList entrees = QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot);
    for (const QString& nom : entrees) {
        if (nom.startsWith(QLatin1Char('.')) && nom.contains(QLatin1String(MarqueRemplacante)))
            QFile::remove(JoindreChemin(dossier, nom));
        else
            noms.insert(nom);
    }
#endif
    return noms;
}

// ---- reading

bool OuvrirEnLecture(QFile& fichier, const QString& chemin) {
#ifdef Q_OS_WIN
    return OuvrirPartageLecture(fichier, chemin, GENERIC_READ, OPEN_EXISTING, QIODevice::ReadOnly);
#else
    fichier.setFileName(chemin);
    return fichier.open(QIODevice::ReadOnly);
#endif
}

// ---- every write, and the simulated full disk

bool EcrireTout(QFileDevice& fichier, QByteArrayView octets) {
    const qint64 permis = OctetsPermis(octets.size());
    // what fits still lands on the disk, as it would on a real one
    if (permis > 0 && fichier.write(octets.data(), permis) != permis)
        return false;
    if (permis == octets.size())
        return true;
    errno = ENOSPC; // what a real full disk says
    return false;
}

PanneEcriture::PanneEcriture(qint64 octetsPermis) {
    g_octetsPermis.store(qMax(octetsPermis, qint64(0)));
}

PanneEcriture::~PanneEcriture() {
    g_octetsPermis.store(-1);
}

} // namespace onde
