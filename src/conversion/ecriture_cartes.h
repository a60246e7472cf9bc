#pragma once

#include "books/options.h"
#include "conversion/cartes.h"
#include "conversion/fils.h"
#include "extraction/contact.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace onde {

// The cards of a vCard run, written as the run meets their contacts: each card's file on a
// thread of its own, and the old content of a replaced card removed on another (on ext4 a
// removal costs as much as a write), beside the run or, when the run may be undone, once
// it is kept. Owned by the run, last of its members: destroyed first, it writes every card
// given, then removes every old content handed over, before the rest of the run is
// undone; the members below keep that order.
class EcritureCartes {
public:
    explicit EcritureCartes(const OptionsFiche& fiche) : m_fiche(fiche) {}
    EcritureCartes(const EcritureCartes&) = delete;
    EcritureCartes& operator=(const EcritureCartes&) = delete;

    // The cards' names, made anew for about `contacts` contacts: the run inscribes each
    // contact that will have a card, in the order it then gives them to ecrire().
    Cartes& inventorier(qsizetype contacts);
    // The next contact inscribed: its card is written, when its person is met for the last
    // time, in the folder "VCards" of `dossierSortie`, which the first card makes (or lists,
    // when it is there). Raises ErreurFichier when the folder cannot be made, and the
    // failure of a card given before.
    void ecrire(const ContactEmprunte& contact, const QString& dossierSortie);
    // The run went through every row: a debug build stops unless every contact inscribed
    // was given (Cartes::verifierFin).
    void verifierFin() const;
    // Waits for the cards given so far; raises the failure of one of them.
    void finir();
    // Keeps, from now on, what undoes each card written: a card made is removed, a card
    // replaced gets its old content back, kept under a hidden name beside it until the
    // run is kept (no byte to write, even on a full disk). Before the first card.
    void preparerAnnulation() { m_defaire = true; }
    // The run is kept: the old contents kept to undo it are removed.
    void confirmer();
    // Waits for the cards given, then undoes every one written, and the folder when the
    // first card made it. Raises the first ErreurFichier met in undoing, once all are tried.
    void annuler();
    // The cards' folder, once made or found; empty before.
    const QString& dossier() const { return m_dossier; }

private:
    struct CarteAEcrire {
        QString chemin;
        QByteArray octets;
        bool existe; // a file of that name was in the folder before the run
    };
    struct CarteEcrite {
        QString chemin;
        QByteArray cachee; // the hidden name of its old content; empty: a card the run made
    };
    // On the writing thread.
    void ecrireFichier(const CarteAEcrire& carte);
    // An old content to remove, beside the run.
    void effacer(QByteArray ancienne);

    const OptionsFiche& m_fiche;
    std::optional<Cartes> m_cartes;
    QString m_dossier;
    QSet<QString> m_existantes; // the names in the cards' folder before the run
    bool m_dossierCree = false;
    // What undoes a card is kept here by the writing thread, read once it is done.
    bool m_defaire = false;
    std::vector<CarteEcrite> m_ecrites;
    // In this order: the writer, destroyed first, is done before the remover it feeds.
    std::unique_ptr<FilDeFond<QByteArray>> m_effaceur;
    std::unique_ptr<FilDeFond<CarteAEcrire>> m_ecrivain;
};

} // namespace onde
