#include "platform/fichier_texte.h"

#include "platform/erreur.h"

#include <QSaveFile>

#include <atomic>

namespace onde {

namespace {

constexpr qsizetype TailleTampon = 64 * 1024;

// Bytes left before a simulated full disk; negative when no failure is simulated.
std::atomic<qint64> g_octetsPermis{-1};

void Encoder(Encodage encodage, QStringView texte, QByteArray& sortie) {
    if (encodage == Encodage::Utf8)
        EncoderUtf8(texte, sortie);
    else
        EncoderAnsi(texte, sortie);
}

// CR LF, written in place.
void AjouterFinDeLigne(QByteArray& sortie) {
    const qsizetype n = sortie.size();
    sortie.resize(n + 2);
    sortie.data()[n] = '\r';
    sortie.data()[n + 1] = '\n';
}

} // namespace

FichierTexte::FichierTexte(const QString& chemin, Encodage encodage) {
    ouvrir(chemin, encodage);
}

FichierTexte::~FichierTexte() {
    if (m_fichier.isOpen()) {
        // no exception may leave a destructor: a caller who cares calls fermer()
        if (!m_tampon.isEmpty())
            EcrireTout(m_fichier, m_tampon);
        m_fichier.close();
    }
}

void FichierTexte::ouvrir(const QString& chemin, Encodage encodage) {
    if (m_fichier.isOpen())
        fermer();
    m_aEteOuvert = false;
    m_chemin = chemin;
    m_encodage = encodage;
    m_tampon.clear();
    m_fichier.setFileName(chemin);
    // our own buffer is the only one, so that every write reaches the system and is checked
    if (!m_fichier.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw ErreurFichier::Creation(chemin);
    m_aEteOuvert = true;
    m_tampon.reserve(TailleTampon + 1024);
}

void FichierTexte::ecrireLigne(QStringView texte) {
    ecrireLigne({texte});
}

void FichierTexte::ecrireLigne(std::initializer_list<QStringView> morceaux) {
    if (!m_fichier.isOpen()) {
        if (!m_aEteOuvert)
            throw ErreurFichier(QStringLiteral("Aucun fichier n'est ouvert."));
        throw ErreurFichier::Ecriture(m_chemin);
    }
    for (QStringView morceau : morceaux)
        Encoder(m_encodage, morceau, m_tampon);
    AjouterFinDeLigne(m_tampon);
    if (m_tampon.size() >= TailleTampon)
        vider();
}

void FichierTexte::vider() {
    if (m_tampon.isEmpty())
        return;
    const bool reussi = EcrireTout(m_fichier, m_tampon);
    // emptied, not freed: the buffer is filled again at once
    m_tampon.resize(0);
    if (!reussi) {
        m_fichier.close();
        throw ErreurFichier::Ecriture(m_chemin);
    }
}

void FichierTexte::fermer() {
    if (!m_fichier.isOpen()) {
        if (!m_aEteOuvert)
            throw ErreurFichier(QStringLiteral("Aucun fichier n'est ouvert."));
        return; // already closed, or closed by a failed write that has been reported
    }
    vider();
    const bool reussi = m_fichier.flush() && m_fichier.error() == QFileDevice::NoError;
    m_fichier.close();
    if (!reussi || m_fichier.error() != QFileDevice::NoError)
        throw ErreurFichier::Ecriture(m_chemin);
}

TexteEncode::TexteEncode(Encodage encodage, bool bom) : m_encodage(encodage) {
    if (bom && encodage == Encodage::Utf8)
        m_octets.append(BomUtf8);
}

void TexteEncode::ajouterLigne(QStringView ligne) {
    Encoder(m_encodage, ligne, m_octets);
    AjouterFinDeLigne(m_octets);
}

FichierRemplace::FichierRemplace(const QString& chemin) : m_fichier(chemin), m_chemin(chemin) {
    // Unbuffered, with our own buffer: a write that fails is seen when it is made, while
    // a failure of Qt's buffer at commit() could go unnoticed.
    if (!m_fichier.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw ErreurFichier::Creation(chemin);
}

void FichierRemplace::ecrire(QByteArrayView octets) {
    m_tampon.append(octets);
    if (m_tampon.size() >= TailleTampon)
        vider();
}

void FichierRemplace::vider() {
    if (m_tampon.isEmpty())
        return;
    if (!EcrireTout(m_fichier, m_tampon)) {
        m_fichier.cancelWriting();
        throw ErreurFichier::Ecriture(m_chemin);
    }
    m_tampon.resize(0);
}

void FichierRemplace::valider() {
    vider();
    if (!m_fichier.commit())
        throw ErreurFichier::Ecriture(m_chemin);
}

void EnregistrerFichier(const QString& chemin, QByteArrayView contenu) {
    FichierRemplace fichier(chemin);
    fichier.ecrire(contenu);
    fichier.valider();
}

bool EcrireTout(QFileDevice& fichier, QByteArrayView octets) {
    qint64 permis = g_octetsPermis.load();
    while (permis >= 0) {
        const qint64 ecrits = qMin(permis, qint64(octets.size()));
        if (!g_octetsPermis.compare_exchange_weak(permis, permis - ecrits))
            continue;
        // what fits still lands on the disk, as it would on a real one
        if (ecrits > 0 && fichier.write(octets.data(), ecrits) != ecrits)
            return false;
        return ecrits == octets.size();
    }
    return fichier.write(octets.data(), octets.size()) == octets.size();
}

PanneEcriture::PanneEcriture(qint64 octetsPermis) {
    g_octetsPermis.store(qMax(octetsPermis, qint64(0)));
}

PanneEcriture::~PanneEcriture() {
    g_octetsPermis.store(-1);
}

} // namespace onde
