#pragma once

#include <QString>
#include <QtGlobal>

namespace onde {

// The texts a run's result carries, for the front ends that show them.
QString MessageExtractionNonReconnue();
QString MessageAucunContact();
// What a run that found no contact says it left as it was: the book, which `existe` or not,
// or the class books of their folder.
QString MessageCarnetLaisse(const QString& carnet, bool existe);
QString MessageCarnetsDesClassesLaisses(const QString& dossier);
QString MessageMelsInfructueux();
// "Traitement terminé.\n\n" and the counts; with one contact per parent, a line for the
// contacts merged, when there are any.
QString MessageBilan(qint32 trouvés, qint32 sansMél, bool garderSansMél, qint32 regroupés = 0);
// The one message of a failed run.
QString MessageEchecRun(const QString& source);
// A run stopped when asked, every file left as it was.
QString MessageRunAnnule();
// What the user is told when the book would replace the extraction.
QString MessageCarnetEgalExtraction();

// How far a run is, in words: "Traitement en cours : 12 000 lignes sur 50 000".
QString TexteAvancement(qsizetype lignes, qsizetype total);

} // namespace onde
