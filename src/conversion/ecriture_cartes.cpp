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
            m_ecrites.push_back({carte.chemin, std::nullopt});
        return;
    }
    // Read before the swap: the old content's own file goes on being removed beside the
    // run, as for a run that cannot be stopped.
    std::optional<QByteArray> avant;
    if (m_defaire) {
        QFile fichier(carte.chemin);
        if (fichier.open(QIODevice::ReadOnly))
            avant = fichier.readAll();
        if (avant == carte.octets)
            return;
    }
    QByteArray ancienne;
    EcrireFichier(carte.chemin, carte.octets, true, &ancienne);
    if (avant)
        m_ecrites.push_back({carte.chemin, std::move(avant)});
    if (ancienne.isEmpty())
        return;
    if (!m_effaceur)
        m_effaceur = std::make_unique<FilDeFond<QByteArray>>(
            [](const QByteArray& chemin) { SupprimerAncien(chemin); }, 128,
            std::numeric_limits<size_t>::max());
    m_effaceur->confier(std::move(ancienne));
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
            if (carte->ancienne)
                EcrireFichier(carte->chemin, *carte->ancienne, true);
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
