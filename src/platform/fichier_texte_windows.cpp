// The file layer on Windows (fichier_systeme.h): the files the program reads and writes
// are opened by the Win32 calls, for their share modes.

#include "platform/fichier_texte.h"

#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/fichier_systeme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>

namespace onde {

using systeme::MarqueRemplacante;
using systeme::OctetsPermis;
using systeme::RenommerParDessus;

namespace {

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

// Whether the plain file `chemin`, of `taille` bytes, holds `contenu` already: a file written
// again unchanged, as most cards are from one term to the next, is left as it is, and the
// folder does not change at all.
bool DejaEcrit(const QString& chemin, qint64 taille, QByteArrayView contenu) {
    if (taille != contenu.size())
        return false;
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) && fichier.read(taille + 1) == contenu;
}

} // namespace

// ---- what the common part asks of the system

systeme::IssueCreation systeme::CreerFichierNeuf(const QString& chemin, const QString& temporaire,
                                                 QFile& fichier) {
    Q_UNUSED(chemin);
    if (OuvrirPartageLecture(fichier, temporaire, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                             QIODevice::ReadWrite))
        return IssueCreation::Ouvert;
    if (QFileInfo::exists(temporaire))
        return IssueCreation::NomPris;
    return IssueCreation::Echec;
}

bool systeme::RenommerParDessus(const QString& de, const QString& vers) {
    const QString source = QDir::toNativeSeparators(de);
    const QString cible = QDir::toNativeSeparators(vers);
    return MoveFileExW(reinterpret_cast<const wchar_t*>(source.utf16()),
                       reinterpret_cast<const wchar_t*>(cible.utf16()),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}

bool systeme::Synchroniser(QFileDevice& fichier) {
    // QFileDevice has no sync of its own: the platform's call on its handle.
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fichier.handle()))) != 0;
}

std::optional<bool> systeme::CopierParLeNoyau(QFile& de, QFile& vers) {
    // no copy between two open files here: the bytes go through the program
    Q_UNUSED(de);
    Q_UNUSED(vers);
    return std::nullopt;
}

// ---- a file written whole

void EcrireFichier(const QString& chemin, QByteArrayView contenu, bool existe, QByteArray* ancien) {
    // A card of an earlier run is replaced by a whole one written beside it, so that its
    // name holds the old content or the new, never a part.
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
    // Asked for, the old content moves to a hidden name of its own before the new one
    // takes its place, and comes back should the new one not.
    QString garde;
    bool gardee = !(reussi && existe && ancien);
    if (!gardee) {
        const QString debut = QLatin1Char('.') + info.fileName().left(40) + MarqueRemplacante;
        const QString source = QDir::toNativeSeparators(chemin);
        for (int essai = 0; essai < 100 && !gardee; ++essai) {
            garde = JoindreChemin(
                info.path(), debut + QString::number(QRandomGenerator::global()->generate(), 36));
            const QString cible = QDir::toNativeSeparators(garde);
            gardee = MoveFileExW(reinterpret_cast<const wchar_t*>(source.utf16()),
                                 reinterpret_cast<const wchar_t*>(cible.utf16()), 0) != 0;
            const DWORD erreur = gardee ? ERROR_SUCCESS : GetLastError();
            if (!gardee && erreur != ERROR_ALREADY_EXISTS && erreur != ERROR_FILE_EXISTS)
                break;
        }
        if (!gardee)
            garde.clear();
    }
    if (!reussi || !gardee || (existe && !RenommerParDessus(ecrit, chemin))) {
        ErreurFichier erreur = ErreurFichier::Ecriture(chemin);
        // never a card cut short: a new one goes, an old one stays as it was
        QFile::remove(ecrit);
        if (!garde.isEmpty())
            RenommerParDessus(garde, chemin);
        throw erreur;
    }
    if (!garde.isEmpty())
        *ancien = garde.toUtf8();
}

// The hidden names handed over are spelt in UTF-8: the ANSI code page may not hold them.
void SupprimerAncien(const QByteArray& ancien) {
    QFile::remove(QString::fromUtf8(ancien));
}

void RemettreAncien(const QString& chemin, const QByteArray& ancien) {
    if (!RenommerParDessus(QString::fromUtf8(ancien), chemin))
        throw ErreurFichier::Retablissement(chemin);
}

QSet<QString> InventorierDossier(const QString& dossier) {
    QSet<QString> noms;
    const QStringList entrees = QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot);
    for (const QString& nom : entrees) {
        if (nom.startsWith(QLatin1Char('.')) && nom.contains(QLatin1String(MarqueRemplacante)))
            QFile::remove(JoindreChemin(dossier, nom));
        else
            noms.insert(nom);
    }
    return noms;
}

// ---- reading

bool OuvrirEnLecture(QFile& fichier, const QString& chemin) {
    return OuvrirPartageLecture(fichier, chemin, GENERIC_READ, OPEN_EXISTING, QIODevice::ReadOnly);
}

} // namespace onde
