#include "conversion/ecriture_cartes.h"

#include "books/vcard.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace onde {

Cartes& EcritureCartes::inventorier(qsizetype contacts) {
    return m_cartes.emplace(contacts);
}

void EcritureCartes::ecrire(const ContactEmprunte& contact, const QString& dossierSortie) {
    if (m_dossier.isEmpty()) {
        const QString dossier = JoindreChemin(dossierSortie, QStringLiteral("VCards"));
        if (QFileInfo(dossier).isDir())
            m_existantes = InventorierDossier(dossier);
        else if (QDir().mkdir(dossier))
            m_dossierCree = true;
        else
            throw ErreurFichier(QStringLiteral("Impossible de créer le dossier ") +
                                QDir::toNativeSeparators(dossier));
        m_dossier = dossier;
    }
    const std::optional<Cartes::CarteDue> due = m_cartes->aEcrire(contact);
    if (!due)
        return;
    const QString& nom = due->nom;
    EcrivainLignes carte(Encodage::Ansi);
    if (due->fusion)
        EcrireFicheVCF(carte, ContactEmprunte(*due->fusion), m_fiche);
    else
        EcrireFicheVCF(carte, contact, m_fiche);
    if (!m_ecrivain)
        m_ecrivain = std::make_unique<FilDeFond<CarteAEcrire>>(
            [this](CarteAEcrire& aEcrire) { ecrireFichier(aEcrire); }, 32, 4096);
    m_ecrivain->confier(
        {JoindreChemin(m_dossier, nom), carte.prendre(), m_existantes.contains(nom)});
}

void EcritureCartes::ecrireFichier(const CarteAEcrire& carte) {
    if (!carte.existe) {
        EcrireFichier(carte.chemin, carte.octets);
        if (m_defaire)
            m_ecrites.push_back({carte.chemin, {}});
        return;
    }
    QByteArray ancienne;
    EcrireFichier(carte.chemin, carte.octets, true, &ancienne);
    if (ancienne.isEmpty()) // the card was the same
        return;
    if (m_defaire) // kept until the run is: its hidden name puts it back by a rename alone
        m_ecrites.push_back({carte.chemin, std::move(ancienne)});
    else
        effacer(std::move(ancienne));
}

void EcritureCartes::effacer(QByteArray ancienne) {
    if (!m_effaceur)
        m_effaceur = std::make_unique<FilDeFond<QByteArray>>(
            [](const QByteArray& chemin) { SupprimerAncien(chemin); }, 128,
            std::numeric_limits<size_t>::max());
    m_effaceur->confier(std::move(ancienne));
}

void EcritureCartes::confirmer() {
    finir();
    for (CarteEcrite& carte : m_ecrites)
        if (!carte.cachee.isEmpty())
            effacer(std::move(carte.cachee));
    m_ecrites.clear();
}

void EcritureCartes::verifierFin() const {
    if (m_cartes)
        m_cartes->verifierFin();
}

void EcritureCartes::finir() {
    if (m_ecrivain)
        m_ecrivain->finir();
}

void EcritureCartes::annuler() {
    // a card that failed stopped the writing: those written before it are undone all the same
    try {
        finir();
    } catch (const std::exception&) {
    }
    try {
        if (m_effaceur)
            m_effaceur->finir();
    } catch (const std::exception&) {
    }
    std::optional<ErreurFichier> premiere;
    for (auto carte = m_ecrites.rbegin(); carte != m_ecrites.rend(); ++carte) {
        try {
            if (!carte->cachee.isEmpty())
                RemettreAncien(carte->chemin, carte->cachee);
            else if (!QFile::remove(carte->chemin) && QFileInfo::exists(carte->chemin))
                throw ErreurFichier(QStringLiteral("Impossible de supprimer la fiche ") +
                                    QDir::toNativeSeparators(carte->chemin));
        } catch (const ErreurFichier& erreur) {
            if (!premiere)
                premiere = erreur;
        }
    }
    m_ecrites.clear();
    if (m_dossierCree && !premiere)
        QDir().rmdir(m_dossier);
    m_dossier.clear();
    if (premiere)
        throw *premiere;
}

} // namespace onde
