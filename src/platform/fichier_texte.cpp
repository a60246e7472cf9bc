#include "platform/fichier_texte.h"

#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/fichier_systeme.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <utility>

// What every system shares. What one system does its own way is in fichier_texte_windows.cpp
// or fichier_texte_posix.cpp, behind fichier_systeme.h.

namespace onde {

namespace {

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
        const systeme::IssueCreation issue =
            systeme::CreerFichierNeuf(chemin, cheminTemporaire, fichier);
        if (issue == systeme::IssueCreation::Ouvert)
            return;
        if (issue == systeme::IssueCreation::Echec)
            break;
    }
    throw ErreurFichier::Creation(chemin);
}

// Appends the whole of `de` to `vers`. The kernel copies when it can, so that the bytes
// do not cross into the program; false on any failure.
bool CopierContenu(QFile& de, QFile& vers) {
    if (!de.flush() || !vers.flush())
        return false;
    if (const std::optional<bool> copie = systeme::CopierParLeNoyau(de, vers))
        return *copie;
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
    if (m_fini || (m_pret && !octets.isEmpty()))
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

void FichierRemplace::preparer(Durabilite durabilite, QByteArrayView tete) {
    if (m_pret)
        return;
    vider();
    const auto echec = [this] {
        // named before the clean-up, which would change what the system says
        ErreurFichier erreur = ErreurFichier::Ecriture(m_chemin);
        abandonner();
        return erreur;
    };
    if (m_fini || !m_temporaire.flush())
        throw echec();

    // A head to put in front: a second temporary file, the head, then the bytes written.
    QFile* publie = &m_temporaire;
    if (!tete.isEmpty()) {
        try {
            CreerTemporaire(m_chemin, m_avecTete, m_cheminAvecTete);
        } catch (const ErreurFichier&) {
            throw echec();
        }
        if (!EcrireTout(m_avecTete, tete) || !CopierContenu(m_temporaire, m_avecTete))
            throw echec();
        publie = &m_avecTete;
    }
    if (durabilite == Durabilite::Synchronisee && !systeme::Synchroniser(*publie))
        throw echec();
    if (!publie->flush())
        throw echec();
    publie->close();
    if (publie == &m_avecTete) {
        // the first temporary file was copied: it goes, the second one is put in place
        m_temporaire.close();
        QFile::remove(m_cheminTemporaire);
        m_cheminTemporaire = std::exchange(m_cheminAvecTete, QString());
    }
    m_pret = true;
}

void FichierRemplace::valider(Durabilite durabilite, QByteArrayView tete, QString* ancien) {
    preparer(durabilite, tete);
    const auto echec = [this] {
        ErreurFichier erreur = ErreurFichier::Ecriture(m_chemin);
        abandonner();
        return erreur;
    };
    if (m_fini)
        throw echec();
    // The file replaced is kept under a hidden name of its own, reserved by a new empty
    // file that the rename replaces.
    QString garde;
    const QFileInfo existant(m_chemin);
    if (ancien && (existant.exists() || existant.isSymLink())) {
        QFile place;
        try {
            CreerTemporaire(m_chemin, place, garde);
        } catch (const ErreurFichier&) {
            throw echec();
        }
        place.close();
        if (!systeme::RenommerParDessus(m_chemin, garde)) {
            ErreurFichier erreur = echec();
            QFile::remove(garde);
            throw erreur;
        }
    }
    if (!systeme::RenommerParDessus(m_cheminTemporaire, m_chemin)) {
        ErreurFichier erreur = echec();
        if (!garde.isEmpty())
            systeme::RenommerParDessus(garde, m_chemin);
        throw erreur;
    }
    m_cheminTemporaire.clear(); // in place now
    abandonner();
    if (ancien)
        *ancien = garde;
}

void FichierRemplace::abandonner() {
    m_fini = true;
    m_tampon = QByteArray();
    m_temporaire.close();
    m_avecTete.close();
    for (QString* chemin : {&m_cheminTemporaire, &m_cheminAvecTete}) {
        if (!chemin->isEmpty())
            QFile::remove(*chemin);
        chemin->clear();
    }
}

void RetablirFichier(const QString& chemin, const QString& ancien) {
    if (ancien.isEmpty() ? QFile::remove(chemin) || !QFileInfo::exists(chemin)
                         : systeme::RenommerParDessus(ancien, chemin))
        return;
    throw ErreurFichier::Retablissement(chemin);
}

void EnregistrerFichier(const QString& chemin, QByteArrayView contenu) {
    FichierRemplace fichier(chemin);
    fichier.ecrire(contenu);
    fichier.valider(Durabilite::Synchronisee);
}

// ---- every write, and the simulated full disk

namespace {

// Bytes left before a simulated full disk; negative when no failure is simulated.
std::atomic<qint64> g_octetsPermis{-1};

} // namespace

qint64 systeme::OctetsPermis(qint64 demandes) {
    qint64 permis = g_octetsPermis.load();
    while (permis >= 0) {
        const qint64 pris = qMin(permis, demandes);
        if (g_octetsPermis.compare_exchange_weak(permis, permis - pris))
            return pris;
    }
    return demandes;
}

bool EcrireTout(QFileDevice& fichier, QByteArrayView octets) {
    const qint64 permis = systeme::OctetsPermis(octets.size());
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
