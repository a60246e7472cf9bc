#pragma once

#include "enligne/synchro.h"

#include <QString>

namespace onde {

// The online book's texts, the same in both front ends. Numbers are written in decimal
// digits without grouping, as the run's own summary writes them; the words of a count
// agree with it (1 ajouté, 2 ajoutés; 0 counts as one, as French has it).

// `n` and its word: `singulier` for 0 and 1, `pluriel` from 2 on.
QString Compte(qsizetype n, QStringView singulier, QStringView pluriel);

// The send's progress: « Envoi en cours : 12 cartes sur 33 », and while the server asks
// to wait, how long.
QString TexteEnvoi(const AvancementEnvoi& avancement);

// « Carnet en ligne : 3 ajoutés, 1 modifié, 0 retiré, 40 inchangés, 0 en conflit. »
QString TexteBilan(const Bilan& bilan);
// The cards left as they are, each with why; empty when none.
QString TexteConflits(const Bilan& bilan);
// What went wrong: the cards the server refused with its reason, the requests left
// without an answer, what stopped the send; empty when nothing did.
QString TexteProblemes(const Bilan& bilan);

// « 3 à ajouter, 1 à modifier, 0 à retirer, 40 inchangés, 0 en conflit »: a change of
// address is one change.
QString TexteComptesApercu(const Plan& plan);
// The command line's preview: « Aperçu du carnet en ligne : » and the counts, then one
// line a card: « + » to add, « ~ » to change, « - » to remove, « ! » left as it is.
QString TexteApercu(const Plan& plan);
// The window's preview: the names under each heading, and why nothing will be removed
// when the extraction was not read whole (`cause`).
QString TexteNomsApercu(const Plan& plan, bool extractionEntiere, const QString& cause);
// The removal guard: the window's question, the command line's refusal.
QString TexteGardeRetraits(const Plan& plan);
QString TexteRefusRetraits(const Plan& plan);

} // namespace onde
