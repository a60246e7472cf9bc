/*
 * Puts a usage problem into one French sentence for the window: the nature of the problem picks
 * the sentence, and its path fills the gaps where the sentence quotes one.
 */
#include "textes_usage.h"

#include "conversion/messages.h"
#include "platform/chemins.h"

#include <QDir>

namespace onde {

QString TexteProblemeUsage(const Probleme& probleme) {
    // Converted once for the cases that quote it: under Windows "a/b" reads "a\b".
    const QString chemin = QDir::toNativeSeparators(probleme.chemin);
    switch (probleme.nature) {
    case ProblemeUsage::DestinationVide:
        return QStringLiteral("Indiquez le carnet à enregistrer.");
    case ProblemeUsage::OptionsExclusives:
        return QStringLiteral("« Un seul contact par parent » et « Nom l'enfant au lieu du "
                              "parent » s'excluent : cochez l'une ou l'autre.");
    case ProblemeUsage::DestinationDossier:
        return QStringLiteral("« %1 » est un dossier : indiquez le fichier du carnet (ou cochez "
                              "« Un carnet par classe »).")
            .arg(chemin);
    case ProblemeUsage::DestinationPasDossier:
        return QStringLiteral("« %1 » n'est pas un dossier : les carnets par classe s'enregistrent "
                              "dans un dossier.")
            .arg(chemin);
    case ProblemeUsage::ListeHorsLdif:
        return QStringLiteral("La liste de diffusion ne vaut que pour un carnet LDIF, pas pour un "
                              "carnet vcf.");
    case ProblemeUsage::ExtractionIntrouvable:
        return QStringLiteral("L'extraction « %1 » est introuvable.").arg(chemin);
    case ProblemeUsage::ExtractionDossier:
        return QStringLiteral("« %1 » est un dossier, pas une extraction ONDE.").arg(chemin);
    case ProblemeUsage::CarnetEgalExtraction:
        return MessageCarnetEgalExtraction();
    // One sentence serves both natures, since it quotes the extension found and not the type
    // chosen.
    case ProblemeUsage::FormatLdifContraire:
    case ProblemeUsage::FormatVcfContraire:
        // Both values go in through a single arg call, so a "%2" inside a file name stays as it
        // is; chained calls would replace it.
        return QStringLiteral("Le type de carnet choisi ne correspond pas à l'extension %1 du "
                              "carnet « %2 ».")
            .arg(PartieExtension(probleme.chemin), chemin);
    }
    // Reached only by a value without a case above; with no default, compilers can warn of a
    // forgotten one.
    return {};
}

} // namespace onde
